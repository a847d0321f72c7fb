#include "Tarnel/Platform/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int side = 64;

QImage picture(const QIcon& icon)
{
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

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
    QIcon::setThemeName(QStringLiteral("hicolor"));
    EXPECT_EQ(picture(AppIcon::application()).pixelColor(side / 2, side / 2).rgb(), QColor(Qt::red).rgb());
}

TEST_F(AppIconTest, TheTraysOutlineIsPaintedInThePalettesTextColour)
{
    const QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    const QImage outline = picture(AppIcon::symbolic());
    const QRgb text = QGuiApplication::palette().color(QPalette::WindowText).rgb();

    int opaque = 0;
    for (int y = 0; y < outline.height(); ++y) {
        for (int x = 0; x < outline.width(); ++x) {
            const QColor pixel = outline.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(pixel.rgb(), text) << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, side * side / 10);
}
