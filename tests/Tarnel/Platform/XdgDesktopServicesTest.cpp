/*
 * Runs XdgDesktopServices on a private bus, with fakes in place of the desktop: a bus object that
 * records the call it gets, and a shell script that writes down the links it is started with.
 * Outcomes come back through a callback into Reported, and the tests wait there, with the event
 * loop running, before they look at what the fakes saw. Where no service is registered on the bus,
 * the script shows that the fallback was taken. Programs run on their own, so the fixture waits
 * for them to end before its members go.
 */
#include "Tarnel/Platform/XdgDesktopServices.h"

#include "Support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// A service on the bus (the file manager, the portal) that answers and remembers the one call it gets.
class FakeService final : public QDBusVirtualObject
{
public:
    // An empty reply is enough to count as success for the caller. Returning true tells Qt that
    // the message was dealt with; with false Qt would answer it with an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        call = message;
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

    // Empty until a call arrives; a second call would replace the first.
    std::optional<QDBusMessage> call;
};

} // namespace

// Stands in for xdg-open, which would open a real file manager: a script that notes each link it
// gets as a line and exits with the code it was given.
class FakeOpener
{
public:
    explicit FakeOpener(int exitCode = 0)
    {
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        // For exit code 3 the last line reads "exit 3". The script appends, so several starts
        // leave several lines, and it notes just its first argument. The %s is for printf: arg()
        // replaces only numbered markers.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                         .arg(m_folder.filePath(QStringLiteral("links")))
                         .arg(exitCode)
                         .toUtf8());
        // A file made by QFile has no execute permission, and without it the script could not be
        // started.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    QString program() const { return m_folder.filePath(QStringLiteral("opener")); }

    // Gives an empty list while the script has not run, because the file of links doesn't exist
    // yet. The last line ends with a newline too, so split() leaves an empty piece at the end,
    // which is skipped.
    QList<QUrl> opened() const
    {
        QFile links(m_folder.filePath(QStringLiteral("links")));
        QList<QUrl> urls;
        if (links.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : links.readAll().split('\n')) {
                if (!line.isEmpty())
                    urls << QUrl::fromEncoded(line);
            }
        }
        return urls;
    }

private:
    QTemporaryDir m_folder;
};

// What the services reported, once they have.
struct Reported
{
    // Without a value nothing has been reported yet, which keeps "not yet" apart from "failed".
    std::optional<bool> opened;
    // The callback keeps a pointer to this object, so the object must stay in place and alive
    // until the outcome has come.
    DesktopServices::Outcome outcome()
    {
        return [this](bool value) { opened = value; };
    }
    bool arrived() const
    {
        // qWaitFor runs the event loop, which bus replies and notices of ended programs need to
        // get through.
        return QTest::qWaitFor([this] { return opened.has_value(); }, 10000);
    }
};

// How many programs this process started are still running or unreaped (the test's bus is one).
qsizetype childProcesses()
{
    // The main thread's id equals the process id, so this file lists the children that the main
    // thread started. The ids are separated by spaces: "12 34 " is simplified to "12 34", whose
    // one space makes two children. If the file can't be opened the count is 0, and TearDown then
    // doesn't wait.
    QFile children(QStringLiteral("/proc/self/task/%1/children").arg(::getpid()));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pids = children.readAll().simplified();
    return pids.isEmpty() ? 0 : pids.count(' ') + 1;
}

class XdgDesktopServicesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The openers' process objects delete themselves once their program has ended: let them,
        // so that the leak check at exit finds none of them.
        EXPECT_TRUE(QTest::qWaitFor([] { return childProcesses() <= 1; }, 10000));
        // deleteLater() merely posts an event; sending those events by hand deletes the objects
        // now, without waiting for another event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PrivateBus bus;
    FakeOpener folders;
};

