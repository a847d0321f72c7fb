#include "SessionBus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Longer than `dbus-launch` takes to answer, or to start a bus; past it the bus library asks itself.
constexpr int answerWaitMs = 1000;

struct Question
{
    pid_t launcher = -1;
    int answer = -1;
};

Question& question()
{
    static Question asked;
    return asked;
}

bool sessionNamesBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The machine's id, as the bus library reads it; empty when there is none.
QByteArray machineId()
{
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (id.size() == 32)
                return id;
        }
    }
    return {};
}

// The launcher's output until it ends; empty when it does not end in time.
QByteArray readAnswer(int answer)
{
    QByteArray output;
    char buffer[512];
    pollfd ready{answer, POLLIN, 0};
    while (poll(&ready, 1, answerWaitMs) == 1) {
        const ssize_t length = read(answer, buffer, sizeof buffer);
        if (length == 0)
            return output;
        if (length < 0)
            break;
        output.append(buffer, length);
    }
    return {};
}

} // namespace

void SessionBus::locateAhead()
{
    if (sessionNamesBus() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const QByteArray id = machineId();
    QByteArray launcher = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("dbus-launch")));
    int ends[2];
    if (id.isEmpty() || launcher.isEmpty() || pipe2(ends, O_CLOEXEC) != 0)
        return;
    QByteArray autolaunch = "--autolaunch=" + id;
    char binarySyntax[] = "--binary-syntax";
    char closeStderr[] = "--close-stderr";
    char* arguments[] = {launcher.data(), autolaunch.data(), binarySyntax, closeStderr, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    Question& asked = question();
    if (posix_spawn(&asked.launcher, launcher.constData(), &actions, nullptr, arguments, environ) == 0)
        asked.answer = ends[0];
    else
        close(ends[0]);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
}

void SessionBus::connectAhead()
{
    Question& asked = question();
    if (asked.answer >= 0) {
        // The address, ended by a zero byte, then the bus's process and window ids.
        const QByteArray answer = readAnswer(asked.answer);
        close(asked.answer);
        int status = 0;
        const bool answered =
            waitpid(asked.launcher, &status, answer.isEmpty() ? WNOHANG : 0) == asked.launcher &&
            WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const qsizetype end = answer.indexOf('\0');
        if (answered && end > 0)
            qputenv("DBUS_SESSION_BUS_ADDRESS", answer.left(end));
        asked = Question();
    }
    // The application object waits for the pool's threads as it goes.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}
