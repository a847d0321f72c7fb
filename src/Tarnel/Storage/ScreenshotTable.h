#pragma once

// Every SQL statement of the record store. The file holds one table, "Screenshot", whose columns
// are the record's ten stored fields in their order, keyed by SQLite's own row id (a record's
// persistent identity; `id` carries no unique constraint), and a "Metadata" table with the schema
// version. Values always travel as bound parameters; statement text is only ever our own.
//
// Records are read without their thumbnail bytes, which fill most of each row: a covering index of
// the other columns, made when a file is opened without it, lets the read skip them altogether
// (reading the table itself would still walk every row's overflow pages past the thumbnail to the
// columns after it). A record's thumbnail is read on its own, by row id.
//
// Dates are milliseconds since the epoch (QDateTime's precision), ids the text form of the UUID
// without braces. Each function runs on the connection it is given and throws QuilloryError with
// the database's message when a statement fails.

#include "Tarnel/Storage/Screenshot.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ScreenshotTable {

inline constexpr auto schemaVersion = "1.0.0";

// Opens the SQLite file at `path` as the connection `connectionName` in write-ahead-log mode, and
// creates the schema in a new file or checks the version of an existing one.
void open(const QString& connectionName, const QString& path);

// Opens the existing SQLite file at `path` as the connection `connectionName` of the calling thread,
// for reading only.
void openForReading(const QString& connectionName, const QString& path);
// Runs `read` on a read-only connection of the calling thread to the file at `path`, opened for it
// and closed after it.
void readFrom(const QString& path, const std::function<void(QSqlDatabase& database)>& read);

// How far a commit is on disk when it returns. A durable one is synced first. A rebuildable one is
// not: a power cut may take it back, never the rest of the store, so it suits records that the next
// launch makes again from their files, and spares a sync of the disk per commit.
enum class Durability
{
    Durable,
    Rebuildable
};

// Runs `work` in one transaction: commits when it returns, rolls back and rethrows when it throws.
void transact(QSqlDatabase& database, const std::function<void()>& work,
              Durability durability = Durability::Durable);

// Whether the table holds any row.
bool hasRows(QSqlDatabase& database);
using Rows = std::vector<std::pair<qint64, Screenshot::Fields>>;
// Every stored record with its row id, in row-id order, each without its thumbnail bytes (as every
// read of records below).
Rows selectAll(QSqlDatabase& database);
// The same records newest first (of equal creation times, the later row first), handed to `take`
// in batches of `batchSize`; reading stops early when `take` returns false.
void selectNewestFirst(QSqlDatabase& database, int batchSize, const std::function<bool(Rows rows)>& take);
// The records of that id (in the form insert stores it), found through the record index.
Rows selectWithId(QSqlDatabase& database, const QUuid& id);
// The record of that row; none when there is no such row.
std::optional<Screenshot::Fields> selectRow(QSqlDatabase& database, qint64 rowId);
// The records that say they were edited (a kept original or an edit time), newest first.
Rows selectEdited(QSqlDatabase& database);
// The thumbnail bytes of that row; none when there is no such row.
std::optional<QByteArray> selectThumbnail(QSqlDatabase& database, qint64 rowId);
// The new row's id. Fields without thumbnail bytes store an empty thumbnail.
qint64 insert(QSqlDatabase& database, const Screenshot::Fields& fields);
// Fields without thumbnail bytes leave the stored ones as they are.
void update(QSqlDatabase& database, qint64 rowId, const Screenshot::Fields& fields);
void remove(QSqlDatabase& database, qint64 rowId);

} // namespace ScreenshotTable
