#include "ImageCompositorLaying.h"

#include "QuilloryCore/Parallel.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace ImageCompositor {

namespace {

constexpr int rowGrain = 16;
constexpr int bytesPerPixel = 4;
constexpr int alphaByte = 3;

// x × a / 255, rounded exactly as QPainter scales premultiplied components.
uchar scaled(uchar x, int a)
{
    const int t = x * a;
    return uchar((t + (t >> 8) + 0x80) >> 8);
}

// Source over, premultiplied, for pixels [0, count).
void blend(uchar* canvas, const uchar* source, int count)
{
    for (int x = 0; x < count; ++x, canvas += bytesPerPixel, source += bytesPerPixel) {
        const int alpha = source[alphaByte];
        if (alpha == 255) {
            std::memcpy(canvas, source, bytesPerPixel);
        } else if (alpha != 0) {
            for (int c = 0; c < bytesPerPixel; ++c)
                canvas[c] = uchar(source[c] + scaled(canvas[c], 255 - alpha));
        }
    }
}

// Black of each alpha in turn over pixels [0, count).
void darken(uchar* canvas, const uchar* alphas, int count)
{
    for (int x = 0; x < count; ++x, canvas += bytesPerPixel) {
        const int alpha = alphas[x];
        if (alpha == 0)
            continue;
        for (int c = 0; c < alphaByte; ++c)
            canvas[c] = scaled(canvas[c], 255 - alpha);
        canvas[alphaByte] = uchar(alpha + scaled(canvas[alphaByte], 255 - alpha));
    }
}

struct Columns
{
    int begin;
    int end;

    bool isEmpty() const { return end <= begin; }
};

Columns intersected(Columns a, Columns b)
{
    return {std::max(a.begin, b.begin), std::min(a.end, b.end)};
}

// The parts of columns left and right of hidden.
std::pair<Columns, Columns> around(Columns columns, Columns hidden)
{
    if (hidden.isEmpty())
        return {columns, {columns.end, columns.end}};
    return {{columns.begin, std::clamp(hidden.begin, columns.begin, columns.end)},
            {std::clamp(hidden.end, columns.begin, columns.end), columns.end}};
}

} // namespace

void layDevice(QImage& canvas, const QImage& device, QPoint topLeft, const OpaqueSpans& opaque,
               const LaidShadow* shadow)
{
    const Columns canvasColumns{0, canvas.width()};
    const QRect deviceRect(topLeft, device.size());
    const QRect shadowRect = shadow ? QRect(shadow->topLeft, shadow->shadow.size()) : QRect();
    const QRect rows = deviceRect.united(shadowRect).intersected(canvas.rect());
    if (rows.isEmpty())
        return;
    uchar* const canvasBits = canvas.bits();
    const qsizetype canvasBytesPerLine = canvas.bytesPerLine();
    const uchar* const deviceBits = device.constBits();
    const qsizetype deviceBytesPerLine = device.bytesPerLine();

    // A row of the shadow reads three layers for each of its pixels.
    Parallel::forRanges(
        rows.height(), Parallel::grainFor(rowGrain, 4 * qint64(rows.width())), [&](int begin, int end) {
            std::optional<DeviceShadow::RowReader> reader;
            if (shadow)
                reader.emplace(shadow->shadow);
            std::vector<uchar> alphas;
            for (int y = rows.top() + begin; y < rows.top() + end; ++y) {
                uchar* const canvasRow = canvasBits + y * canvasBytesPerLine;
                const int deviceRow = y - topLeft.y();
                const bool onDevice = deviceRow >= 0 && deviceRow < device.height();
                const OpaqueSpans::Span span = opaque.row(deviceRow);
                const Columns hidden = onDevice && !span.isEmpty()
                                           ? Columns{topLeft.x() + span.begin, topLeft.x() + span.end}
                                           : Columns{0, 0};
                if (reader && y >= shadowRect.top() && y <= shadowRect.bottom()) {
                    const Columns columns = intersected(
                        {shadowRect.left(), shadowRect.left() + shadowRect.width()}, canvasColumns);
                    const auto [left, right] = around(columns, hidden);
                    for (const Columns part : {left, right}) {
                        if (part.isEmpty())
                            continue;
                        alphas.resize(std::size_t(part.end - part.begin));
                        reader->read(y - shadowRect.top(), part.begin - shadowRect.left(),
                                     part.end - shadowRect.left(), alphas.data());
                        darken(canvasRow + part.begin * bytesPerPixel, alphas.data(), part.end - part.begin);
                    }
                }
                if (!onDevice)
                    continue;
                const Columns columns =
                    intersected({topLeft.x(), topLeft.x() + device.width()}, canvasColumns);
                const uchar* const source = deviceBits + deviceRow * deviceBytesPerLine;
                const auto sourceAt = [&](int x) { return source + (x - topLeft.x()) * bytesPerPixel; };
                const auto [left, right] = around(columns, hidden);
                for (const Columns part : {left, right}) {
                    if (!part.isEmpty())
                        blend(canvasRow + part.begin * bytesPerPixel, sourceAt(part.begin),
                              part.end - part.begin);
                }
                const Columns copied = intersected(columns, hidden);
                if (!copied.isEmpty()) {
                    std::memcpy(canvasRow + copied.begin * bytesPerPixel, sourceAt(copied.begin),
                                std::size_t(copied.end - copied.begin) * bytesPerPixel);
                }
            }
        });
}

} // namespace ImageCompositor
