/*
 * Draws the application's icons into images and checks their pixels, so the tests cover what a
 * user would see. The icon theme's search path and name are settings of the whole process: a test
 * points them at an empty folder, to get the built-in icon, or at a small theme it writes itself,
 * and the fixture puts them back afterwards. The tray glyph is painted over several panel colours
 * and judged by how many pixels stand out.
 */
#include "Tarnel/Platform/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int side = 64;

// The ratio of 1.0 keeps the image at 64 x 64 pixels on a high-density screen too, so the pixel
// positions used below hold.
QImage picture(const QIcon& icon)
{
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Makes the missing folders first, and is true only when every byte was accepted.
bool write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// An icon theme whose only icon is the application's, a plain red square.
bool makeRedTheme(const QString& root)
{
    return write(root + QStringLiteral("/hicolor/index.theme"),
                 "[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                 "[scalable/apps]\nSize=64\nMinSize=8\nMaxSize=512\nType=Scalable\n") &&
           write(root + QStringLiteral("/hicolor/scalable/apps/org.quillory.Quillory.svg"),
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                 "<rect width=\"64\" height=\"64\" fill=\"#ff0000\"/></svg>");
}

class AppIconTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
    }

private:
    // Read while the fixture is built, before a test's body can change them.
    const QStringList m_searchPaths = QIcon::themeSearchPaths();
    const QString m_themeName = QIcon::themeName();
};

} // namespace

TEST_F(AppIconTest, TheThemesIconComesFirstAndTheBuiltInCopyStandsInForIt)
{
    const QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    const QImage builtIn = picture(AppIcon::application());
    // The tile's corner is transparent; the camera's body, left of its lens, is white.
    ASSERT_EQ(builtIn.size(), QSize(side, side));
    EXPECT_EQ(qAlpha(builtIn.pixel(0, 0)), 0);
    EXPECT_EQ(builtIn.pixelColor(22, 35).rgb(), QColor(Qt::white).rgb());

    const QTemporaryDir themes;
    ASSERT_TRUE(makeRedTheme(themes.path()));
    QIcon::setThemeSearchPaths({themes.path()});
    // Names the theme just written, so that the lookup doesn't depend on the desktop's current
    // theme.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    EXPECT_EQ(picture(AppIcon::application()).pixelColor(side / 2, side / 2).rgb(), QColor(Qt::red).rgb());
}

// Drawn as a panel shows it: over the panel's colour, at a tray's size.
TEST_F(AppIconTest, TheTraysGlyphStandsOutOnLightAndDarkPanels)
{
    const QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    constexpr int traySide = 22;
    // No single grey passes on all five: on the middle grey (128) it would have to be below 32 or
    // above 224, but the first is lost on black and the second on white. The glyph needs both
    // light and dark parts.
    for (const QColor panel : {QColor(Qt::black), QColor(0x31, 0x36, 0x3b), QColor(0x80, 0x80, 0x80),
                               QColor(0xef, 0xf0, 0xf1), QColor(Qt::white)}) {
        QImage shown(traySide, traySide, QImage::Format_RGB32);
        shown.fill(panel);
        QPainter painter(&shown);
        AppIcon::symbolic().paint(&painter, shown.rect());
        // Painting has to be finished before the image's pixels are read.
        painter.end();
        int standingOut = 0;
        for (int y = 0; y < traySide; ++y) {
            for (int x = 0; x < traySide; ++x)
                standingOut += std::abs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())) > 96;
        }
        // 22 * 22 / 8 is 60 in whole numbers, so at least 61 of the 484 pixels must differ clearly
        // from the panel.
        EXPECT_GT(standingOut, traySide * traySide / 8) << panel.name().toStdString();
    }
}
