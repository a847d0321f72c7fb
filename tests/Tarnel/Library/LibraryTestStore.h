#pragma once

// A library store of the test's own in a temporary folder, with a thumbnail cache, for the views of
// the library; and small records to put in it.

#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Library/ThumbnailCache.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>
#include <vector>

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// A JPEG thumbnail of one colour.
inline QByteArray jpegOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// The records a model shows, row by row.
inline std::vector<Screenshot*> rowsOf(const QAbstractItemModel& model)
{
    std::vector<Screenshot*> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.push_back(ScreenshotListModel::screenshot(model.index(row, 0)));
    return rows;
}

struct LibraryTestStore
{
    QTemporaryDir folder;
    ScreenshotStore store{folder.filePath(QStringLiteral("Library.sqlite"))};
    ThumbnailCache thumbnails;

    ScreenshotContext& context() { return store.mainContext(); }

    Screenshot* add(Screenshot::Fields fields)
    {
        auto* screenshot = new Screenshot(std::move(fields));
        context().insert(screenshot);
        return screenshot;
    }
};
