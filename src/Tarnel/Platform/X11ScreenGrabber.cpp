#include "X11ScreenGrabber.h"

#include "QuilloryCore/QuilloryError.h"
#include "RowBands.h"
#include "X11Connection.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <xcb/shm.h>
#include <xcb/xcb.h>

using X11Connection::Reply;

namespace {

Q_LOGGING_CATEGORY(lcGrab, "quillory.platform", QtWarningMsg)

// GetImage bands of about this size keep the replies small while the requests still stream.
constexpr int bandBytes = 8 << 20;

// Finished images kept for reuse per prepared screen size.
constexpr std::ptrdiff_t sparesPerSize = 2;

QuilloryError grabFailure(const xcb_generic_error_t* error)
{
    const QString reason =
        error ? X11Connection::describe(*error) : QStringLiteral("the X server sent no image");
    return QuilloryError(QStringLiteral("The screen couldn't be grabbed: %1.").arg(reason));
}

// One pass from the server's rows into RGB32 rows, setting the pad byte to 0xff on the way (5K: 2 ms
// on a few threads instead of 4 ms on one).
void copyOpaque(const uchar* source, int sourceBytesPerLine, QImage& image, int top, int rows)
{
    const int width = image.width();
    const qsizetype targetBytesPerLine = image.bytesPerLine();
    uchar* target = image.bits() + top * targetBytesPerLine;
    RowBands::forEach(rows, targetBytesPerLine, [=](int first, int count) {
        for (int row = first; row < first + count; ++row) {
            const auto* from = reinterpret_cast<const quint32*>(source + qsizetype(row) * sourceBytesPerLine);
            auto* to = reinterpret_cast<quint32*>(target + row * targetBytesPerLine);
            for (int x = 0; x < width; ++x)
                to[x] = from[x] | 0xff000000u;
        }
    });
}

} // namespace

X11ScreenGrabber::X11ScreenGrabber()
    : m_connection(X11Connection::qtConnection()), m_segment(m_connection, X11SharedSegment::Writer::Server)
{
    if (!m_connection)
        return;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_screen_t* screen = X11Connection::defaultScreen(m_connection);
    m_root = screen->root;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == screen->root_depth) {
            m_bitsPerPixel = formats.data->bits_per_pixel;
            m_scanlinePad = formats.data->scanline_pad;
        }
    }
    m_rootIsRgb32 = X11Connection::rootIsRgb32(m_connection);
    m_sharedMemory = m_rootIsRgb32 && X11SharedSegment::isOffered(m_connection);
    if (!m_rootIsRgb32)
        qCInfo(lcGrab) << "The root visual is not 24-bit TrueColor: grabbing through Qt";
    else if (!m_sharedMemory)
        qCInfo(lcGrab) << "No MIT-SHM 1.2 on this display: grabbing with GetImage";
}

// The root window shows every client's windows and ours alike; without a compositing manager there
// is no image of one window apart from what covers it.
ScreenGrabber::Capabilities X11ScreenGrabber::capabilities() const
{
    return {.seesOtherWindows = true, .leavesOutOwnWindows = false, .grabsOneWindow = false, .listsWindows = true};
}

bool X11ScreenGrabber::isAvailable() const
{
    return m_connection != nullptr;
}

void X11ScreenGrabber::prepare(QScreen& screen, const QRect& pixels)
{
    if (!m_rootIsRgb32)
        return;
    const bool haveSpare = std::any_of(m_spareImages.begin(), m_spareImages.end(),
                                       [&](const QImage& image) { return image.size() == pixels.size(); });
    if (!haveSpare)
        m_spareImages.emplace_back(pixels.size(), QImage::Format_RGB32);
    // Grabbing touches the segment on both sides and the spare image. Measured, the second grab
    // into a fresh segment is still several times slower than the ones after it, so there are two.
    // A display that refuses now says so again at the first real capture, which reports it.
    try {
        grab(screen, pixels);
        grab(screen, pixels);
    } catch (const QuilloryError& error) {
        qCInfo(lcGrab) << "Preparing a grab failed:" << error.description();
    }
}

