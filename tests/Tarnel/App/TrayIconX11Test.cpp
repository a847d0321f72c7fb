// The tray icon on the test display: absent while no system tray runs, docked into one (trayer)
// once it starts, and opening its menu at the icon when clicked.
#include "Support/X11TestClient.h"
#include "Support/Xdotool.h"
#include "Tarnel/App/TrayIcon.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdlib>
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
    EXPECT_TRUE(iconWindow()->isVisible());

    // trayer places and sizes the icon after taking it in: the click waits until the server and Qt
    // agree on where it is, twice in a row.
    X11TestClient client;
    QRect icon;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect placed = client.geometry(quint32(iconWindow()->winId()));
            const bool settled =
                placed.isValid() && placed == icon &&
                placed == QRect(iconWindow()->mapToGlobal(QPoint(0, 0)), iconWindow()->size());
            icon = placed;
            return settled;
        },
        10000));
    // trayer sits at the screen's bottom edge: the menu opens right above the icon.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(icon.center().x()),
                         QString::number(icon.center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.menu().isVisible(); }, 10000));
    const QRect menu = tray.menu().geometry();
    EXPECT_EQ(menu.bottom(), icon.top() - 1);
    EXPECT_LE(std::abs(menu.left() - icon.left()), menu.width());
    tray.menu().hide();
}
