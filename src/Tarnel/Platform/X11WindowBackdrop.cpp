#include "X11WindowBackdrop.h"

#include "RowBands.h"
#include "X11Connection.h"

#include <QColor>
#include <xcb/shm.h>

using X11Connection::Reply;

namespace {

// A painter laying black at that opacity over an opaque pixel keeps this much of each channel, in
// 255ths, and rounds as it does; the display then shows what the window's own first paint will.
quint32 keptOf(qreal dimming)
{
    return quint32(255 - QColor::fromRgbF(0, 0, 0, float(dimming)).alpha());
}

quint32 darkened(quint32 pixel, quint32 kept)
{
    quint32 redBlue = (pixel & 0xff00ff) * kept;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 green = (pixel & 0xff00) * kept;
    green = ((green + ((green >> 8) & 0xff00) + 0x8000) >> 8) & 0xff00;
    return 0xff000000u | redBlue | green;
}

bool offersSharedPixmaps(xcb_connection_t* connection)
{
    const Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version && version->shared_pixmaps && version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
}

} // namespace

X11WindowBackdrop::X11WindowBackdrop()
    : m_connection(X11Connection::qtConnection()), m_segment(m_connection, X11SharedSegment::Writer::Us)
{
    if (!m_connection)
        return;
    m_rootDepth = X11Connection::defaultScreen(m_connection)->root_depth;
    m_usable = X11Connection::rootIsRgb32(m_connection) && X11SharedSegment::isOffered(m_connection) &&
               offersSharedPixmaps(m_connection);
}

bool X11WindowBackdrop::show(quint32 window, const QImage& image, qreal dimming)
{
    if (!m_usable || image.isNull() || image.depth() != 32)
        return false;
    // An earlier window may still have the segment as its background: it has been unmapped for
    // good, so the display never paints it from the segment again.
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const qsizetype bytesPerLine = qsizetype(image.width()) * 4;
    if (!geometry || geometry->depth != m_rootDepth || geometry->width != image.width() ||
        geometry->height != image.height() || !m_segment.reserve(std::size_t(bytesPerLine) * image.height()))
        return false;
    const quint32 kept = keptOf(dimming);
    RowBands::forEach(image.height(), bytesPerLine, [&](int first, int count) {
        for (int row = first; row < first + count; ++row) {
            const auto* from = reinterpret_cast<const quint32*>(image.constScanLine(row));
            auto* to = reinterpret_cast<quint32*>(m_segment.data() + row * bytesPerLine);
            for (int x = 0; x < image.width(); ++x)
                to[x] = darkened(from[x], kept);
        }
    });
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_shm_create_pixmap(m_connection, pixmap, window, quint16(image.width()), quint16(image.height()),
                          m_rootDepth, m_segment.id(), 0);
    const quint32 background[] = {pixmap};
    xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXMAP, background);
    xcb_free_pixmap(m_connection, pixmap);
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
    return true;
}
