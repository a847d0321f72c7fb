/*
 * Opens a SQLite library under a connection name of its own and ties the context to that
 * connection for the store's lifetime; the shared store is made this way at its first use, or the
 * program exits.
 */
#include "ScreenshotStore.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStandardPaths>

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/ScreenshotTable.h"

namespace {

QString openConnection(const QString& databasePath)
{
    // Numbered, because adding a connection under a name in use would replace the other store's
    // connection.
    static std::atomic<int> connectionCount = 0;
    const QString name = QStringLiteral("ScreenshotStore-%1").arg(++connectionCount);
    const QString folder = QFileInfo(databasePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw QuilloryError(QStringLiteral("The folder \"%1\" couldn't be created.").arg(folder));
    try {
        ScreenshotTable::open(name, databasePath);
    } catch (...) {
        // The name is registered before the file is opened, so a failure would otherwise leave it
        // behind.
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    return name;
}

std::unique_ptr<ScreenshotStore> openUserStoreOrExit()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Quillory/Library.sqlite");
    try {
        return std::make_unique<ScreenshotStore>(path);
    } catch (const QuilloryError& error) {
        std::fprintf(stderr, "Failed to create ModelContainer: %s\n", error.what());
        std::exit(EXIT_FAILURE);
    }
}

} // namespace

ScreenshotStore& ScreenshotStore::shared()
{
    static const std::unique_ptr<ScreenshotStore> store = openUserStoreOrExit();
    return *store;
}

ScreenshotStore::ScreenshotStore(const QString& databasePath)
    : m_connectionName(openConnection(databasePath)), m_mainContext(m_connectionName)
{
}

ScreenshotStore::~ScreenshotStore()
{
    QSqlDatabase::removeDatabase(m_connectionName);
}
