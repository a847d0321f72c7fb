#pragma once

// A private X server of a given size with a window manager, for benchmarks that need a real display.
// Both are started as child processes and stopped by their pids.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace BenchDisplay {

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

// Starts Xvfb on a display number it picks itself, or on the one QUILLORY_BENCH_DISPLAY names (":N",
// for a machine whose display numbers are shared out); returns its pid and sets the display's name.
inline pid_t startServer(const QSize& size, QByteArray& display)
{
    const QByteArray fixed = qgetenv("QUILLORY_BENCH_DISPLAY");
    if (!fixed.isEmpty()) {
        display = fixed;
        const pid_t server =
            spawn({"Xvfb", fixed, "-screen", "0", sizeName(size) + "x24", "-noreset", "-nolisten", "tcp"});
        // Xvfb has no way to say it is ready on a fixed number but to accept connections.
        for (int tries = 0; tries < 200 && access(("/tmp/.X11-unix/X" + fixed.mid(1)).constData(), F_OK) != 0;
             ++tries)
            usleep(20000);
        return server;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t server = spawn({"Xvfb", "-displayfd", QByteArray::number(pipeEnds[1]), "-screen", "0",
                                sizeName(size) + "x24", "-noreset", "-nolisten", "tcp"});
    close(pipeEnds[1]);
    char number[16] = {};
    const ssize_t length = read(pipeEnds[0], number, sizeof number - 1);
    close(pipeEnds[0]);
    display = ':' + QByteArray(number, length > 0 ? length : 0).trimmed();
    return server;
}

struct Session
{
    // ":N"
    QByteArray name;
    pid_t server = 0;
    pid_t windowManager = 0;
};

// Xvfb of that size with openbox on it; nothing when the server does not start.
inline std::optional<Session> start(const QSize& size)
{
    Session session;
    session.server = startServer(size, session.name);
    if (session.server <= 0 || session.name.size() < 2)
        return std::nullopt;
    session.windowManager = spawn({"openbox"}, {"DISPLAY=" + session.name});
    return session;
}

inline void stop(const Session& session)
{
    stop(session.windowManager);
    stop(session.server);
}

// Starts a display of that size, sets DISPLAY to it, runs `benchmark` in a child process and stops
// the display whatever happens to the child. Returns the child's exit status, 1 when it did not exit.
inline int runOnDisplay(const QSize& size, const std::function<int()>& benchmark)
{
    const std::optional<Session> display = start(size);
    if (!display) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display->name);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int result = benchmark();
        std::fflush(nullptr);
        _exit(result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    stop(*display);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// For each of 1920 × 1080 and 5120 × 2880, runs `benchmarks` with the display's name on a display of
// that size. Returns 0 when every run returned 0.
inline int runOnEachSize(const std::function<int(const QByteArray& display, const QSize& size)>& benchmarks)
{
    for (const QSize& size : {QSize(1920, 1080), QSize(5120, 2880)}) {
        const int result = runOnDisplay(size, [&] { return benchmarks(qgetenv("DISPLAY"), size); });
        if (result != 0)
            return 1;
    }
    return 0;
}

} // namespace BenchDisplay