void X11ScreenGrabber::sync()
{
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

QImage X11ScreenGrabber::grab(QScreen& screen, const QRect& pixels)
{
    const QPoint origin = screen.geometry().topLeft();
    const QRect rootPixels = clippedToRoot(pixels.translated(origin));
    if (rootPixels.isEmpty())
        throw QuilloryError(
            QStringLiteral("The screen couldn't be grabbed: that part of it is not on the display."));
    if (!m_rootIsRgb32)
        return grabThroughQt(screen, rootPixels.translated(-origin));
    const std::size_t size = std::size_t(bytesPerLine(rootPixels.width())) * std::size_t(rootPixels.height());
    if (m_sharedMemory && !m_segment.reserve(size)) {
        qCInfo(lcGrab) << "The X server did not attach a shared segment: grabbing with GetImage";
        m_sharedMemory = false;
    }
    try {
        return m_sharedMemory ? grabThroughSharedMemory(rootPixels) : grabInBands(rootPixels);
    } catch (const QuilloryError&) {
        m_rootSize = QSize(); // a screen may have gone: ask for the root's size again next time
        throw;
    }
}

QImage X11ScreenGrabber::grabWindow(quint32)
{
    throw QuilloryError(
        QStringLiteral("The screen couldn't be grabbed: this display cannot grab one window alone."));
}

QFuture<QImage> X11ScreenGrabber::grabDesktop(bool)
{
    throw QuilloryError(QStringLiteral("The screen couldn't be grabbed: this display grabs at once."));
}

// Screens are placed in root pixels by rounding their scaled sizes, which may reach one pixel past
// the root; a GetImage beyond it fails with BadMatch. The root's size is asked for only when a
// rectangle reaches past the known one (a screen was added) or after a failed grab, so that a grab
// is one round trip: on a busy machine each one can cost milliseconds.
QRect X11ScreenGrabber::clippedToRoot(const QRect& rootPixels)
{
    if (!QRect(QPoint(), m_rootSize).contains(rootPixels)) {
        const Reply<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
        m_rootSize = root ? QSize(root->width, root->height) : QSize();
    }
    return rootPixels.intersected(QRect(QPoint(), m_rootSize));
}

int X11ScreenGrabber::bytesPerLine(int width) const
{
    return (width * m_bitsPerPixel + m_scanlinePad - 1) / m_scanlinePad * m_scanlinePad / 8;
}

QImage X11ScreenGrabber::grabThroughSharedMemory(const QRect& rootPixels)
{
    xcb_generic_error_t* rawError = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_connection,
        xcb_shm_get_image(m_connection, m_root, rootPixels.x(), rootPixels.y(), rootPixels.width(),
                          rootPixels.height(), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment.id(), 0),
        &rawError));
    const Reply<xcb_generic_error_t> error(rawError);
    const int sourceBytesPerLine = bytesPerLine(rootPixels.width());
    if (!reply || reply->size < quint64(sourceBytesPerLine) * quint64(rootPixels.height()))
        throw grabFailure(error.get());
    return filledImage(rootPixels.size(), [&](QImage& image) {
        copyOpaque(m_segment.data(), sourceBytesPerLine, image, 0, rootPixels.height());
    });
}

QImage X11ScreenGrabber::grabInBands(const QRect& rootPixels)
{
    const int sourceBytesPerLine = bytesPerLine(rootPixels.width());
    const int rowsPerBand = std::max(1, bandBytes / sourceBytesPerLine);
    const auto rowsIn = [&](int top) { return std::min(rowsPerBand, rootPixels.height() - top); };
    // Every band is asked for before the first answer is read, so the server works while we copy.
    std::vector<xcb_get_image_cookie_t> bands;
    for (int top = 0; top < rootPixels.height(); top += rowsPerBand) {
        bands.push_back(xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, rootPixels.x(),
                                      rootPixels.y() + top, rootPixels.width(), rowsIn(top), ~0u));
    }
    return filledImage(rootPixels.size(), [&](QImage& image) {
        for (std::size_t band = 0; band < bands.size(); ++band) {
            const int top = int(band) * rowsPerBand;
            xcb_generic_error_t* rawError = nullptr;
            const Reply<xcb_get_image_reply_t> reply(
                xcb_get_image_reply(m_connection, bands[band], &rawError));
            const Reply<xcb_generic_error_t> error(rawError);
            if (!reply || xcb_get_image_data_length(reply.get()) < sourceBytesPerLine * rowsIn(top)) {
                for (std::size_t rest = band + 1; rest < bands.size(); ++rest)
                    xcb_discard_reply(m_connection, bands[rest].sequence);
                throw grabFailure(error.get());
            }
            copyOpaque(xcb_get_image_data(reply.get()), sourceBytesPerLine, image, top, rowsIn(top));
        }
    });
}

// Qt converts any visual; it grabs the whole screen so that its pixels stay exact at any scale.
QImage X11ScreenGrabber::grabThroughQt(QScreen& screen, const QRect& pixels)
{
    QImage image = screen.grabWindow(0).toImage();
    if (image.isNull())
        throw grabFailure(nullptr);
    image = image.copy(pixels).convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

template <typename Fill>
QImage X11ScreenGrabber::filledImage(const QSize& size, const Fill& fill)
{
    const auto spare = std::find_if(m_spareImages.begin(), m_spareImages.end(), [&](const QImage& image) {
        return image.size() == size && image.isDetached();
    });
    if (spare != m_spareImages.end()) {
        fill(*spare); // no copy holds these pixels any more: they are written in place
        return *spare;
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        throw QuilloryError(QStringLiteral("There is not enough memory for the screen image."));
    fill(image);
    // A prepared size keeps a second image for the time the first one is still held (by an open
    // editor, say).
    const auto kept = std::count_if(m_spareImages.begin(), m_spareImages.end(),
                                    [&](const QImage& other) { return other.size() == size; });
    if (kept > 0 && kept < sparesPerSize)
        m_spareImages.push_back(image);
    return image;
}
