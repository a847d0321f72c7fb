#pragma once

// The programs a benchmark starts beside itself: an X server of a given size on a display number
// it picks, a window manager on it, and any other program, each stopped by its pid.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts the program with these arguments and extra "NAME=value" environment variables; its
// standard error goes to `standardError` when that is a descriptor.
inline pid_t spawn(const QList<QByteArray>& arguments, const QList<QByteArray>& environment = {},
                   int standardError = -1)
{
    // Made before forking: the child of a threaded program may only call async-signal-safe functions.
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QByteArray& variable : environment)
        envp.push_back(const_cast<char*>(variable.constData()));
    for (char** inherited = environ; *inherited; ++inherited)
        envp.push_back(*inherited);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (standardError >= 0)
            dup2(standardError, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

inline void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

inline QByteArray sizeName(const QSize& size)
{
    return QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}

// An Xvfb of the size with openbox on it, for the benchmark's lifetime.
class BenchDisplay
{
public:
    explicit BenchDisplay(const QSize& size)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        // Xvfb writes the display number it picked to the descriptor.
        m_server = spawn({"Xvfb", "-displayfd", QByteArray::number(pipeEnds[1]), "-screen", "0",
                          sizeName(size) + "x24", "-noreset", "-nolisten", "tcp"});
        close(pipeEnds[1]);
        char number[16] = {};
        const ssize_t length = read(pipeEnds[0], number, sizeof number - 1);
        close(pipeEnds[0]);
        if (length <= 0)
            return;
        m_name = ':' + QByteArray(number, length).trimmed();
        m_windowManager = spawn({"openbox"}, {"DISPLAY=" + m_name});
    }
    ~BenchDisplay()
    {
        if (m_windowManager > 0)
            stop(m_windowManager);
        if (m_server > 0)
            stop(m_server);
    }
    BenchDisplay(const BenchDisplay&) = delete;
    BenchDisplay& operator=(const BenchDisplay&) = delete;

    // ":N", empty when the server did not start.
    const QByteArray& name() const { return m_name; }

private:
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QByteArray m_name;
};
