#pragma once

// The result of the editor's background jobs (preview renders, text recognition), taken on the GUI
// thread without letting an exception cross the event loop: a job that threw (a huge image can run
// a worker out of memory) gives nothing and one line in the editor's log.

#include "Tarnel/Editor/EditorLog.h"

#include <QFutureWatcher>
#include <exception>
#include <optional>

template <typename T> std::optional<T> workerResult(const QFutureWatcher<T>& watcher, const char* job)
{
    try {
        return watcher.result();
    } catch (const std::exception& error) {
        qCWarning(lcEditor) << job << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcEditor) << job << "failed";
    }
    return std::nullopt;
}
