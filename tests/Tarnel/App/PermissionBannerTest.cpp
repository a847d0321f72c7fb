/*
 * Shows the permission banner at the top of a window and checks its buttons, its detail text and
 * its painted pixels, before and after the permission was requested. Each test starts from cleared
 * settings with the access refused. A click on Continue, or the stored setting that such a request
 * leaves, brings the banner into its later form. The fakes record requests and relaunches, so the
 * tests can tell which of them a button caused.
 */
#include "Tarnel/App/PermissionBanner.h"

#include "Support/ApplicationSettings.h"
#include "Support/CapturedMessages.h"
#include "Support/FakeAppLauncher.h"
#include "Support/FakeGlobalHotkeys.h"
#include "Support/FakeScreenCaptureAccess.h"
#include "Support/RenderedImages.h"
#include "Tarnel/App/BannerButtonStyle.h"
#include "Tarnel/App/ScreenPermission.h"
#include "Tarnel/Shared/ElidedTextLabel.h"
#include "Tarnel/Shared/HotkeyManager.h"

#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The banner at the top of a window, as the main window shows it.
class ShownBanner
{
public:
    explicit ShownBanner(ScreenPermission& permission, int width = 900, bool desktopAsks = true)
        : banner(new PermissionBanner(permission, desktopAsks))
    {
        auto* column = new QVBoxLayout(&m_window);
        column->setContentsMargins(0, 0, 0, 0);
        // The layout hands the banner to the window as its child, so the window deletes it and the
        // public pointer is only borrowed.
        column->addWidget(banner);
        // The stretch takes the rest of the 300 pixels, so the banner keeps its own height and its
        // last row is the bottom line that the paint test probes.
        column->addStretch(1);
        m_window.resize(width, 300);
        m_window.show();
    }

    PermissionBanner* banner;

    QStringList buttonTexts() const
    {
        QStringList texts;
        for (const BannerButtonStyle* button : buttons())
            texts << button->text();
        return texts;
    }
    // Looks among the buttons offered now only, and gives null when none of them has that text.
    BannerButtonStyle* button(const QString& text) const
    {
        for (BannerButtonStyle* button : buttons()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // The detail is the banner's second elided label, so the index depends on the order in which
    // the banner creates them.
    QString detail() const { return banner->findChildren<ElidedTextLabel*>().at(1)->text(); }

private:
    // The buttons offered now, from left to right.
    std::vector<BannerButtonStyle*> buttons() const
    {
        std::vector<BannerButtonStyle*> shown;
        for (BannerButtonStyle* button : banner->findChildren<BannerButtonStyle*>()) {
            if (button->isVisibleTo(banner))
                shown.push_back(button);
        }
        // findChildren follows the widget tree, so the buttons are sorted by x to read as the user
        // sees them.
        std::sort(shown.begin(), shown.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        return shown;
    }

    QWidget m_window;
};

void click(QWidget& widget)
{
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, widget.rect().center());
}

// Colour over the banner's yellow.
QColor overBackground(double blackOpacity)
{
    const QColor yellow = PermissionBanner::background;
    // Black over a colour leaves each channel the share that the black lets through: at an opacity
    // of 0.12 a value of 200 becomes 200 * 0.88 = 176, at 0.8 it becomes 40.
    const auto channel = [&](int value) { return qRound(value * (1 - blackOpacity)); };
    return QColor(channel(yellow.red()), channel(yellow.green()), channel(yellow.blue()));
}

// The detail while nothing was requested yet; the text below replaces it after a request.
const QString before =
    QStringLiteral("Your desktop asks once. Quillory only captures when you ask, and nothing is uploaded.");
const QString after = QStringLiteral("If you refused, choose Ask Again, then Allow when your desktop asks.");

class PermissionBannerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useApplicationSettings(); }
    void SetUp() override
    {
        QSettings().clear();
        // Refused from the start, so that there is a permission to ask for.
        access.granted = false;
    }

    // Made by each test instead of kept as a member, so that a test can write settings first, or
    // make a second one as a restarted application would.
    std::unique_ptr<ScreenPermission> makePermission()
    {
        return std::make_unique<ScreenPermission>(access, launcher, hotkeys);
    }

    FakeScreenCaptureAccess access;
    FakeAppLauncher launcher;
    HotkeyManager hotkeys{std::make_unique<FakeGlobalHotkeys>()};
};

} // namespace

