#include "ScreenshotTable.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>
#include <QWaitCondition>
#include <array>
#include <atomic>
#include <chrono>

namespace ScreenshotTable {
namespace {

// The stored fields in their order; the statements below are built from this list.
constexpr std::array columns{
    "id",         "createdAt", "filePath",           "thumbnailData", "originalWidth", "originalHeight",
    "isFavorite", "isTrashed", "originalBackupPath", "editedAt"};
constexpr std::size_t thumbnailColumn = 3;

// The least time between two background copies of the write-ahead log into the store file.
constexpr std::chrono::milliseconds checkpointInterval{1000};

// Covers every column but the thumbnail, so that records are read from it alone.
constexpr auto recordIndex = "ScreenshotWithoutThumbnail";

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
    // Every result is read once, front to back: no copy of the rows read so far is kept.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw QuilloryError(describe(query.lastError()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw QuilloryError(describe(query.lastError()));
    return query;
}

int pragma(QSqlDatabase& database, const QString& name)
{
    QSqlQuery query = execute(database, QStringLiteral("PRAGMA %1").arg(name));
    if (!query.next())
        throw QuilloryError(describe(query.lastError()));
    return query.value(0).toInt();
}

// Never throws, for the restoring of settings while a failure unwinds.
void setPragma(QSqlDatabase& database, const QString& name, int value)
{
    QSqlQuery(database).exec(QStringLiteral("PRAGMA %1 = %2").arg(name).arg(value));
}

// Runs `use` on a connection of the calling thread to the existing store at `path`, opened for it in
// the SQLite access mode ("ro" or "rw") and closed after it.
void useConnection(const QString& path, const QString& mode, const std::function<void(QSqlDatabase&)>& use)
{
    static std::atomic<int> connectionCount = 0;
    const QString connection = QStringLiteral("ScreenshotConnection-%1").arg(++connectionCount);
    const auto close = qScopeGuard([&] { QSqlDatabase::removeDatabase(connection); });
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // Either mode opens an existing file only: a store deleted meanwhile is not made again, empty.
    database.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?mode=") + mode);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!database.open())
        throw QuilloryError(describe(database.lastError()));
    use(database);
}

// The thread that copies the write-ahead log into the store file. It never ends before the process:
// once the application object goes, a copy still waiting is dropped and a running one waited for,
// while Qt is whole.
struct Checkpoints
{
    QThreadPool thread;
    QMutex mutex;
    QWaitCondition quitting;
    bool quit = false;
    std::atomic<bool> waiting = false;
};

Checkpoints& checkpoints()
{
    static Checkpoints* const made = [] {
        auto* checkpoints = new Checkpoints;
        checkpoints->thread.setMaxThreadCount(1);
        qAddPostRoutine([] {
            Checkpoints& ending = ScreenshotTable::checkpoints();
            {
                const QMutexLocker locker(&ending.mutex);
                ending.quit = true;
                ending.quitting.wakeAll();
            }
            while (ending.thread.activeThreadCount() > 0)
                QThread::msleep(1);
        });
        return checkpoints;
    }();
    return *made;
}

// Copies what the write-ahead log holds into the store file, which syncs the disk, on a thread and a
// connection of its own, at most once a second: after each copy the next commit starts the log
// again from its beginning, and that syncs too. Requests made while a copy waits are part of it;
// one made while a copy runs gets a copy of its own, so every commit is copied in the end.
void checkpointInBackground(const QString& path)
{
    Checkpoints& requested = checkpoints();
    if (requested.waiting.exchange(true))
        return;
    requested.thread.start([path, &requested] {
        // Only this thread reads or sets it.
        static QDeadlineTimer nextCopy;
        {
            const QMutexLocker locker(&requested.mutex);
            while (!requested.quit && !nextCopy.hasExpired())
                requested.quitting.wait(&requested.mutex, nextCopy);
            if (requested.quit)
                return;
        }
        requested.waiting = false;
        nextCopy.setRemainingTime(checkpointInterval);
        try {
            useConnection(path, QStringLiteral("rw"), [](QSqlDatabase& database) {
                execute(database, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            });
        } catch (const QuilloryError& error) {
            qCInfo(lcStore) << "Couldn't copy the store's log into its file:" << error.description();
        }
    });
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

// The columns a statement names, with the values to bind to them in the same order.
struct ColumnValues
{
    QStringList names;
    QVariantList values;
};

// Every column but the thumbnail when its bytes were not read, so that they stay as stored.
ColumnValues columnValues(const Screenshot::Fields& fields)
{
    const QVariantList values = {
        fields.id.toString(QUuid::WithoutBraces),
        fields.createdAt.toMSecsSinceEpoch(),
        notNull(fields.filePath),
        fields.thumbnailData ? QVariant(notNull(*fields.thumbnailData)) : QVariant(),
        fields.originalWidth,
        fields.originalHeight,
        fields.isFavorite,
        fields.isTrashed,
        fields.originalBackupPath ? QVariant(notNull(*fields.originalBackupPath)) : QVariant(),
        fields.editedAt ? QVariant(fields.editedAt->toMSecsSinceEpoch()) : QVariant()};
    ColumnValues named;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i == thumbnailColumn && !fields.thumbnailData)
            continue;
        named.names << QLatin1String(columns[i]);
        named.values << values[qsizetype(i)];
    }
    return named;
}

// Every column but the thumbnail, in their order.
QString recordColumns()
{
    QStringList names;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i != thumbnailColumn)
            names << QLatin1String(columns[i]);
    }
    return names.join(QStringLiteral(", "));
}

