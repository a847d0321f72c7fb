/*
 * Runs SessionBus against a shell script named dbus-launch and reads the outcome from two places:
 * the bus address in the environment and the file where the script notes its arguments. The
 * fixture first saves and then rewrites the environment, each test writes the script with the exit
 * status it needs, and locateAhead is followed by connectAhead before anything is checked.
 * Environment variables belong to the whole process, so TearDown has to restore them for later
 * tests.
 */
#include "Tarnel/Platform/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace {

const QByteArray launchedAddress = "unix:path=/nonexistent/quillory-test-bus";

// A session whose bus is found through a stand-in `dbus-launch`, which notes how it was asked and
// answers as the real one does with --binary-syntax (or fails, when told to). The environment is
// put back afterwards.
class SessionBusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here returns before anything is saved. TearDown still runs, finds the map empty
        // and so leaves the environment alone.
        if (!QFile::exists(QStringLiteral("/var/lib/dbus/machine-id")) &&
            !QFile::exists(QStringLiteral("/etc/machine-id")))
            GTEST_SKIP() << "this machine has no id for a display's bus";
        // An unset variable is kept as nullopt, apart from one that is set but empty, so that
        // TearDown can unset it again.
        for (const char* name : {"PATH", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "DISPLAY"})
            saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        QDir(folder.path()).mkdir(QStringLiteral("runtime"));
        // The folder goes in front so that its dbus-launch is found before an installed one.
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        qputenv("DISPLAY", ":98");
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    void writeLauncher(int status)
    {
        QFile launcher(folder.filePath(QStringLiteral("dbus-launch")));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        // The doubled backslashes reach the shell's printf as octal escapes. After the address
        // come a zero byte, a four-byte 1 and an eight-byte 2, both little-endian.
        launcher.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(askedFile()) + "'\nprintf '" +
                       launchedAddress + "\\0\\1\\0\\0\\0\\2\\0\\0\\0\\0\\0\\0\\0'\nexit " +
                       QByteArray::number(status) + "\n");
        launcher.close();
        launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner);
    }

    QString runtime() const { return folder.filePath(QStringLiteral("runtime")); }
    QString askedFile() const { return folder.filePath(QStringLiteral("asked")); }

    QByteArray asked() const
    {
        // No file means that the script never ran, and reads as empty. Trimming removes the
        // newline that echo adds.
        QFile file(askedFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

    QTemporaryDir folder;
    std::map<std::string, std::optional<QByteArray>> saved;
};

} // namespace

TEST_F(SessionBusTest, ADisplayWithoutANamedBusTakesTheAddressTheLauncherGives)
{
    writeLauncher(0);
    SessionBus::locateAhead();
    SessionBus::connectAhead();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), launchedAddress);
    // What follows the equals sign depends on the machine, so just the two ends are compared.
    EXPECT_TRUE(asked().startsWith("--autolaunch=")) << asked().toStdString();
    EXPECT_TRUE(asked().endsWith(" --binary-syntax --close-stderr")) << asked().toStdString();
}

TEST_F(SessionBusTest, ALauncherThatFailsLeavesTheAddressToTheBusLibrary)
{
    // The script still prints a complete answer, so its exit status is the sole difference from
    // the successful case.
    writeLauncher(1);
    SessionBus::locateAhead();
    SessionBus::connectAhead();
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
    // Shows that the launcher was run, so the unset address comes from its failure and not from
    // skipping it.
    EXPECT_FALSE(asked().isEmpty());
}

TEST_F(SessionBusTest, ASessionThatNamesItsBusOrHasNoDisplayAsksNothing)
{
    // The launcher would succeed if run, so a wrong question would show in both checks. Each of
    // the first two blocks undoes its setting, leaving the next block one reason for silence.
    writeLauncher(0);
    const auto expectNothingAsked = [this](const QByteArray& address) {
        SessionBus::locateAhead();
        SessionBus::connectAhead();
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), address);
        EXPECT_TRUE(asked().isEmpty());
    };
    {
        SCOPED_TRACE("address");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/named-bus");
        expectNothingAsked("unix:path=/nonexistent/named-bus");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    {
        SCOPED_TRACE("runtime socket");
        // An ordinary file called bus is enough here; nothing listens on it.
        QFile bus(runtime() + QStringLiteral("/bus"));
        ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
        bus.close();
        expectNothingAsked(QByteArray());
        bus.remove();
    }
    {
        SCOPED_TRACE("no display");
        qunsetenv("DISPLAY");
        expectNothingAsked(QByteArray());
    }
}