TEST_F(PermissionBannerTest, ContinueRequestsAndThenAskAgainAndRelaunchAreOfferedAlsoAfterARestart)
{
    const auto permission = makePermission();
    const ShownBanner shown(*permission);
    ASSERT_EQ(shown.buttonTexts(), QStringList{"Continue"});
    EXPECT_EQ(shown.detail(), before);

    click(*shown.button(QStringLiteral("Continue")));

    EXPECT_TRUE(permission->requested());
    EXPECT_EQ(shown.buttonTexts(), (QStringList{"Ask Again", "Relaunch"}));
    EXPECT_EQ(shown.detail(), after);
    EXPECT_EQ(shown.button(QStringLiteral("Relaunch"))->toolTip(),
              QStringLiteral("Your desktop may apply a new permission only after Quillory restarts"));
    rereadSettingsAsAfterRestart();
    const auto restarted = makePermission();
    const ShownBanner afterRestart(*restarted);
    // The second permission can know of the request only from the settings, so the same buttons
    // show that it was stored.
    EXPECT_EQ(afterRestart.buttonTexts(), (QStringList{"Ask Again", "Relaunch"}));
    EXPECT_EQ(afterRestart.detail(), after);
}

TEST_F(PermissionBannerTest, SaysTheDesktopAsksOnlyWhereItDoes)
{
    const auto permission = makePermission();
    for (const bool asks : {true, false}) {
        const ShownBanner shown(*permission, 900, asks);
        EXPECT_EQ(shown.detail(),
                  asks ? before
                       : QStringLiteral("Quillory only captures when you ask, and nothing is uploaded."));
    }
}

TEST_F(PermissionBannerTest, ButtonsAskTheSystemAndRelaunch)
{
    // The stored sign of an earlier request, which lets the banner begin with Ask Again and
    // Relaunch without a click on Continue.
    QSettings().setValue(QStringLiteral("screenRecordingRequested"), true);
    const auto permission = makePermission();
    const ShownBanner shown(*permission);
    launcher.succeeds = false;
    const CapturedMessages messages;

    click(*shown.button(QStringLiteral("Ask Again")));
    EXPECT_EQ(access.askedAgain, 1);
    // Ask Again takes its own way to the system and must not count as a first request.
    EXPECT_EQ(access.requests, 0);
    click(*shown.button(QStringLiteral("Relaunch")));
    // The attempt is recorded although the launcher reports failure.
    EXPECT_EQ(launcher.launches.size(), 1u);
}

// A desktop that asks applies its answer at once: a relaunch would change nothing.
TEST_F(PermissionBannerTest, ADesktopThatAsksIsOfferedNoRelaunch)
{
    access.asks = true;
    QSettings().setValue(QStringLiteral("screenRecordingRequested"), true);
    const auto permission = makePermission();
    const ShownBanner shown(*permission);

    EXPECT_EQ(shown.buttonTexts(), QStringList{"Ask Again"});
    EXPECT_EQ(shown.detail(), after);
}

TEST_F(PermissionBannerTest, PaintsItsYellowItsBottomLineAndItsButtons)
{
    QSettings().setValue(QStringLiteral("screenRecordingRequested"), true);
    const auto permission = makePermission();
    const ShownBanner shown(*permission);
    // These rectangles serve as positions in the grabbed image below, so they have to be in the
    // banner's coordinates, with one image pixel for each unit.
    const QRect settings = shown.button(QStringLiteral("Ask Again"))->geometry();
    const QRect relaunch = shown.button(QStringLiteral("Relaunch"))->geometry();

    const QImage image = shown.banner->grab().toImage();

    const QPoint bottom(image.width() / 2, image.height() - 1);
    // The bottom line is one pixel high: the row above it is still plain yellow. A button is
    // probed three pixels inside its left edge at half height, clear of its text, and at a corner,
    // where its rounding leaves the yellow uncovered.
    RenderedImages::expectProbes(
        image, {{QPoint(2, 2), PermissionBanner::background},
                {QPoint(image.width() - 2, image.height() - 2), PermissionBanner::background},
                {bottom, overBackground(0.12)},
                {QPoint(settings.left() + 3, settings.center().y()), overBackground(0.08)},
                {settings.topLeft(), PermissionBanner::background},
                {QPoint(relaunch.left() + 3, relaunch.center().y()), overBackground(0.8)},
                {relaunch.bottomRight(), PermissionBanner::background}});
    // QRect::right() is the last pixel inside. With a right edge at 699 and the next button
    // starting at 712, both sides give 711, which leaves the 12 pixels from 700 to 711 free.
    EXPECT_EQ(settings.right() + 12, relaunch.left() - 1);
    // In a banner 900 pixels wide the last pixel is 899, so the button ends at 883 and 16 pixels
    // remain as margin.
    EXPECT_EQ(relaunch.right(), image.width() - 1 - 16);
    RenderedImages::keepIfFailed(image, QStringLiteral("PermissionBanner"));
}
