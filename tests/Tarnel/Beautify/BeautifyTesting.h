#pragma once

// What the inspector's tests share: sessions of screenshots added to an emptied library, the
// widgets of a panel in the order they are laid out, and grabs saved beside the test log.

#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

inline QImage solidImage(int width, int height, QRgb colour = qRgb(30, 60, 90))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A look with every field away from its default.
inline BeautifyOptions tunedLook()
{
    BeautifyOptions look;
    look.background = BeautifyBackground::solid(RGB(0x336699));
    look.frame = FrameStyle::Stack;
    look.padding = 0.2;
    look.cornerRadius = 0.3;
    look.shadow = 0.4;
    look.aspect = AspectRatio::Square;
    look.position = ContentPosition::Top;
    look.effect = OverlayEffect::Bokeh;
    look.crop = QRectF(0.1, 0.2, 0.5, 0.5);
    look.rotationQuarterTurns = 2;
    return look;
}

// The visible children of type T under `parent`, left to right, then top to bottom.
template <typename T> std::vector<T*> inReadingOrder(const QWidget& parent)
{
    std::vector<T*> shown;
    for (T* child : parent.findChildren<T*>()) {
        if (child->isVisibleTo(&parent))
            shown.push_back(child);
    }
    std::sort(shown.begin(), shown.end(), [&](T* a, T* b) {
        const QPoint pa = a->mapTo(&parent, QPoint()), pb = b->mapTo(&parent, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return shown;
}

// The grab of a widget as a PNG in grabs/ beside the test program, to look at with the test log.
inline void saveGrab(QWidget& widget, const QString& name)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/grabs"));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(widget.grab().save(folder.filePath(name + QStringLiteral(".png"))));
}

// Every test starts from an empty library in the test's own home.
class BeautifyTest : public ::testing::Test
{
protected:
    void SetUp() override { emptyLibrary(); }
    void TearDown() override { emptyLibrary(); }

    static std::unique_ptr<EditorSession> openSession(const QImage& image = solidImage(64, 48))
    {
        return std::make_unique<EditorSession>(*LibraryService::add(image));
    }

private:
    static void emptyLibrary()
    {
        ScreenshotContext& context = ScreenshotStore::shared().mainContext();
        for (Screenshot* screenshot : context.fetchAll())
            context.remove(screenshot);
        context.save();
        QDir(FileService::shared().saveDirectory()).removeRecursively();
        QDir(EditSideFiles::folder()).removeRecursively();
    }
};
