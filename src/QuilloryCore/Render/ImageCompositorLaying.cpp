/*
 * Composites a device bitmap and an optional shadow straight into the canvas's pixels, in parallel
 * over ranges of rows. layDevice finds the canvas rows that either one touches and hands each to
 * RowLaying::lay. There the shadow is blended first on both sides of the row's opaque span, then
 * the device's edges are blended and the span itself is copied. Ranges share the canvas and the
 * inputs but write separate rows, and each has its own shadow reader and alpha buffer.
 */
#include "ImageCompositorLaying.h"

#include "QuilloryCore/Image/PremultipliedPixel.h"
#include "QuilloryCore/Parallel.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace ImageCompositor {

namespace {

constexpr int rowGrain = 16;
// Source over, premultiplied, for pixels [0, count).
void blend(quint32* canvas, const quint32* source, int count)
{
    for (int x = 0; x < count; ++x) {
        // The two ends of the alpha range need no arithmetic: an opaque pixel replaces the canvas
        // and a transparent one leaves it alone.
        const uchar alpha = PremultipliedPixel::alpha(source[x]);
        if (alpha == 255)
            canvas[x] = source[x];
        else if (alpha != 0)
            canvas[x] = PremultipliedPixel::over(source[x], canvas[x]);
    }
}

// Black of each alpha in turn over pixels [0, count).
void darken(quint32* canvas, const uchar* alphas, int count)
{
    // Black adds no colour, so blending scales the canvas down: alpha 51 turns opaque white from
    // 255 to 204 and leaves it opaque.
    for (int x = 0; x < count; ++x) {
        if (alphas[x] != 0)
            canvas[x] =
                PremultipliedPixel::over(PremultipliedPixel::fromBytes(0, 0, 0, alphas[x]), canvas[x]);
    }
}

// A half-open range of canvas columns, which may reach beyond the canvas until it is intersected
// with canvasColumns.
struct Columns
{
    int begin;
    int end;

    bool isEmpty() const { return end <= begin; }
};

Columns intersected(Columns a, Columns b)
{
    // Ranges that do not meet give an end before the begin: [0, 10) and [20, 30) make {20, 10},
    // which isEmpty reports as empty.
    return {std::max(a.begin, b.begin), std::min(a.end, b.end)};
}

// The parts of columns left and right of hidden.
std::pair<Columns, Columns> around(Columns columns, Columns hidden)
{
    // An empty range may have its end before its begin, and splitting around it would then give
    // overlapping parts whose shared pixels are blended twice.
    if (hidden.isEmpty())
        return {columns, {columns.end, columns.end}};
    // Clamping keeps both parts inside columns: [0, 50) around [60, 80) gives [0, 50) and an empty
    // [50, 50).
    return {{columns.begin, std::clamp(hidden.begin, columns.begin, columns.end)},
            {std::clamp(hidden.end, columns.begin, columns.end), columns.end}};
}

// What one canvas row receives.
struct RowLaying
{
    const QImage& device;
    QPoint topLeft;
    const OpaqueSpans& opaque;
    const LaidShadow* shadow;
    Columns canvasColumns;

    void lay(int y, quint32* canvasRow, std::optional<DeviceShadow::RowReader>& reader,
             std::vector<uchar>& alphas) const
    {
        const int deviceRow = y - topLeft.y();
        const bool onDevice = deviceRow >= 0 && deviceRow < device.height();
        const OpaqueSpans::Span span = opaque.row(deviceRow);
        // The span counts device pixels and is moved to canvas columns here. With the device at
        // column 10 and a span of [5, 95), [15, 105) is hidden, and a shadow over [0, 120) is read
        // for [0, 15) and [105, 120) alone.
        const Columns hidden = onDevice && !span.isEmpty()
                                   ? Columns{topLeft.x() + span.begin, topLeft.x() + span.end}
                                   : Columns{0, 0};
        const QRect shadowRect = shadow ? QRect(shadow->topLeft, shadow->shadow.size()) : QRect();
        if (reader && y >= shadowRect.top() && y <= shadowRect.bottom()) {
            // QRect's right() is its last column, so one is added for the half-open range.
            const Columns columns = intersected({shadowRect.left(), shadowRect.right() + 1}, canvasColumns);
            const auto [left, right] = around(columns, hidden);
            for (const Columns part : {left, right}) {
                if (part.isEmpty())
                    continue;
                alphas.resize(std::size_t(part.end - part.begin));
                // The reader counts from the frame's corner: with the frame at column -20, canvas
                // columns [0, 15) are read as [20, 35).
                reader->read(y - shadowRect.top(), part.begin - shadowRect.left(),
                             part.end - shadowRect.left(), alphas.data());
                darken(canvasRow + part.begin, alphas.data(), part.end - part.begin);
            }
        }
        if (!onDevice)
            return;
        const Columns columns = intersected({topLeft.x(), topLeft.x() + device.width()}, canvasColumns);
        // Shifted by the device's left edge, so source and canvasRow are both indexed by canvas
        // column.
        const auto* const source =
            reinterpret_cast<const quint32*>(device.constScanLine(deviceRow)) - topLeft.x();
        const auto [left, right] = around(columns, hidden);
        for (const Columns part : {left, right}) {
            if (!part.isEmpty())
                blend(canvasRow + part.begin, source + part.begin, part.end - part.begin);
        }
        // This is the gap the shadow left undarkened, so it must be overwritten whole: hidden and
        // the copy have to come from the same span.
        const Columns copied = intersected(columns, hidden);
        if (!copied.isEmpty())
            std::copy(source + copied.begin, source + copied.end, canvasRow + copied.begin);
    }
};

} // namespace

void layDevice(QImage& canvas, const QImage& device, QPoint topLeft, const OpaqueSpans& opaque,
               const LaidShadow* shadow)
{
    const QRect deviceRect(topLeft, device.size());
    const QRect shadowRect = shadow ? QRect(shadow->topLeft, shadow->shadow.size()) : QRect();
    // Without a shadow the empty rectangle adds nothing to the union. A row between device and
    // shadow that belongs to neither passes through lay unchanged.
    const QRect rows = deviceRect.united(shadowRect).intersected(canvas.rect());
    if (rows.isEmpty())
        return;
    const RowLaying laying{device, topLeft, opaque, shadow, {0, canvas.width()}};
    // Taken once before the threads start, since the non-const bits() detaches a shared QImage and
    // could move its pixels.
    uchar* const canvasBits = canvas.bits();
    const qsizetype canvasBytesPerLine = canvas.bytesPerLine();
    // A row of the shadow reads three layers for each of its pixels.
    const int grain = Parallel::grainFor(rowGrain, 4 * qint64(rows.width()));
    Parallel::forRanges(rows.height(), grain, [&](int begin, int end) {
        // A reader keeps buffers between reads, so each range makes its own; it stays empty
        // without a shadow, which makes lay skip the darkening.
        std::optional<DeviceShadow::RowReader> reader;
        if (shadow)
            reader.emplace(shadow->shadow);
        std::vector<uchar> alphas;
        for (int y = rows.top() + begin; y < rows.top() + end; ++y)
            laying.lay(y, reinterpret_cast<quint32*>(canvasBits + y * canvasBytesPerLine), reader, alphas);
    });
}

} // namespace ImageCompositor
