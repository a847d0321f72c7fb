#pragma once

// One running Quillory per user. The running instance listens on a local socket that only its user
// may use; a later launch that finds it asks it to show its main window and then ends.
//
// Launches that start together could each find nobody answering, each remove the other's fresh
// socket as stale and each listen. So the look-up, the removal of a stale socket and the start of
// listening happen under a lock file beside the socket, one launch at a time; the lock frees
// itself when its holder dies. GUI thread only.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

class QLockFile;

class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Claim
    {
        // This process is the running instance now.
        Claimed,
        // The running instance answered the request to show its main window.
        Handed,
        // An instance holds the socket but did not answer in time.
        Unanswered,
    };

    // The user's socket: in $XDG_RUNTIME_DIR, else in the temporary folder with the user id in its
    // name.
    static QString userSocketPath();

    explicit SingleInstance(QString socketPath = userSocketPath());

    // Hands over to the running instance, or becomes it. When the socket cannot be made at all, this
    // process runs without one rather than not at all.
    Claim claim();

    // Stops answering and frees the socket, so that a new instance started now becomes the running
    // one; listenAgain() takes the socket back when that instance could not be started.
    void stopListening();
    void listenAgain();

Q_SIGNALS:
    // A later launch asked for the main window.
    void showMainWindowRequested();

private:
    std::unique_ptr<QLockFile> lockSocket() const;
    Claim askRunningInstance() const;
    void listen();
    void answer(class QLocalSocket* connection);

    QString m_socketPath;
    QLocalServer m_server;
};
