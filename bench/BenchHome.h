#pragma once

// A temporary home folder with the XDG folders inside it, removed with the object: for a program a
// benchmark starts, or for the benchmark's own process.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <utility>

class BenchHome
{
public:
    BenchHome()
    {
        for (const auto& [name, folder] : variables())
            QDir().mkpath(QString::fromUtf8(folder));
        QFile::setPermissions(QString::fromUtf8(root()) + QStringLiteral("/.runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // "NAME=value" for each variable, for a program to start.
    QList<QByteArray> environment() const
    {
        QList<QByteArray> environment;
        for (const auto& [name, folder] : variables())
            environment << name + '=' + folder;
        return environment;
    }

    // Makes this process, and the programs it starts from now on, live in it.
    void use() const
    {
        for (const auto& [name, folder] : variables())
            qputenv(name.constData(), folder);
        qunsetenv("XDG_PICTURES_DIR");
    }

private:
    QByteArray root() const { return QFile::encodeName(m_folder.path()); }

    QList<std::pair<QByteArray, QByteArray>> variables() const
    {
        const QByteArray home = root();
        return {{"HOME", home},
                {"XDG_CONFIG_HOME", home + "/.config"},
                {"XDG_DATA_HOME", home + "/.local/share"},
                {"XDG_CACHE_HOME", home + "/.cache"},
                {"XDG_STATE_HOME", home + "/.local/state"},
                {"XDG_RUNTIME_DIR", home + "/.runtime"}};
    }

    QTemporaryDir m_folder;
};
