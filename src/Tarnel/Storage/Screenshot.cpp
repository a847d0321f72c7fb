/*
 * Builds records and changes their stored fields. The constructors all end in the one taking
 * Fields, which emits nothing; the setters go through assign(), which stores the value and then
 * notifies. State derived from a field, the file name and the place of unread thumbnail bytes, is
 * brought up to date before that.
 */
#include "Screenshot.h"

#include <QFileInfo>

Screenshot::Screenshot(QObject* parent) : Screenshot(Fields(), parent)
{
}

Screenshot::Screenshot(const QString& filePath, const QByteArray& thumbnailData, qint64 width, qint64 height,
                       QObject* parent)
    : Screenshot(Fields{.filePath = filePath,
                        .thumbnailData = thumbnailData,
                        .originalWidth = width,
                        .originalHeight = height},
                 parent)
{
}

// The name is read from m_fields, not from the parameter, which has been moved from by then; this
// needs m_fields declared before m_fileName.
Screenshot::Screenshot(Fields fields, QObject* parent)
    : QObject(parent), m_fields(std::move(fields)), m_fileName(fileNameOf(m_fields.filePath))
{
}

// T is deduced from the member pointer alone, so a plain QByteArray can be passed for the optional
// thumbnail field.
template <typename T>
void Screenshot::assign(T Fields::*field, std::type_identity_t<T> value, void (Screenshot::*changed)())
{
    m_fields.*field = std::move(value);
    Q_EMIT(this->*changed)();
    Q_EMIT assigned();
}

void Screenshot::setId(const QUuid& id)
{
    assign(&Fields::id, id, &Screenshot::idChanged);
}

void Screenshot::setCreatedAt(const QDateTime& createdAt)
{
    // Kept in UTC, as the store gives it back: the library's order compares these dates all the
    // time, and a local one goes through the time-zone files at each comparison.
    assign(&Fields::createdAt, createdAt.toUTC(), &Screenshot::createdAtChanged);
}

void Screenshot::setFilePath(const QString& filePath)
{
    // Set before assign() because fileName notifies through filePathChanged too: a slot would
    // otherwise read the old name.
    m_fileName = fileNameOf(filePath);
    assign(&Fields::filePath, filePath, &Screenshot::filePathChanged);
}

void Screenshot::setThumbnailData(const QByteArray& thumbnailData)
{
    // Cleared first, so that no slot sees a stored place beside assigned bytes, even empty ones.
    m_storedThumbnail.reset();
    assign(&Fields::thumbnailData, thumbnailData, &Screenshot::thumbnailDataChanged);
}

void Screenshot::setOriginalWidth(qint64 width)
{
    assign(&Fields::originalWidth, width, &Screenshot::originalWidthChanged);
}

void Screenshot::setOriginalHeight(qint64 height)
{
    assign(&Fields::originalHeight, height, &Screenshot::originalHeightChanged);
}

void Screenshot::setIsFavorite(bool isFavorite)
{
    assign(&Fields::isFavorite, isFavorite, &Screenshot::isFavoriteChanged);
}

void Screenshot::setIsTrashed(bool isTrashed)
{
    assign(&Fields::isTrashed, isTrashed, &Screenshot::isTrashedChanged);
}

void Screenshot::setOriginalBackupPath(const std::optional<QString>& path)
{
    assign(&Fields::originalBackupPath, path, &Screenshot::originalBackupPathChanged);
}

void Screenshot::setEditedAt(const std::optional<QDateTime>& editedAt)
{
    assign(&Fields::editedAt, editedAt, &Screenshot::editedAtChanged);
}

QString Screenshot::fileNameOf(const QString& filePath)
{
    // completeBaseName, not baseName: the time in the name has dots of its own.
    return QFileInfo(filePath).completeBaseName();
}
