#pragma once

// Drives a real editing session's autosave through its own timer, never by sleeping, and reads back
// what its saves wrote.

#include "QuilloryCore/Document/EditDocument.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/PictureDigest.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A screenshot of one colour.
inline QImage testImage(int width, int height, QRgb colour = qRgb(30, 60, 90))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QTimer& autosaveTimer(EditorSession& session)
{
    return *session.findChild<QTimer*>(QStringLiteral("autosaveTimer"));
}

// Runs the pending autosave out at once, as if 1.5 s had passed, and waits until the save it
// started, if any, has ended.
inline void runAutosave(EditorSession& session)
{
    ASSERT_TRUE(autosaveTimer(session).isActive());
    autosaveTimer(session).start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !autosaveTimer(session).isActive(); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isSaving(); }, 60'000));
}

// Runs `work` once, as soon as the session's next background save has started.
inline void whenASaveHasStarted(EditorSession& session, std::function<void()> work)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&session, &EditorSession::isSavingChanged, &session, [=, &session] {
        if (!session.isSaving())
            return;
        QObject::disconnect(*connection);
        work();
    });
}

// The edit document that the last save wrote. It must know the digest of the picture saved with
// it, which is then left out, so that documents compare by the edit they hold.
inline EditDocument savedDocument(const Screenshot& screenshot)
{
    QFile file(EditSideFiles::documentPath(screenshot.id()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EditDocument document = EditDocument::fromJson(file.readAll());
    EXPECT_EQ(document.pictureDigest, PictureDigest::ofFile(screenshot.filePath()));
    document.pictureDigest.reset();
    return document;
}
