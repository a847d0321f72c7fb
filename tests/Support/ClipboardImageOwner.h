/*
 * Saves a small PNG in a temporary folder and has xclip offer it; as the process starts
 * asynchronously, tests wait on offersImage() before pasting.
 */
#pragma once

// xclip holding a PNG on the clipboard for as long as this lives, as another program would.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ClipboardImageOwner
{
public:
    ClipboardImageOwner()
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(qRgb(200, 90, 10));
        const QString path = m_folder.filePath(QStringLiteral("pasted.png"));
        image.save(path);
        // With -quiet, xclip stays in the foreground, so the process held here remains the
        // clipboard's owner.
        m_xclip.start(QStringLiteral("xclip"),
                      {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", path});
    }

    bool offersImage() const
    {
        return QTest::qWaitFor([] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(QStringLiteral("image/png"));
        });
    }

private:
    // Declared before the process so that it is destroyed after it.
    QTemporaryDir m_folder;
    QProcess m_xclip;
};
