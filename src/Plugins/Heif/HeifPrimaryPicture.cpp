// The HEIF plugin: HeifReader's reading, through libheif.

#include "Tarnel/Storage/HeifReader.h"
#include "Tarnel/Storage/ImportLimits.h"
#include "Tarnel/Storage/LibraryLog.h"

#include <QFile>
#include <libheif/heif.h>
#include <memory>
#include <type_traits>

namespace {

// Reads the primary picture of a HEIF file into a QImage, or gives nothing when a step fails. The
// path leads to a context, the context to a handle, and the handle to decoded pixels, which are
// copied out at the end. Each libheif object sits in a unique_ptr whose deleter calls the matching
// libheif release function, so an early return frees whatever was obtained so far.
struct ContextDeleter
{
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter
{
    void operator()(heif_image* image) const { heif_image_release(image); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

void initialiseOnce()
{
    // A local static is initialised a single time, even when several threads arrive together.
    static const heif_error initialised = heif_init(nullptr);
    Q_UNUSED(initialised);
}

Handle primaryImage(heif_context* context)
{
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok)
        return nullptr;
    return Handle(handle);
}

Image decodeRgba(heif_image_handle* handle)
{
    heif_image* image = nullptr;
    // Interleaved RGBA gives one plane of four bytes per pixel, as QImage's RGBA8888 formats
    // expect.
    if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return nullptr;
    return Image(image);
}

std::optional<QImage> primaryPicture(const QString& path)
{
    initialiseOnce();
    const Context context(heif_context_alloc());
    if (!context ||
        heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code !=
            heif_error_Ok)
        return std::nullopt;
    const Handle handle = primaryImage(context.get());
    if (!handle)
        return std::nullopt;
    // The handle's size is the picture's after its turns, before anything is decoded.
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    // Checked before decodeRgba, so an oversized picture is refused without its pixels being
    // decoded.
    if (!ImportLimits::fits(size)) {
        qCInfo(lcLibrary) << "Refused a HEIF picture of" << size << "pixels: over the import limits";
        return std::nullopt;
    }
    const Image image = decodeRgba(handle.get());
    if (!image)
        return std::nullopt;
    int stride = 0;
    // The stride is the row length in bytes and may include padding: 100 pixels need 400 bytes,
    // but a row may take more.
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const QSize decoded(heif_image_get_width(image.get(), heif_channel_interleaved),
                        heif_image_get_height(image.get(), heif_channel_interleaved));
    // The QImage below is laid over the plane using the handle's size, so a smaller plane would be
    // read past its end.
    if (!pixels || decoded != size)
        return std::nullopt;
    const QImage::Format format = heif_image_handle_is_premultiplied_alpha(handle.get())
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    // The decoded plane belongs to libheif: copy it before the image is released.
    return QImage(pixels, size.width(), size.height(), stride, format).copy();
}

} // namespace

// On false, *picture is left untouched.
extern "C" Q_DECL_EXPORT bool quilloryReadHeifPicture(const QString& path, QImage* picture)
{
    std::optional<QImage> read = primaryPicture(path);
    if (read)
        *picture = std::move(*read);
    return read.has_value();
}
// A C symbol carries no parameter types, so a signature differing from HeifReader::Read must be
// stopped here, at compile time.
static_assert(std::is_same_v<decltype(quilloryReadHeifPicture), HeifReader::Read>);
