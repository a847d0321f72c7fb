#pragma once

// One picture of the annotation canvas at the paint device's pixel size, made again only when what
// it shows changes. A repaint then blits it (about a millisecond at 1440p) instead of scaling a 5K
// shot or redrawing every mark, which would not keep up with a stroke drawn at 60 frames a second.
//
// The key holds everything the picture depends on: the layers it shows (ids and values), the
// identity of the bitmap they read, where image space lies in the view, the clip and the device
// size and ratio. A picture of a new key reuses the held memory when the size is unchanged, and
// new memory comes from LargeBuffer's pool, since fresh pages are slow to touch.

#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

class CanvasImageCache
{
public:
    struct Key
    {
        std::vector<AnyAnnotationLayer> layers;
        // QImage::cacheKey() of the bitmap drawn or read; 0 for none.
        qint64 imageKey = 0;
        // The reference rectangle and the clip, view points.
        QRectF reference;
        QRectF clip;
        QSize deviceSize;
        double ratio = 1;

        friend bool operator==(const Key& a, const Key& b);
    };

    // Draws these of the key's layers in view points, over a transparent picture or over the
    // layers drawn before; the painter starts with antialiasing and smooth pixmap transforms on.
    using Draw = std::function<void(QPainter&, const std::vector<AnyAnnotationLayer>& layers)>;

    // The picture of key: the held one when its key is equal; the held one with only the new
    // layers drawn over it when key adds layers on top of the held ones (a committed mark), which
    // stacks exactly as drawing them all does; else a new one drawn by draw. A null image when none
    // can be made.
    const QImage& image(const Key& key, const Draw& draw);

    // A new picture of key drawn by draw, from any thread; null when none can be made.
    static QImage make(const Key& key, const Draw& draw);
    // Holds a picture made elsewhere (make()) as the one of key, with whether every pixel of it is
    // opaque when that was worked out there.
    void adopt(const Key& key, QImage image, std::optional<bool> opaque = std::nullopt);
    bool holds(const Key& key) const { return m_key && *m_key == key; }
    bool holdsPicture() const { return !m_image.isNull(); }
    // Whether image() makes the picture of key from the held one, drawing only the added layers.
    bool updatesInPlace(const Key& key) const;
    // The held picture when it shows the same layers of the same bitmap as key, whatever its size
    // and placement, with where to draw it (view points) so that its reference rectangle lands on
    // key's: it stands in while a resize goes on or while the picture for key is made.
    struct StandIn
    {
        const QImage* picture;
        QRectF target;
    };
    std::optional<StandIn> standIn(const Key& key) const;

    // The key of a picture being made in the background, which adopt() is to take; none.
    const std::optional<Key>& requested() const { return m_requested; }
    void request(const Key& key) { m_requested = key; }

    // Whether every pixel of the held picture is opaque: drawn so, it hides whatever lies beneath.
    // Worked out once per picture, here only for a picture small enough to look through within a
    // frame (a larger one counts as not opaque unless adopt() was told).
    bool opaque();
    // Looks through every pixel, from any thread.
    static bool everyPixelOpaque(const QImage& picture);

    // Forgets what the held picture shows, keeping its memory for the next one.
    void invalidate();
    // Gives the memory back, for when there is nothing to show.
    void release();

    // How many pictures have been drawn, whole or by adding layers.
    int rebuilds() const { return m_rebuilds; }

private:
    std::optional<Key> m_key;
    std::optional<Key> m_requested;
    QImage m_image;
    std::optional<bool> m_opaque;
    int m_rebuilds = 0;
};
