#pragma once

// One running Quillory per user. The running instance listens on a local socket that only its user
// may use; a later launch that finds it asks it to show its main window, or to start a capture, and
// then ends. The launch believes only an answer from a process of its own user: anything else
// listening there is ignored and the launch starts normally. A connection that does not send its
// request within a moment is closed, so that idle ones cannot pile up.
//
// A request is one line: "show-main-window", or "capture " and the mode's command name ("area",
// "window", "screen"). The instance answers "done" to a request it carries out and "unknown-request"
// to any other line (one from a newer or a foreign program), which changes nothing.
//
// Launches that start together could each find nobody answering, each remove the other's fresh
// socket as stale and each listen. So the look-up, the removal of a stale socket and the start of
// listening happen under a lock file beside the socket, one launch at a time; the lock frees
// itself when its holder dies. GUI thread only.

#include "Tarnel/Capture/CaptureMode.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;

class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Claim
    {
        // This process is the running instance now.
        Claimed,
        // The running instance carried out the request.
        Handed,
        // An instance holds the socket but did not answer in time.
        Unanswered,
        // The running instance answered that it does not know the request.
        Refused,
    };

    // Whether the process at the other end of a connected local socket runs as this user.
    using PeerCheck = std::function<bool(qintptr socketDescriptor)>;
    static bool isSameUser(qintptr socketDescriptor);

    // The user's socket: in the runtime folder ($XDG_RUNTIME_DIR), else in "quillory-<uid>" of the
    // temporary folder, a folder of this user's alone (made with mode 0700, narrowed to it when
    // wider); empty when there is no such place, as when that folder belongs to someone else.
    static QString userSocketPath();
    static QString userSocketPath(const QString& runtimeFolder, const QString& temporaryFolder);

    // An empty path runs without a socket.
    explicit SingleInstance(QString socketPath = userSocketPath(), PeerCheck isTrusted = isSameUser,
                            std::chrono::milliseconds requestTimeout = std::chrono::seconds(2));

    // Hands over to the running instance, asking it to start `capture` or else to show its main
    // window, or becomes it. When the socket cannot be made at all, this process runs without one
    // rather than not at all.
    Claim claim(std::optional<CaptureMode> capture = std::nullopt);

    // Stops answering and frees the socket, so that a new instance started now becomes the running
    // one; listenAgain() takes the socket back when that instance could not be started.
    void stopListening();
    void listenAgain();

Q_SIGNALS:
    // A later launch asked for the main window.
    void showMainWindowRequested();
    // A later launch asked for a capture; emitted once the launch has its answer.
    void captureRequested(CaptureMode mode);

private:
    std::unique_ptr<QLockFile> lockSocket() const;
    Claim askRunningInstance(const QByteArray& request) const;
    void listen();
    void answer(class QLocalSocket* connection);
    void carryOut(class QLocalSocket* connection, const QByteArray& request);

    QString m_socketPath;
    PeerCheck m_isTrusted;
    std::chrono::milliseconds m_requestTimeout;
    QLocalServer m_server;
};
