#include "Tarnel/Platform/XdgDesktopServices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A session bus of the test's own, so that no file manager of the machine answers.
class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // A new connection to the bus under that name.
    QDBusConnection connect(const QString& name) const
    {
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
};

// A service on the bus (the file manager, the portal) that answers and remembers the one call it gets.
class FakeService final : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        call = message;
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

    std::optional<QDBusMessage> call;
};

} // namespace

// Stands in for the desktop's handler of file links, which would open a real file manager.
class FolderOpenings : public QObject
{
    Q_OBJECT

public:
    FolderOpenings() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FolderOpenings() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class XdgDesktopServicesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("file manager"));
        QDBusConnection::disconnectFromBus(QStringLiteral("application"));
    }

    PrivateBus bus;
    FolderOpenings folders;
};

TEST_F(XdgDesktopServicesTest, TheFileManagerIsAskedToShowEveryFile)
{
    QDBusConnection fileManagerBus = bus.connect(QStringLiteral("file manager"));
    ASSERT_TRUE(fileManagerBus.isConnected());
    FakeService fileManager;
    ASSERT_TRUE(fileManagerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(
        fileManagerBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));
    XdgDesktopServices services(bus.connect(QStringLiteral("application")));

    services.revealFiles(
        {QStringLiteral("/home/me/Pictures/Quillory/A 1.png"), QStringLiteral("/tmp/b.png")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager.call.has_value(); }, 10000));
    EXPECT_EQ(fileManager.call->interface(), "org.freedesktop.FileManager1");
    EXPECT_EQ(fileManager.call->member(), "ShowItems");
    const QList<QVariant> arguments = fileManager.call->arguments();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0].toStringList(),
              (QStringList{QStringLiteral("file:///home/me/Pictures/Quillory/A%201.png"),
                           QStringLiteral("file:///tmp/b.png")}));
}

TEST_F(XdgDesktopServicesTest, WithoutAFileManagerTheFirstFilesFolderOpens)
{
    XdgDesktopServices services(bus.connect(QStringLiteral("application")));

    services.revealFiles({QStringLiteral("/home/me/Pictures/Quillory/a.png"), QStringLiteral("/tmp/b.png")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders.opened.isEmpty(); }, 10000));
    EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/Pictures/Quillory"))});
}

TEST_F(XdgDesktopServicesTest, WithoutABusTheFolderOpensAtOnce)
{
    XdgDesktopServices services(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                              QStringLiteral("application")));

    services.revealFiles({QStringLiteral("/tmp/a.png")});

    EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp"))});
}

TEST_F(XdgDesktopServicesTest, OpenWithAsksThePortalToLetTheUserChooseTheProgram)
{
    QDBusConnection portalBus = bus.connect(QStringLiteral("file manager"));
    ASSERT_TRUE(portalBus.isConnected());
    FakeService portal;
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    XdgDesktopServices services(bus.connect(QStringLiteral("application")));

    services.openWith(QStringLiteral(QUILLORY_TEST_FIXTURES "/golden/compositor-phone.png"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.call.has_value(); }, 10000));
    EXPECT_EQ(portal.call->interface(), "org.freedesktop.portal.OpenURI");
    EXPECT_EQ(portal.call->member(), "OpenFile");
    ASSERT_EQ(portal.call->arguments().size(), 3);
    const QVariantMap options = qdbus_cast<QVariantMap>(portal.call->arguments()[2]);
    EXPECT_EQ(options.value(QStringLiteral("ask")), QVariant(true));
    QTest::qWait(100);
    EXPECT_TRUE(folders.opened.isEmpty());
}

TEST_F(XdgDesktopServicesTest, OpenWithWithoutAPortalOpensTheFileWithItsDefaultProgram)
{
    XdgDesktopServices services(bus.connect(QStringLiteral("application")));
    const QString path = QStringLiteral(QUILLORY_TEST_FIXTURES "/golden/compositor-phone.png");

    services.openWith(path);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders.opened.isEmpty(); }, 10000));
    EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
}

TEST(XdgEmailTest, EachFileIsAttachedAsItsOwnArgument)
{
    EXPECT_EQ(XdgDesktopServices::emailArguments(
                  {QStringLiteral("/tmp/a b.png"), QStringLiteral("/tmp/$(x);.png")}),
              (QStringList{"--attach", "/tmp/a b.png", "--attach", "/tmp/$(x);.png"}));
}

#include "XdgDesktopServicesTest.moc"
