#include "Tarnel/Platform/SymbolIcon.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage rendered(const QIcon& icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(SymbolIcon, KnownSymbolsComeFromTheThemeAndOthersAreNull)
{
    for (const char* symbol : {"camera.viewfinder", "checkmark.circle.fill", "doc.on.doc",
                               "exclamationmark.triangle.fill", "pencil.and.outline", "photo.on.rectangle"})
        EXPECT_FALSE(SymbolIcon::icon(QLatin1String(symbol)).isNull()) << symbol;
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol"), Qt::red).isNull());
}

TEST(SymbolIcon, TintPaintsTheShapeInTheColourAtEverySize)
{
    const QColor tint(10, 200, 30);
    for (const int side : {16, 22, 40}) {
        SCOPED_TRACE(side);
        const QImage plain = rendered(SymbolIcon::icon(QStringLiteral("camera.viewfinder")), side);
        const QImage tinted = rendered(SymbolIcon::icon(QStringLiteral("camera.viewfinder"), tint), side);

        ASSERT_EQ(tinted.size(), plain.size());
        int covered = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb before = plain.pixel(x, y);
                const QRgb after = tinted.pixel(x, y);
                ASSERT_EQ(qAlpha(after), qAlpha(before)) << x << "," << y;
                if (qAlpha(after) == 255) {
                    ++covered;
                    ASSERT_EQ(after, tint.rgba()) << x << "," << y;
                }
            }
        }
        EXPECT_GT(covered, 0);
    }
}
