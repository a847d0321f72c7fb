#pragma once

// Drives the real X server's keyboard with xdotool, as a user at the keyboard would.

#include <QProcess>
#include <QStringList>

// Runs xdotool with these arguments ("key", "ctrl+shift+2", …) and waits until it is done.
inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Turns a lock key (Num_Lock, Caps_Lock) on for its lifetime.
class LockKeyOn
{
public:
    explicit LockKeyOn(QString key) : m_key(std::move(key)) { xdotool({QStringLiteral("key"), m_key}); }
    ~LockKeyOn() { xdotool({QStringLiteral("key"), m_key}); }
    LockKeyOn(const LockKeyOn&) = delete;
    LockKeyOn& operator=(const LockKeyOn&) = delete;

private:
    QString m_key;
};
