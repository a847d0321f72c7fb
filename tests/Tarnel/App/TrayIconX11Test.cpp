// The tray icon on the test display: absent while no system tray runs, docked into one (trayer)
// once it starts.
#include "Support/X11TestClient.h"
#include "Tarnel/App/TrayIcon.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Qt's own window for the icon, which a tray takes in as its child.
QWidget* iconWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (QLatin1String(window->metaObject()->className()) == QLatin1String("QSystemTrayIconSys"))
            return window;
    }
    return nullptr;
}

bool isDocked()
{
    const QWidget* window = iconWindow();
    if (!window)
        return false;
    return X11TestClient().isReparented(quint32(window->winId()));
}

class Trayer
{
public:
    Trayer() { m_process.start(QStringLiteral("trayer"), QStringList()); }
    ~Trayer()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    Trayer(const Trayer&) = delete;
    Trayer& operator=(const Trayer&) = delete;

private:
    QProcess m_process;
};

} // namespace

TEST(TrayIcon, WaitsWithoutATrayAndDocksWhenOneStarts)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    TrayIcon tray;
    QTest::qWait(200);
    EXPECT_FALSE(isDocked());

    Trayer trayer;

    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(isDocked, 10000));
    EXPECT_TRUE(tray.icon().isVisible());
}
