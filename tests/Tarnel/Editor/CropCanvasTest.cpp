#include "Tarnel/Editor/CropCanvas.h"

#include "CanvasTesting.h"
#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"
#include "Tarnel/Beautify/BusySpinner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A 400 × 200 picture fitted at (24, 24): view points are picture points plus 24.
class CropCanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        canvas.setPictureSize(QSizeF(400, 200));
        canvas.resize(448, 248);
        ASSERT_TRUE(Geometry::equal(canvas.fittedRect(), QRectF(24, 24, 400, 200)));
    }

    static QPointF at(double x, double y) { return QPointF(24 + x, 24 + y); }

    CropCanvas canvas;
};

} // namespace

TEST_F(CropCanvasTest, APressOffEveryHandleLeavesTheWholeDragIdle)
{
    canvas.setCrop(QRectF(0.25, 0.25, 0.5, 0.5)); // (100, 50) to (300, 150)
    QSignalSpy dragged(&canvas, &CropCanvas::cropDragged);

    // 11 points left of the box and 17 below its top-left corner, then across the box.
    Pointer::drag(canvas, {at(89, 67), at(150, 100), at(250, 100), at(400, 190), at(400, 190)});

    EXPECT_EQ(dragged.count(), 0);
    EXPECT_TRUE(Geometry::equal(canvas.crop(), QRectF(0.25, 0.25, 0.5, 0.5)));
}

TEST_F(CropCanvasTest, DragsCountFromThePressAndStopAtTheMinimumAndThePicture)
{
    QSignalSpy dragged(&canvas, &CropCanvas::cropDragged);

    // The right edge, grabbed from inside the box, dragged past the left edge in several steps
    // (the last point of each path is where the button is released).
    Pointer::drag(canvas, {at(395, 100), at(300, 100), at(100, 100), at(-80, 100), at(-80, 100)});
    expectNear(canvas.crop(), QRectF(0, 0, 0.08, 1));
    EXPECT_EQ(dragged.count(), 3);
    expectNear(dragged.last().at(0).toRectF(), canvas.crop());

    // The inside, beyond the picture's edge.
    canvas.setCrop(QRectF(0.25, 0.25, 0.5, 0.5));
    Pointer::drag(canvas, {at(200, 100), at(210, 100), at(900, 600), at(900, 600)});
    expectNear(canvas.crop(), QRectF(0.5, 0.5, 0.5, 0.5));

    // A press on the canvas area outside the picture may still grab the box's corner.
    canvas.setCrop(CropBox::full());
    Pointer::drag(canvas, {at(-12, -12), at(88, 38), at(88, 38)});
    expectNear(canvas.crop(), QRectF(0.25, 0.25, 0.75, 0.75));
}

TEST_F(CropCanvasTest, ALockedSquareStaysSquareOnScreen)
{
    canvas.setAspect(CropAspect::Square);
    canvas.setCrop(QRectF(0, 0, 0.5, 1)); // 200 × 200 points

    Pointer::drag(canvas, {at(200, 200), at(150, 170), at(150, 170)});

    const QRectF crop = canvas.crop();
    EXPECT_NEAR(crop.width() * 400, crop.height() * 200, 1e-9);
    EXPECT_EQ(crop.topLeft(), QPointF(0, 0));
    EXPECT_LT(crop.width(), 0.5);
}

TEST_F(CropCanvasTest, ShowsTheSpinnerUntilAPreviewArrives)
{
    canvas.show();
    canvas.grab();
    EXPECT_TRUE(canvas.preview().isNull());
    EXPECT_TRUE(BusySpinner::shared().isTurning());

    QImage preview(800, 400, QImage::Format_RGBA8888_Premultiplied);
    preview.fill(Qt::red);
    canvas.setPreview(preview);
    const QImage shown = canvas.grab().toImage();

    EXPECT_FALSE(canvas.preview().isNull());
    EXPECT_FALSE(BusySpinner::shared().isTurning());
    // Inside the crop box the preview shows undimmed.
    EXPECT_EQ(shown.pixelColor(QPoint(224, 124)), QColor(Qt::red));
    EXPECT_EQ(canvas.accessibleName(), QStringLiteral("Crop area"));
}