QDateTime dateFromMilliseconds(const QVariant& value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), QTimeZone::utc());
}

// Reads the fields of `recordColumns()` from the query's current row, starting at column `first`.
Screenshot::Fields fieldsAt(const QSqlQuery& query, int first)
{
    const auto column = [&](int index) { return query.value(first + index); };
    Screenshot::Fields fields{.id = QUuid::fromString(column(0).toString()),
                              .createdAt = dateFromMilliseconds(column(1)),
                              .filePath = column(2).toString(),
                              .thumbnailData = std::nullopt,
                              .originalWidth = column(3).toLongLong(),
                              .originalHeight = column(4).toLongLong(),
                              .isFavorite = column(5).toBool(),
                              .isTrashed = column(6).toBool()};
    if (!column(7).isNull())
        fields.originalBackupPath = column(7).toString();
    if (!column(8).isNull())
        fields.editedAt = dateFromMilliseconds(column(8));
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

// A library that cannot take the index (a full disk, a read-only file) still opens: its records are
// then read from the table, more slowly.
void createRecordIndex(QSqlDatabase& database)
{
    try {
        execute(database, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Screenshot (%2)")
                              .arg(QLatin1String(recordIndex), recordColumns()));
    } catch (const QuilloryError& error) {
        qCWarning(lcStore) << "Couldn't index the library records:" << error.description();
    }
}

bool hasRecordIndex(QSqlDatabase& database)
{
    QSqlQuery query = execute(
        database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
        {QLatin1String(recordIndex)});
    return query.next() && query.value(0).toInt() == 1;
}

// The index when there is one: reading it skips the thumbnails.
QString recordSource(QSqlDatabase& database)
{
    return hasRecordIndex(database)
               ? QStringLiteral("Screenshot INDEXED BY %1").arg(QLatin1String(recordIndex))
               : QStringLiteral("Screenshot");
}

// The records a statement "SELECT rowid, <record columns> FROM <record source> …" gives.
Rows selectRecords(QSqlDatabase& database, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query = execute(database, statement.arg(recordColumns(), recordSource(database)), values);
    Rows rows;
    while (query.next())
        rows.emplace_back(query.value(0).toLongLong(), fieldsAt(query, 1));
    return rows;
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
    createRecordIndex(database);
}

void openForReading(const QString& connectionName, const QString& path)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!database.open())
        throw QuilloryError(describe(database.lastError()));
}

