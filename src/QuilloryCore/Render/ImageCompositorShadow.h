#pragma once

// The soft shadow a device casts on the canvas: three layers of the device's own shape, each
// blurred, tinted black, moved down and laid over the one before, so that the shadow hugs the
// device closely and spreads wide and low further out.
//
// The shadow's frame is kept as a rectangle of the device image's pixels with the origin at the
// bottom left and y growing upwards, and turned onto the y-down canvas only when it is placed:
// the layers' offsets and margins are worked out in that space, so a frame read as y-down would
// put the shadow above the device. The layers are blurred, moved by fractional amounts and
// composited in floating point, and turned into 8-bit pixels once, so the faint tails survive.
//
// Each layer is blurred from a copy of the device's shape reduced by the largest power of two that
// leaves it at least two pixels of blur (a box reduction and the linear enlargement add a known
// variance, which the reduced blur leaves out), and read back with linear interpolation: the
// blurred layers are smooth at that scale, and at full size the widest is blurred from a copy a
// thousand times smaller. The shadow is read row by row, over any columns, so that a caller can
// leave out what the device will cover.

#include "QuilloryCore/Image/ImageFilters.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <optional>
#include <vector>

namespace ImageCompositor {

struct Shadow
{
    // Black with the shadow's coverage as alpha; Format_RGBA8888_Premultiplied.
    QImage image;
    // In the device image's pixels, origin bottom left, y up; whole pixels.
    QRectF frame;
};

// The shadow of one device image, its layers blurred and ready to be read. Safe to read from
// several threads at once, each with a reader of its own.
class DeviceShadow
{
public:
    // The shadow of a device image for a look's shadow strength amount, rendered at scale times
    // the device's unit u (FrameRenderer::unit). Nothing when the device image has no pixels or a
    // layer cannot be made.
    static std::optional<DeviceShadow> make(const QImage& device, double amount, double unit, double scale);

    // In the device image's pixels, origin bottom left, y up; whole pixels.
    const QRectF& frame() const { return m_frame; }
    QSize size() const;

    // Reads rows of the shadow into bytes, with room for one row kept between reads.
    class RowReader
    {
    public:
        explicit RowReader(const DeviceShadow& shadow);

        // The shadow's alpha at columns [begin, end) of the frame's row y, rows counted from the
        // frame's top downwards: out[0] is column begin.
        void read(int y, int begin, int end, uchar* out);

    private:
        const DeviceShadow& m_shadow;
        std::vector<float> m_transparency;
        std::vector<float> m_cells;
    };

private:
    // One layer: its blurred, reduced shape and where the frame's pixels read it.
    struct Layer
    {
        float alpha = 0;
        // Downwards, in pixels; fractional.
        double offset = 0;
        // Spread beyond the device on every side, in pixels; nothing is read beyond it.
        int margin = 0;
        // Device pixels per cell of the blurred copy.
        int factor = 1;
        // Its cells; the first lies cellMargin cells left of and above the device's first.
        ImageFilters::BlurredMask blurred;
        int cellMargin = 0;
        // Frame columns [firstColumn, endColumn) read the layer; column x reads cells
        // columnCell[x] and the one after, the latter with weight columnWeight[x].
        int firstColumn = 0;
        int endColumn = 0;
        std::vector<int> columnCell;
        std::vector<float> columnWeight;
    };

    DeviceShadow() = default;

    QRectF m_frame;
    // The device's height in pixels and the frame's top row in the device's y-down rows.
    int m_deviceHeight = 0;
    int m_top = 0;
    std::vector<Layer> m_layers;
};

// The whole shadow as an image. Nothing when the device image has no pixels or the shadow's bitmap
// cannot be made.
std::optional<Shadow> shadowImage(const QImage& device, double amount, double unit, double scale);

// Where the shadow of a device image drawn over deviceBox on the canvas lands: its frame turned
// onto the y-down canvas and scaled from the device image's pixels to canvas units. It reaches
// beyond the box on every side, furthest below it.
QRectF shadowRectOnCanvas(const QRectF& frame, const QRectF& deviceBox, const QSize& devicePixels);

} // namespace ImageCompositor
