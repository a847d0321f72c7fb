/*
 * Keeps one rendered picture of the annotation layers together with the key it was drawn for.
 * image() returns it unchanged, paints only newly added layers onto it, or redraws it whole,
 * whichever the key allows. make() draws a separate picture that adopt() can install, and
 * standIn() places the held picture where a new key wants it. An unset key means the pixels count
 * for nothing, and the remembered opacity is dropped whenever they may change.
 */
#include "CanvasImageCache.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/LargeBuffer.h"

#include <QPainter>
#include <algorithm>
#include <optional>

namespace {

using Layers = std::vector<AnyAnnotationLayer>;

void drawOn(QImage& picture, const CanvasImageCache::Draw& draw, const Layers& layers)
{
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    draw(painter, layers);
}

void drawAnew(QImage& picture, const CanvasImageCache::Key& key, const CanvasImageCache::Draw& draw)
{
    // The ratio is set before painting so that the draw function works in logical units; the fill
    // clears what a reused buffer still holds.
    picture.setDevicePixelRatio(key.ratio);
    picture.fill(Qt::transparent);
    drawOn(picture, draw, key.layers);
}

// Equal apart from the layers.
bool samePlace(const CanvasImageCache::Key& a, const CanvasImageCache::Key& b)
{
    return a.imageKey == b.imageKey && Geometry::equal(a.reference, b.reference) &&
           Geometry::equal(a.clip, b.clip) && a.deviceSize == b.deviceSize && a.ratio == b.ratio;
}

// The layers of `more` beyond those of `held` when it holds them all first and some more.
std::optional<Layers> addedOnTop(const Layers& held, const Layers& more)
{
    // Held A, B and wanted A, B, C gives C. Equal, shorter or altered lists give nothing. The size
    // test also keeps std::equal within `more`.
    if (more.size() <= held.size() || !std::equal(held.begin(), held.end(), more.begin()))
        return std::nullopt;
    return Layers(more.begin() + std::ptrdiff_t(held.size()), more.end());
}

QImage freshPicture(QSize size)
{
    return LargeBuffer::image(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
}

} // namespace

bool operator==(const CanvasImageCache::Key& a, const CanvasImageCache::Key& b)
{
    return samePlace(a, b) && a.layers == b.layers;
}

const QImage& CanvasImageCache::image(const Key& key, const Draw& draw)
{
    if (holds(key))
        return m_image;
    m_opaque.reset();
    if (m_key && samePlace(*m_key, key)) {
        if (const std::optional<Layers> added = addedOnTop(m_key->layers, key.layers)) {
            // Painting over the old pixels is right only because the place and all earlier layers
            // are unchanged.
            drawOn(m_image, draw, *added);
            m_key = key;
            ++m_rebuilds;
            return m_image;
        }
    }
    // Dropped before the redraw and set again only after it, so a failed allocation leaves no key
    // that claims a picture, and the next call tries again.
    m_key.reset();
    if (m_image.size() != key.deviceSize)
        m_image = freshPicture(key.deviceSize);
    if (m_image.isNull())
        return m_image;
    drawAnew(m_image, key, draw);
    m_key = key;
    ++m_rebuilds;
    return m_image;
}

QImage CanvasImageCache::make(const Key& key, const Draw& draw)
{
    QImage picture = freshPicture(key.deviceSize);
    if (!picture.isNull())
        drawAnew(picture, key, draw);
    return picture;
}

void CanvasImageCache::adopt(const Key& key, QImage image, std::optional<bool> opaque)
{
    m_requested.reset();
    // Without a given value, opaque() works it out when first asked.
    m_opaque = opaque;
    m_image = std::move(image);
    m_key = key;
    ++m_rebuilds;
}

bool CanvasImageCache::updatesInPlace(const Key& key) const
{
    // The same test as the in-place branch of image(); it is false for a key already held, since
    // nothing is added.
    return m_key && samePlace(*m_key, key) && addedOnTop(m_key->layers, key.layers);
}

std::optional<CanvasImageCache::StandIn> CanvasImageCache::standIn(const Key& key) const
{
    // Only the place may differ: another image or other layers would show wrong content.
    if (!m_key || m_image.isNull() || m_key->imageKey != key.imageKey || m_key->layers != key.layers)
        return std::nullopt;
    const QSizeF bounds = QSizeF(m_key->deviceSize) / m_key->ratio;
    const QRectF& from = m_key->reference;
    const QRectF& to = key.reference;
    if (from.isEmpty() || to.isEmpty())
        return StandIn{&m_image, QRectF(QPointF(0, 0), QSizeF(key.deviceSize) / key.ratio)};
    const double sx = to.width() / from.width();
    const double sy = to.height() / from.height();
    // Maps the old reference onto the new one. With the old at x = 10, width 100, and the new at x
    // = 30, width 200, the scale is 2 and the picture starts at 30 - 10 * 2 = 10.
    return StandIn{&m_image, QRectF(to.x() - from.x() * sx, to.y() - from.y() * sy, bounds.width() * sx,
                                    bounds.height() * sy)};
}

bool CanvasImageCache::opaque()
{
    // About a millisecond for a million pixels.
    constexpr qint64 quickToScan = 4'000'000;
    // A 2000 by 2000 picture is still scanned; a larger one without a known answer is reported as
    // not opaque.
    if (!m_opaque && qint64(m_image.width()) * m_image.height() <= quickToScan)
        m_opaque = !m_image.isNull() && everyPixelOpaque(m_image);
    return m_opaque.value_or(false);
}

void CanvasImageCache::invalidate()
{
    // The pixels stay allocated, so the next redraw of the same size can reuse them; release()
    // gives them up too.
    m_requested.reset();
    m_opaque.reset();
    m_key.reset();
}

void CanvasImageCache::release()
{
    m_requested.reset();
    m_opaque.reset();
    m_key.reset();
    m_image = QImage();
}

bool CanvasImageCache::everyPixelOpaque(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return true;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        // ANDing a row keeps all eight alpha bits only if every pixel has them: one alpha of 0x80
        // leaves 0x80000000.
        quint32 alpha = 0xff000000;
        for (int x = 0; x < picture.width(); ++x)
            alpha &= row[x];
        if (alpha != 0xff000000)
            return false;
    }
    return true;
}