TEST_F(XdgDesktopServicesTest, TheFileManagerIsAskedToShowEveryFile)
{
    // The fake has a connection of its own, so the request really travels over the bus. Service
    // and object are registered before the request, or the fallback would be taken.
    QDBusConnection fileManagerBus = bus.connect(QStringLiteral("file manager"));
    ASSERT_TRUE(fileManagerBus.isConnected());
    FakeService fileManager;
    ASSERT_TRUE(fileManagerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(
        fileManagerBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));
    XdgDesktopServices services(bus.connect(QStringLiteral("application")), folders.program());
    Reported reported;

    services.revealFiles({QStringLiteral("/home/me/Pictures/Quillory/A 1.png"), QStringLiteral("/tmp/b.png")},
                         reported.outcome());

    ASSERT_TRUE(reported.arrived());
    EXPECT_EQ(reported.opened, true);
    ASSERT_TRUE(fileManager.call.has_value());
    EXPECT_EQ(fileManager.call->interface(), "org.freedesktop.FileManager1");
    EXPECT_EQ(fileManager.call->member(), "ShowItems");
    const QList<QVariant> arguments = fileManager.call->arguments();
    ASSERT_EQ(arguments.size(), 2);
    // Paths must arrive as encoded file URLs: the space in "A 1.png" becomes %20.
    EXPECT_EQ(arguments[0].toStringList(),
              (QStringList{QStringLiteral("file:///home/me/Pictures/Quillory/A%201.png"),
                           QStringLiteral("file:///tmp/b.png")}));
    // Once the file manager has answered, the folder must not be opened as well.
    EXPECT_TRUE(folders.opened().isEmpty());
}