void readFrom(const QString& path, const std::function<void(QSqlDatabase& database)>& read)
{
    useConnection(path, QStringLiteral("ro"), read);
}

void transact(QSqlDatabase& database, const std::function<void()>& work, Durability durability)
{
    if (durability == Durability::Rebuildable) {
        // Neither a sync nor the log's copy into the file, which syncs too, waits on the commit.
        // Both settings are the connection's, and change only between transactions.
        const int synchronous = pragma(database, QStringLiteral("synchronous"));
        const int autoCheckpoint = pragma(database, QStringLiteral("wal_autocheckpoint"));
        execute(database, QStringLiteral("PRAGMA synchronous = NORMAL"));
        execute(database, QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        const auto restore = qScopeGuard([&] {
            setPragma(database, QStringLiteral("synchronous"), synchronous);
            setPragma(database, QStringLiteral("wal_autocheckpoint"), autoCheckpoint);
        });
        transact(database, work);
        checkpointInBackground(database.databaseName());
        return;
    }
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

bool hasRows(QSqlDatabase& database)
{
    return execute(database, QStringLiteral("SELECT 1 FROM Screenshot LIMIT 1")).next();
}

Rows selectAll(QSqlDatabase& database)
{
    return selectRecords(database, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid"));
}

void selectNewestFirst(QSqlDatabase& database, int batchSize, const std::function<bool(Rows rows)>& take)
{
    QSqlQuery query =
        execute(database, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY createdAt DESC, rowid DESC")
                              .arg(recordColumns(), recordSource(database)));
    Rows rows;
    while (query.next()) {
        rows.emplace_back(query.value(0).toLongLong(), fieldsAt(query, 1));
        if (int(rows.size()) == batchSize && !take(std::exchange(rows, {})))
            return;
    }
    if (!rows.empty())
        take(std::move(rows));
}

Rows selectWithId(QSqlDatabase& database, const QUuid& id)
{
    return selectRecords(database, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE id = ?"),
                         {id.toString(QUuid::WithoutBraces)});
}

std::optional<Screenshot::Fields> selectRow(QSqlDatabase& database, qint64 rowId)
{
    Rows rows = selectRecords(database, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?"), {rowId});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front().second);
}

Rows selectEdited(QSqlDatabase& database)
{
    return selectRecords(database,
                         QStringLiteral("SELECT rowid, %1 FROM %2 WHERE originalBackupPath IS NOT NULL "
                                        "OR editedAt IS NOT NULL ORDER BY createdAt DESC, rowid DESC"));
}

std::optional<QByteArray> selectThumbnail(QSqlDatabase& database, qint64 rowId)
{
    QSqlQuery query =
        execute(database, QStringLiteral("SELECT thumbnailData FROM Screenshot WHERE rowid = ?"), {rowId});
    if (!query.next())
        return std::nullopt;
    return notNull(query.value(0).toByteArray());
}

qint64 insert(QSqlDatabase& database, const Screenshot::Fields& fields)
{
    const ColumnValues named = columnValues(fields);
    const QStringList placeholders(named.names.size(), QStringLiteral("?"));
    const QString statement =
        QStringLiteral("INSERT INTO Screenshot (%1) VALUES (%2)")
            .arg(named.names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    return execute(database, statement, named.values).lastInsertId().toLongLong();
}

void update(QSqlDatabase& database, qint64 rowId, const Screenshot::Fields& fields)
{
    ColumnValues named = columnValues(fields);
    const QString statement = QStringLiteral("UPDATE Screenshot SET %1 = ? WHERE rowid = ?")
                                  .arg(named.names.join(QStringLiteral(" = ?, ")));
    execute(database, statement, named.values << rowId);
}

void remove(QSqlDatabase& database, qint64 rowId)
{
    execute(database, QStringLiteral("DELETE FROM Screenshot WHERE rowid = ?"), {rowId});
}

} // namespace ScreenshotTable
