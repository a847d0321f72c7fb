#pragma once

// Replaces the system calls of FileOperations for as long as it lives: a disk that fills up after
// so many bytes, a sync that fails, and a look at what was named and synced, in order. Installed
// only while no write runs.

#include "Tarnel/Storage/FileOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

class InjectedFaults
{
public:
    InjectedFaults() : m_saved(FileOperations::systemCalls()) {}
    ~InjectedFaults() { FileOperations::systemCalls() = m_saved; }
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;

    // Every later write takes at most what is left of `bytes` and comes back short; once nothing is
    // left it fails with ENOSPC, as a full disk does.
    void fillDiskAfter(qint64 bytes)
    {
        auto left = std::make_shared<qint64>(bytes);
        FileOperations::systemCalls().write = [left](int descriptor, const void* data, size_t size) -> ssize_t {
            if (*left <= 0) {
                errno = ENOSPC;
                return -1;
            }
            const ssize_t written = ::write(descriptor, data, std::min<size_t>(size, size_t(*left)));
            if (written > 0)
                *left -= written;
            return written;
        };
    }

    // Every write takes at most `bytes` at a time, as the kernel may.
    void writeInPiecesOf(size_t bytes)
    {
        FileOperations::systemCalls().write = [bytes](int descriptor, const void* data, size_t size) {
            return ::write(descriptor, data, std::min(size, bytes));
        };
    }

    // Syncs of files (not of folders) fail with the error.
    void failFileSyncs(int error)
    {
        FileOperations::systemCalls().sync = [error](int descriptor) {
            if (isFolder(descriptor))
                return ::fdatasync(descriptor);
            errno = error;
            return -1;
        };
    }

    // "named <path>" for every file that got its name and "synced <folder>" for every folder synced,
    // in order.
    void recordNamesAndSyncs()
    {
        auto& calls = FileOperations::systemCalls();
        calls.named = [this](const QString& path) { add(QStringLiteral("named ") + path); };
        calls.sync = [this](int descriptor) {
            if (isFolder(descriptor))
                add(QStringLiteral("synced ") + pathOf(descriptor));
            return ::fdatasync(descriptor);
        };
    }
    QStringList events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    // Runs `action` right after the file at `path` got its name, in whichever thread named it.
    void afterNaming(const QString& path, std::function<void()> action)
    {
        FileOperations::systemCalls().named = [path, action](const QString& named) {
            if (named == path)
                action();
        };
    }

    // Kills the process at the n-th step of a permanent deletion, counting from 1: each file given
    // its pending name, then, once the store is saved, each pending file about to be removed.
    void killAtDeletionStep(int n)
    {
        auto steps = std::make_shared<int>(0);
        const auto step = [steps, n] {
            if (++*steps == n)
                ::raise(SIGKILL);
        };
        FileOperations::systemCalls().named = [step](const QString& path) {
            if (path.endsWith(QLatin1String(".deleting")))
                step();
        };
        FileOperations::systemCalls().unlink = [step](const char* path) {
            step();
            return ::unlink(path);
        };
    }

private:
    static bool isFolder(int descriptor)
    {
        struct stat status
        {};
        return ::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
    }
    static QString pathOf(int descriptor)
    {
        return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).symLinkTarget();
    }
    void add(const QString& event)
    {
        const std::lock_guard lock(m_mutex);
        m_events << event;
    }

    FileOperations::SystemCalls m_saved;
    mutable std::mutex m_mutex;
    QStringList m_events;
};
