#pragma once

// The container of the library's records: one SQLite file, opened through QtSql on the GUI thread
// in write-ahead-log mode, with schema version 1.0.0 stored in it and checked on opening. Its main
// context serves every fetch, insert, delete and save of the application.
//
// There is no fallback store: the shared store of a user whose store cannot be opened or created,
// or was written with another schema version, ends the program with "Failed to create
// ModelContainer: " and the reason on standard error.

#include <QString>

#include "Tarnel/Storage/ScreenshotContext.h"

class ScreenshotStore
{
public:
    // The user's store, `<GenericDataLocation>/Quillory/Library.sqlite`, opened on the first call,
    // which must come from the GUI thread.
    static ScreenshotStore& shared();

    // Opens the store at that path, creating the file and its folder when missing; throws
    // QuilloryError when it cannot.
    explicit ScreenshotStore(const QString& databasePath);
    ~ScreenshotStore();
    ScreenshotStore(const ScreenshotStore&) = delete;
    ScreenshotStore& operator=(const ScreenshotStore&) = delete;

    ScreenshotContext& mainContext() { return m_mainContext; }

private:
    QString m_connectionName;
    ScreenshotContext m_mainContext;
};