TEST_F(XdgDesktopServicesTest, WithoutAFileManagerTheFirstFilesFolderOpens)
{
    XdgDesktopServices services(bus.connect(QStringLiteral("application")), folders.program());
    Reported reported;

    // No file manager is registered on this bus. The files lie in two folders, and just the first
    // one's is opened.
    services.revealFiles({QStringLiteral("/home/me/Pictures/Quillory/a.png"), QStringLiteral("/tmp/b.png")},
                         reported.outcome());

    ASSERT_TRUE(reported.arrived());
    EXPECT_EQ(reported.opened, true);
    EXPECT_EQ(folders.opened(),
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/Pictures/Quillory"))});
}

TEST_F(XdgDesktopServicesTest, WithoutABusTheFolderOpensAtOnce)
{
    // Connecting to a socket that doesn't exist gives a connection object that isn't connected, as
    // in a session without a bus.
    XdgDesktopServices services(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                              QStringLiteral("application")),
                                folders.program());
    Reported reported;

    services.revealFiles({QStringLiteral("/tmp/a.png")}, reported.outcome());

    ASSERT_TRUE(reported.arrived());
    EXPECT_EQ(folders.opened(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp"))});
}

// The opener starts fine and fails afterwards (no program for the link), or cannot start at all.
TEST_F(XdgDesktopServicesTest, ALinkCountsAsOpenedOnlyWhenTheOpenerSucceeded)
{
    const FakeOpener failing(3);
    const struct
    {
        const char* name;
        QString opener;
        bool opened;
    } cases[] = {
        {"succeeding", folders.program(), true},
        {"failing", failing.program(), false},
        {"missing", QStringLiteral("/nonexistent/xdg-open"), false},
    };
    const QUrl mail(QStringLiteral("mailto:help@example.com?subject=Hi%20there"));
    // Each round has its own Reported, so an outcome of the round before can't satisfy the wait.
    for (const auto& [name, opener, opened] : cases) {
        SCOPED_TRACE(name);
        XdgDesktopServices services(bus.connect(QStringLiteral("application")), opener);
        Reported reported;

        services.openUrl(mail, reported.outcome());

        ASSERT_TRUE(reported.arrived());
        EXPECT_EQ(reported.opened, opened);
    }
    // The failing opener has noted the link too, so its false outcome comes from the exit code and
    // not from a failed start. The address keeps its %20 on the way.
    EXPECT_EQ(folders.opened(), QList<QUrl>{mail});
    EXPECT_EQ(failing.opened(), QList<QUrl>{mail});
}

// xdg-email starts fine and fails afterwards when it finds no mail program ("no method
// available"), or it is not installed.
TEST_F(XdgDesktopServicesTest, AMailCountsAsStartedOnlyWhenTheMailerSucceeded)
{
    const FakeOpener failing(3);
    const struct
    {
        const char* name;
        QString mailer;
        bool sent;
    } cases[] = {
        {"succeeding", folders.program(), true},
        {"failing", failing.program(), false},
        {"missing", QStringLiteral("/nonexistent/xdg-email"), false},
    };
    for (const auto& [name, mailer, sent] : cases) {
        SCOPED_TRACE(name);
        XdgDesktopServices services(bus.connect(QStringLiteral("application")), folders.program(), mailer);
        Reported reported;

        // A mailer that will fail still counts as available, since its exit code is known only
        // after it has run; a missing one doesn't. Sending with the missing one must still report
        // an outcome, or the wait below would run out.
        EXPECT_EQ(services.canSendEmail(), QString(name) != "missing");
        services.sendByEmail({QStringLiteral("/tmp/a.png")}, reported.outcome());

        ASSERT_TRUE(reported.arrived());
        EXPECT_EQ(reported.opened, sent);
    }
}

TEST_F(XdgDesktopServicesTest, OpenWithAsksThePortalToLetTheUserChooseTheProgram)
{
    QDBusConnection portalBus = bus.connect(QStringLiteral("file manager"));
    ASSERT_TRUE(portalBus.isConnected());
    FakeService portal;
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    XdgDesktopServices services(bus.connect(QStringLiteral("application")), folders.program());

    // The portal's OpenFile takes an open file descriptor, so the file has to exist. There is no
    // outcome to wait for here, so the test waits for the call itself.
    services.openWith(QStringLiteral(QUILLORY_TEST_FIXTURES "/golden/compositor-phone.png"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.call.has_value(); }, 10000));
    EXPECT_EQ(portal.call->interface(), "org.freedesktop.portal.OpenURI");
    EXPECT_EQ(portal.call->member(), "OpenFile");
    ASSERT_EQ(portal.call->arguments().size(), 3);
    // The options are the third argument, after the parent window and the file descriptor. They
    // arrive as raw bus data, which qdbus_cast turns into a map.
    const QVariantMap options = qdbus_cast<QVariantMap>(portal.call->arguments()[2]);
    EXPECT_EQ(options.value(QStringLiteral("ask")), QVariant(true));
    // That something does not happen can't be waited for, so a wrongly started opener gets 100 ms
    // to write its line.
    QTest::qWait(100);
    EXPECT_TRUE(folders.opened().isEmpty());
}

TEST_F(XdgDesktopServicesTest, OpenWithWithoutAPortalOpensTheFileWithItsDefaultProgram)
{
    XdgDesktopServices services(bus.connect(QStringLiteral("application")), folders.program());
    const QString path = QStringLiteral(QUILLORY_TEST_FIXTURES "/golden/compositor-phone.png");

    services.openWith(path);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders.opened().isEmpty(); }, 10000));
    EXPECT_EQ(folders.opened(), QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST(XdgEmailTest, EachFileIsAttachedAsItsOwnArgument)
{
    // The arguments go to the program as a list and not through a shell, so the space, "$(x)" and
    // the semicolon stay as they are, without quotes or escapes.
    EXPECT_EQ(XdgDesktopServices::emailArguments(
                  {QStringLiteral("/tmp/a b.png"), QStringLiteral("/tmp/$(x);.png")}),
              (QStringList{"--attach", "/tmp/a b.png", "--attach", "/tmp/$(x);.png"}));
}
