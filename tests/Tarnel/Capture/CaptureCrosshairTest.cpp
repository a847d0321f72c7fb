/*
 * Paints crosshairs onto plain grey images and judges them pixel by pixel, so that stray paint
 * stands out against a known ground. The ground comes from greyImage, painted draws on its own
 * copy of it, and the tests then look at the arms, the readout and the area outside bounds().
 */
#include "Tarnel/Capture/CaptureCrosshair.h"

#include <QPainter>
#include <gtest/gtest.h>

#include "OverlayTesting.h"

using namespace OverlayTesting;

namespace {

const QColor grey(128, 128, 128);

// The size is in points: at ratio 2, 160 × 100 gives 320 × 200 pixels, while painting keeps the
// same coordinates.
QImage greyImage(const QSize& size, qreal devicePixelRatio = 1)
{
    QImage image(size * devicePixelRatio, QImage::Format_RGB32);
    image.fill(grey);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage painted(QImage image, const CaptureCrosshair& crosshair, const QPointF& centre)
{
    QPainter painter(&image);
    crosshair.paint(painter, centre);
    return image;
}

} // namespace

TEST(CaptureCrosshair, ArmsCrossUnderOneLayerOfShadowAndEndFlat)
{
    const QImage image =
        painted(greyImage(QSize(100, 100)), CaptureCrosshair({0, 0}, 16, 6), QPointF(50.5, 50.5));

    EXPECT_TRUE(pixelIs(image, QPoint(50, 50), Qt::white));
    // Where only the two black strokes cross: 55 % black laid once.
    EXPECT_TRUE(pixelIs(image, QPoint(51, 51), dimmed(grey, 0.55), 2));
    // From 50.5 an arm of 16 ends at 66.5, so pixel 65 is white and 67 untouched; upwards it ends
    // at 34.5, which leaves 33 grey.
    EXPECT_TRUE(pixelIs(image, QPoint(65, 50), Qt::white));
    EXPECT_TRUE(pixelIs(image, QPoint(67, 50), grey));
    EXPECT_TRUE(pixelIs(image, QPoint(50, 33), grey));
}

TEST(CaptureCrosshair, ReadoutStartsJustBelowTheRightArmWithAHalo)
{
    const QPointF centre(30.5, 30.5);
    const QImage image = painted(greyImage(QSize(120, 100)), CaptureCrosshair({88, 88}, 16, 6), centre);

    // The text is the only white right of the ring and below the horizontal arm.
    int left = image.width();
    // Starting past the last pixel makes an image without text fail the upper limits below.
    int top = image.height();
    for (int y = 34; y < image.height(); ++y)
        for (int x = 38; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) >= 250) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_GE(left, 38);
    EXPECT_LE(left, 41);
    EXPECT_GE(top, 33);
    EXPECT_LE(top, 37);
    // The ground is 128, so a value under 120 just above the text means that something dark was
    // laid there.
    int darkestAbove = 255;
    for (int x = left; x < left + 10; ++x)
        darkestAbove = std::min(darkestAbove, qGray(image.pixel(x, top - 2)));
    EXPECT_LT(darkestAbove, 120) << keepForInspection(image, QStringLiteral("readout"));
}

TEST(CaptureCrosshair, PaintsNothingOutsideItsBounds)
{
    for (const qreal ratio : {1.0, 2.0}) {
        for (const CaptureCrosshair::Label& label :
             {CaptureCrosshair::Label(0, 0), CaptureCrosshair::Label(-1234, -5),
              CaptureCrosshair::Label(5120, 2880)}) {
            SCOPED_TRACE(testing::Message()
                         << "ratio " << ratio << ", label " << label.first << " " << label.second);
            const QPointF centre(40.5, 30);
            const CaptureCrosshair crosshair(label, 16, 6);
            const QImage image = painted(greyImage(QSize(160, 100), ratio), crosshair, centre);

            const QRectF bounds = crosshair.bounds(centre);
            // Rounds outwards, so a pixel that the bounds cover in part counts as inside.
            const QRect inPixels = QRectF(bounds.topLeft() * ratio, bounds.size() * ratio).toAlignedRect();
            QImage outside = image.copy();
            // Ratio 1 makes the fill work in real pixels, the unit of inPixels.
            outside.setDevicePixelRatio(1);
            QPainter(&outside).fillRect(inPixels, grey);
            EXPECT_TRUE(sameInside(outside, greyImage(QSize(160, 100), ratio), outside.rect()));
            // Without this a crosshair that paints nothing would pass.
            EXPECT_GT(differingPixels(image, outside, image.rect()), 0);
        }
    }
}
