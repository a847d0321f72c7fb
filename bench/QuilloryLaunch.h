#pragma once

// The real `quillory` program started by a benchmark with its start-up logging on, and stopped by its
// pid with this object.

#include "BenchDisplay.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <poll.h>
#include <unistd.h>

class QuilloryLaunch
{
public:
    // Spawns it now, with these "NAME=value" environment variables besides the benchmark's own; the
    // program of this build, or another one (an earlier build, to compare with).
    explicit QuilloryLaunch(const QList<QByteArray>& environment,
                            const QByteArray& executable = QUILLORY_EXECUTABLE)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        m_log = pipeEnds[0];
        m_pid = BenchDisplay::spawn(
            {executable},
            environment +
                QList<QByteArray>{"QT_QPA_PLATFORM=xcb", "QT_LOGGING_RULES=quillory.startup.debug=true"},
            pipeEnds[1]);
        close(pipeEnds[1]);
    }
    ~QuilloryLaunch()
    {
        if (m_pid > 0)
            BenchDisplay::stop(m_pid);
        if (m_log >= 0)
            close(m_log);
    }
    QuilloryLaunch(const QuilloryLaunch&) = delete;
    QuilloryLaunch& operator=(const QuilloryLaunch&) = delete;

    // Whether it still runs; once it has ended, it is not stopped again.
    bool isRunning()
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

    // Waits until it logs that its global hot keys are armed; false when it ended without that.
    bool waitUntilArmed()
    {
        QByteArray output;
        char buffer[4096];
        for (ssize_t length; m_log >= 0 && (length = read(m_log, buffer, sizeof buffer)) > 0;) {
            output.append(buffer, length);
            if (output.contains("hot keys armed"))
                return true;
        }
        return false;
    }

    // What it has logged since the last call, without waiting.
    QByteArray readAvailable()
    {
        QByteArray output;
        char buffer[4096];
        pollfd ready{m_log, POLLIN, 0};
        while (m_log >= 0 && poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)) {
            const ssize_t length = read(m_log, buffer, sizeof buffer);
            if (length <= 0)
                break;
            output.append(buffer, length);
        }
        return output;
    }

    // Its resident memory in MiB, 0 once it has ended.
    double residentMiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (m_pid <= 0 || !status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
        return 0;
    }

private:
    pid_t m_pid = -1;
    // Its standard error, left open while it runs so that its writes never fail.
    int m_log = -1;
};
