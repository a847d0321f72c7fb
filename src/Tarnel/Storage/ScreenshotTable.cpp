#include "ScreenshotTable.h"

#include <array>

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include "QuilloryCore/QuilloryError.h"

namespace ScreenshotTable {
namespace {

// The stored fields in their order; the statements below are built from this list.
constexpr std::array columns{
    "id",         "createdAt", "filePath",           "thumbnailData", "originalWidth", "originalHeight",
    "isFavorite", "isTrashed", "originalBackupPath", "editedAt"};

const auto createScreenshotTable = QStringLiteral(R"(CREATE TABLE Screenshot (
    id TEXT NOT NULL,
    createdAt INTEGER NOT NULL,
    filePath TEXT NOT NULL DEFAULT '',
    thumbnailData BLOB NOT NULL DEFAULT x'',
    originalWidth INTEGER NOT NULL DEFAULT 0,
    originalHeight INTEGER NOT NULL DEFAULT 0,
    isFavorite INTEGER NOT NULL DEFAULT 0,
    isTrashed INTEGER NOT NULL DEFAULT 0,
    originalBackupPath TEXT,
    editedAt INTEGER))");

QString describe(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

QSqlQuery execute(QSqlDatabase& database, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query(database);
    if (!query.prepare(statement))
        throw QuilloryError(describe(query.lastError()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw QuilloryError(describe(query.lastError()));
    return query;
}

QString columnList(const QString& eachColumn)
{
    QStringList parts;
    for (const char* column : columns)
        parts << eachColumn.arg(QLatin1String(column));
    return parts.join(QStringLiteral(", "));
}

// One "?" for each column: QString::arg would complain about a text without a place for the name.
QString placeholders()
{
    return QStringList(qsizetype(columns.size()), QStringLiteral("?")).join(QStringLiteral(", "));
}

// A null QString or QByteArray would be bound as SQL NULL, which the NOT NULL columns refuse.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QByteArray notNull(const QByteArray& bytes)
{
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

QVariantList values(const Screenshot::Fields& fields)
{
    return {fields.id.toString(QUuid::WithoutBraces),
            fields.createdAt.toMSecsSinceEpoch(),
            notNull(fields.filePath),
            notNull(fields.thumbnailData),
            fields.originalWidth,
            fields.originalHeight,
            fields.isFavorite,
            fields.isTrashed,
            fields.originalBackupPath ? QVariant(notNull(*fields.originalBackupPath)) : QVariant(),
            fields.editedAt ? QVariant(fields.editedAt->toMSecsSinceEpoch()) : QVariant()};
}

QDateTime dateFromMilliseconds(const QVariant& value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), QTimeZone::utc());
}

// Reads the fields from the query's current row, starting at column `first`.
Screenshot::Fields fieldsAt(const QSqlQuery& query, int first)
{
    const auto column = [&](int index) { return query.value(first + index); };
    Screenshot::Fields fields{.id = QUuid::fromString(column(0).toString()),
                              .createdAt = dateFromMilliseconds(column(1)),
                              .filePath = column(2).toString(),
                              .thumbnailData = column(3).toByteArray(),
                              .originalWidth = column(4).toLongLong(),
                              .originalHeight = column(5).toLongLong(),
                              .isFavorite = column(6).toBool(),
                              .isTrashed = column(7).toBool()};
    if (!column(8).isNull())
        fields.originalBackupPath = column(8).toString();
    if (!column(9).isNull())
        fields.editedAt = dateFromMilliseconds(column(9));
    return fields;
}

bool hasNoTables(QSqlDatabase& database)
{
    QSqlQuery query = execute(database, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return query.next() && query.value(0).toInt() == 0;
}

void createSchema(QSqlDatabase& database)
{
    execute(database, createScreenshotTable);
    execute(database,
            QStringLiteral("CREATE TABLE Metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"));
    execute(database, QStringLiteral("INSERT INTO Metadata (key, value) VALUES ('schemaVersion', ?)"),
            {QLatin1String(schemaVersion)});
}

void checkSchemaVersion(QSqlDatabase& database)
{
    QSqlQuery query =
        execute(database, QStringLiteral("SELECT value FROM Metadata WHERE key = 'schemaVersion'"));
    const QString version = query.next() ? query.value(0).toString() : QString();
    if (version != QLatin1String(schemaVersion)) {
        throw QuilloryError(QStringLiteral("The library store has schema version \"%1\", but this version "
                                           "of Quillory reads %2.")
                                .arg(version, QLatin1String(schemaVersion)));
    }
}

} // namespace

void open(const QString& connectionName, const QString& path)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    if (!database.open())
        throw QuilloryError(describe(database.lastError()));
    execute(database, QStringLiteral("PRAGMA journal_mode = WAL"));
    transact(database, [&] {
        if (hasNoTables(database))
            createSchema(database);
        else
            checkSchemaVersion(database);
    });
}

void transact(QSqlDatabase& database, const std::function<void()>& work)
{
    if (!database.transaction())
        throw QuilloryError(describe(database.lastError()));
    try {
        work();
    } catch (...) {
        database.rollback();
        throw;
    }
    if (!database.commit()) {
        const QString message = describe(database.lastError());
        database.rollback();
        throw QuilloryError(message);
    }
}

std::vector<std::pair<qint64, Screenshot::Fields>> selectAll(QSqlDatabase& database)
{
    QSqlQuery query = execute(database, QStringLiteral("SELECT rowid, %1 FROM Screenshot ORDER BY rowid")
                                            .arg(columnList(QStringLiteral("%1"))));
    std::vector<std::pair<qint64, Screenshot::Fields>> rows;
    while (query.next())
        rows.emplace_back(query.value(0).toLongLong(), fieldsAt(query, 1));
    return rows;
}

qint64 insert(QSqlDatabase& database, const Screenshot::Fields& fields)
{
    const QString statement = QStringLiteral("INSERT INTO Screenshot (%1) VALUES (%2)")
                                  .arg(columnList(QStringLiteral("%1")), placeholders());
    return execute(database, statement, values(fields)).lastInsertId().toLongLong();
}

void update(QSqlDatabase& database, qint64 rowId, const Screenshot::Fields& fields)
{
    const QString statement =
        QStringLiteral("UPDATE Screenshot SET %1 WHERE rowid = ?").arg(columnList(QStringLiteral("%1 = ?")));
    execute(database, statement, values(fields) << rowId);
}

void remove(QSqlDatabase& database, qint64 rowId)
{
    execute(database, QStringLiteral("DELETE FROM Screenshot WHERE rowid = ?"), {rowId});
}

} // namespace ScreenshotTable
