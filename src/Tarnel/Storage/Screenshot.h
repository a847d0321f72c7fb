#pragma once

// One library record: the picture file of a screenshot and what the library knows about it. The
// record is the source of truth for the library; the picture folder is never watched.
//
// Records are observable and live on the GUI thread. Every assignment of a stored field notifies,
// also when the value does not change, because views and the store's context count assignments,
// not differences. Nothing reaches the disk until the context that holds the record is saved
// (ScreenshotContext). Two records are the same record only when they are the same object: `id` is
// the application's name for the screenshot, not the record's identity, and may repeat.
//
// Records read from the store leave their thumbnail bytes in it (a library holds tens of kilobytes
// of them per record): `thumbnailData` is none until an assignment gives it bytes, and
// `storedThumbnail` says where a reader finds them. Saving such a record leaves the stored bytes as
// they are.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <type_traits>

class Screenshot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(std::optional<QByteArray> thumbnailData READ thumbnailData NOTIFY thumbnailDataChanged)
    Q_PROPERTY(qint64 originalWidth READ originalWidth WRITE setOriginalWidth NOTIFY originalWidthChanged)
    Q_PROPERTY(qint64 originalHeight READ originalHeight WRITE setOriginalHeight NOTIFY originalHeightChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite WRITE setIsFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(bool isTrashed READ isTrashed WRITE setIsTrashed NOTIFY isTrashedChanged)
    Q_PROPERTY(std::optional<QString> originalBackupPath READ originalBackupPath WRITE setOriginalBackupPath
                   NOTIFY originalBackupPathChanged)
    Q_PROPERTY(std::optional<QDateTime> editedAt READ editedAt WRITE setEditedAt NOTIFY editedAtChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY filePathChanged)

public:
    // The stored fields in the order the store keeps them. The defaults are those of a new record:
    // a fresh random id and the current time.
    struct Fields
    {
        QUuid id = QUuid::createUuid();
        QDateTime createdAt = QDateTime::currentDateTimeUtc();
        QString filePath{};
        // JPEG; empty when no thumbnail could be made, none while the stored bytes are not read.
        std::optional<QByteArray> thumbnailData = QByteArray();
        // Pixel size of the picture file's current image (library images hold one point per
        // pixel), rewritten by every edit save and revert despite the name.
        qint64 originalWidth = 0;
        qint64 originalHeight = 0;
        bool isFavorite = false;
        bool isTrashed = false;
        // The kept original of an edited screenshot.
        std::optional<QString> originalBackupPath{};
        std::optional<QDateTime> editedAt{};

        bool operator==(const Fields&) const = default;
    };

    explicit Screenshot(QObject* parent = nullptr);
    Screenshot(const QString& filePath, const QByteArray& thumbnailData, qint64 width, qint64 height,
               QObject* parent = nullptr);
    explicit Screenshot(Fields fields, QObject* parent = nullptr);

    // The row of a store file whose thumbnail column holds the bytes a record has not read.
    struct StoredThumbnail
    {
        QString databasePath;
        qint64 rowId = 0;

        bool operator==(const StoredThumbnail&) const = default;
    };

    // Every stored field, to copy for work that must not hold the record (other threads, the store).
    const Fields& fields() const { return m_fields; }

    QUuid id() const { return m_fields.id; }
    QDateTime createdAt() const { return m_fields.createdAt; }
    QString filePath() const { return m_fields.filePath; }
    std::optional<QByteArray> thumbnailData() const { return m_fields.thumbnailData; }
    // Where the bytes are while `thumbnailData` is none; none once bytes were assigned.
    std::optional<StoredThumbnail> storedThumbnail() const { return m_storedThumbnail; }
    qint64 originalWidth() const { return m_fields.originalWidth; }
    qint64 originalHeight() const { return m_fields.originalHeight; }
    bool isFavorite() const { return m_fields.isFavorite; }
    bool isTrashed() const { return m_fields.isTrashed; }
    std::optional<QString> originalBackupPath() const { return m_fields.originalBackupPath; }
    std::optional<QDateTime> editedAt() const { return m_fields.editedAt; }

    void setId(const QUuid& id);
    void setCreatedAt(const QDateTime& createdAt);
    void setFilePath(const QString& filePath);
    void setThumbnailData(const QByteArray& thumbnailData);
    void setOriginalWidth(qint64 width);
    void setOriginalHeight(qint64 height);
    void setIsFavorite(bool isFavorite);
    void setIsTrashed(bool isTrashed);
    void setOriginalBackupPath(const std::optional<QString>& path);
    void setEditedAt(const std::optional<QDateTime>& editedAt);
    // Set by the store for a record it read without the thumbnail bytes; not an assignment.
    void setStoredThumbnail(const StoredThumbnail& stored) { m_storedThumbnail = stored; }

    // The picture file's name without its last extension: the title of editor pages and what the
    // library search matches. "Quillory 2025-03-07 at 09.15.02 (2).png" gives everything before ".png".
    QString fileName() const { return m_fileName; }

Q_SIGNALS:
    void idChanged();
    void createdAtChanged();
    void filePathChanged();
    void thumbnailDataChanged();
    void originalWidthChanged();
    void originalHeightChanged();
    void isFavoriteChanged();
    void isTrashedChanged();
    void originalBackupPathChanged();
    void editedAtChanged();
    // After every assignment of any stored field, following that field's own signal.
    void assigned();

private:
    template <typename T>
    void assign(T Fields::*field, std::type_identity_t<T> value, void (Screenshot::*changed)());

    static QString fileNameOf(const QString& filePath);

    Fields m_fields;
    std::optional<StoredThumbnail> m_storedThumbnail;
    // Kept with the path: the search asks for it on every keystroke, and the same string each time
    // lets it skip comparing the characters.
    QString m_fileName;
};
