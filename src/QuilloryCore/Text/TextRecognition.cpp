#include "TextRecognition.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/Platform.h"
#include "QuilloryCore/Text/TesseractEngine.h"
#include "QuilloryCore/Text/TextRegions.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <numeric>

namespace TextRecognition {

namespace {

// How long an idle engine thread waits for more work before it ends and its engine is freed.
constexpr int engineKeepWarmMs = 5 * 60 * 1000;

using RegionLines = std::vector<TesseractEngine::Line>;

// The engines' threads: one per core, each holding its own engine while it lives.
class EnginePool : public QThreadPool
{
public:
    EnginePool() { setExpiryTimeout(engineKeepWarmMs); }
};

// Recognitions still running when the application object goes are waited for, while Qt is whole.
// The pool itself is never destroyed: its idle threads, each holding its engine, end with the
// process. Deleting them at exit, as waiting for the pool to be done does, now and then left a
// thread's own data behind.
QThreadPool& enginePool()
{
    static EnginePool* const pool = [] {
        qAddPostRoutine([] {
            while (enginePool().activeThreadCount() > 0)
                QThread::msleep(1);
        });
        return new EnginePool;
    }();
    return *pool;
}

// A 32-bit pixel as premultiplied ARGB.
template <QImage::Format format> QRgb premultipliedArgb(const uchar* pixel)
{
    if constexpr (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        return *reinterpret_cast<const QRgb*>(pixel);
    else if constexpr (format == QImage::Format_ARGB32)
        return qPremultiply(*reinterpret_cast<const QRgb*>(pixel));
    else if constexpr (format == QImage::Format_RGBA8888)
        return qPremultiply(qRgba(pixel[0], pixel[1], pixel[2], pixel[3]));
    else
        return qRgba(pixel[0], pixel[1], pixel[2], pixel[3]);
}

// Each pixel's grey as it shows over white, in one pass over the image: a full-size intermediate
// copy (an opaque image to paint on, then Qt's conversion) costs several times the conversion
// itself, most of it in faulting in fresh memory.
template <QImage::Format format> std::optional<QImage> grayOnWhite(const QImage& image)
{
    QImage gray(image.size(), QImage::Format_Grayscale8);
    if (gray.isNull())
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uchar* out = gray.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = premultipliedArgb<format>(in + 4 * x);
            const int paper = 255 - qAlpha(pixel);
            out[x] = uchar(qGray(qRed(pixel) + paper, qGreen(pixel) + paper, qBlue(pixel) + paper));
        }
    }
    return gray;
}

// An 8-bit grey copy on opaque white, one pixel per pixel whatever the image's device pixel ratio.
std::optional<QImage> opaqueGray(const QImage& image)
{
    if (image.isNull() || qint64(image.width()) * image.height() > Platform::maxBitmapPixels)
        return std::nullopt;
    std::optional<QImage> gray;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        gray = image;
        break;
    case QImage::Format_RGB32:
        gray = grayOnWhite<QImage::Format_RGB32>(image);
        break;
    case QImage::Format_ARGB32:
        gray = grayOnWhite<QImage::Format_ARGB32>(image);
        break;
    case QImage::Format_ARGB32_Premultiplied:
        gray = grayOnWhite<QImage::Format_ARGB32_Premultiplied>(image);
        break;
    case QImage::Format_RGBX8888:
        gray = grayOnWhite<QImage::Format_RGBX8888>(image);
        break;
    case QImage::Format_RGBA8888:
        gray = grayOnWhite<QImage::Format_RGBA8888>(image);
        break;
    case QImage::Format_RGBA8888_Premultiplied:
        gray = grayOnWhite<QImage::Format_RGBA8888_Premultiplied>(image);
        break;
    default:
        // Rarer layouts (indexed, 16-bit, 64-bit) go through one conversion first.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!argb.isNull())
            gray = grayOnWhite<QImage::Format_ARGB32_Premultiplied>(argb);
    }
    if (gray)
        gray->setDevicePixelRatio(1);
    return gray;
}

// Largest first, so that no big region is left to start last while the other engines stand idle.
std::vector<std::size_t> largestFirst(const std::vector<QRect>& regions)
{
    std::vector<std::size_t> order(regions.size());
    std::iota(order.begin(), order.end(), 0);
    const auto area = [&](std::size_t i) { return qint64(regions[i].width()) * regions[i].height(); };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return area(a) > area(b); });
    return order;
}

// Each region read by whichever engine is free next; nothing when any engine cannot run.
std::optional<std::vector<RegionLines>> readRegions(const QImage& gray, const std::vector<QRect>& regions,
                                                    int maxThreads)
{
    std::vector<RegionLines> lines(regions.size());
    const std::vector<std::size_t> order = largestFirst(regions);
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    const auto work = [&] {
        try {
            TesseractEngine* engine = TesseractEngine::forCurrentThread();
            if (!engine) {
                failed = true;
                return;
            }
            for (std::size_t i = next++; i < order.size() && !failed; i = next++)
                lines[order[i]] = engine->recognize(gray, regions[order[i]]);
        } catch (const std::exception&) {
            failed = true;
        }
    };
    const int workers = int(std::min<std::size_t>(std::max(maxThreads, 1), regions.size()));
    std::latch done(workers);
    for (int i = 0; i < workers; ++i) {
        enginePool().start([&] {
            work();
            done.count_down();
        });
    }
    done.wait();
    if (failed)
        return std::nullopt;
    return lines;
}

QRectF scaled(const QRect& box, double sx, double sy)
{
    return QRectF(box.x() * sx, box.y() * sy, box.width() * sx, box.height() * sy);
}

} // namespace

std::vector<RecognizedWord> recognize(const QImage& image, const QSizeF& size, int maxThreads)
{
    const std::optional<QImage> gray = opaqueGray(image);
    if (!gray)
        return {};
    const std::vector<QRect> regions = TextRegions::find(*gray);
    const std::optional<std::vector<RegionLines>> read = readRegions(*gray, regions, maxThreads);
    if (!read)
        return {};
    const double sx = size.width() / gray->width();
    const double sy = size.height() / gray->height();
    std::vector<RecognizedWord> words;
    for (const RegionLines& lines : *read) {
        for (const TesseractEngine::Line& line : lines) {
            const QRectF lineRect = scaled(line.box, sx, sy);
            for (const QRect& box : line.words) {
                const QRectF rect = scaled(box, sx, sy);
                if (rect.width() > 1 && rect.height() > 1)
                    words.push_back({rect, lineRect});
            }
        }
    }
    return words;
}

std::optional<RecognizedWord> word(const QPointF& point, const std::vector<RecognizedWord>& words)
{
    for (const RecognizedWord& candidate : words) {
        if (Geometry::contains(Geometry::grown(candidate.rect, 2), point))
            return candidate;
    }
    std::vector<RecognizedWord> onLine;
    std::copy_if(words.begin(), words.end(), std::back_inserter(onLine),
                 [&](const RecognizedWord& candidate) {
                     return Geometry::contains(Geometry::inset(candidate.lineRect, -4, -2), point);
                 });
    const std::optional<std::size_t> nearest = nearestWordIndex(point, onLine);
    if (!nearest)
        return std::nullopt;
    return onLine[*nearest];
}

QRectF imageRect(const QRectF& normalizedBox, const QSizeF& size)
{
    return QRectF(
        Geometry::minX(normalizedBox) * size.width(), (1 - Geometry::maxY(normalizedBox)) * size.height(),
        Geometry::width(normalizedBox) * size.width(), Geometry::height(normalizedBox) * size.height());
}

} // namespace TextRecognition
