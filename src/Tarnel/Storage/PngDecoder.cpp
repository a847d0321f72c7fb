#include "PngDecoder.h"

#include "QuilloryCore/Image/TargetClones.h"
#include "Tarnel/Storage/ImportLimits.h"

#include <QtEndian>
#include <cstring>
#include <emmintrin.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <memory>
#include <vector>

namespace PngDecoder {
namespace {

constexpr QByteArrayView signature("\x89PNG\r\n\x1A\n", 8);

struct Header
{
    QSize size;
    // 3 for RGB, 4 for RGBA, a byte each.
    int channels = 0;
};

// The header, the resolution in dots per metre when the file gives it, and the data chunks in
// order.
struct Layout
{
    Header header;
    std::optional<QSize> dotsPerMeter;
    std::vector<QByteArrayView> data;
};

quint32 bigEndianAt(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

std::optional<Header> headerOf(QByteArrayView chunk)
{
    if (chunk.size() != 13)
        return std::nullopt;
    const quint32 width = bigEndianAt(chunk, 0);
    const quint32 height = bigEndianAt(chunk, 4);
    const quint8 depth = chunk[8];
    const quint8 colour = chunk[9];
    const bool plain = chunk[10] == 0 && chunk[11] == 0 && chunk[12] == 0; // deflate, filters, no interlace
    if (width == 0 || height == 0 || width > 0x7fff'ffff || height > 0x7fff'ffff || depth != 8 || !plain)
        return std::nullopt;
    if (colour != 2 && colour != 6)
        return std::nullopt;
    return Header{QSize(int(width), int(height)), colour == 2 ? 3 : 4};
}

// Qt's writer gives every picture its resolution in metres, which Qt's reader takes back.
std::optional<QSize> dotsPerMeterOf(QByteArrayView chunk)
{
    constexpr quint8 metre = 1;
    if (chunk.size() != 9 || quint8(chunk[8]) != metre)
        return std::nullopt;
    const quint32 x = bigEndianAt(chunk, 0);
    const quint32 y = bigEndianAt(chunk, 4);
    if (x == 0 || y == 0 || x > 0x7fff'ffff || y > 0x7fff'ffff)
        return std::nullopt;
    return QSize(int(x), int(y));
}

// Nothing when a chunk is cut short or its CRC is wrong, or when the file holds any chunk but its
// header, resolution, data and end: any other might change the pixels (a transparent colour, a
// gamma) or what Qt's reader gives with them (a colour space, texts).
std::optional<Layout> layoutOf(QByteArrayView png)
{
    if (!png.startsWith(signature))
        return std::nullopt;
    Layout layout;
    for (qsizetype at = signature.size();;) {
        if (png.size() - at < 12)
            return std::nullopt;
        const quint32 length = bigEndianAt(png, at);
        if (length > quint64(png.size() - at - 12))
            return std::nullopt;
        const QByteArrayView typeAndData = png.sliced(at + 4, 4 + qsizetype(length));
        const quint32 crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(typeAndData.data()),
                                            uint64_t(typeAndData.size()));
        if (crc != bigEndianAt(png, at + 8 + qsizetype(length)))
            return std::nullopt;
        const QByteArrayView type = typeAndData.first(4);
        const QByteArrayView data = typeAndData.sliced(4);
        if (at == signature.size()) {
            if (type != "IHDR")
                return std::nullopt;
            const std::optional<Header> header = headerOf(data);
            if (!header)
                return std::nullopt;
            layout.header = *header;
        } else if (type == "pHYs" && !layout.dotsPerMeter && layout.data.empty()) {
            layout.dotsPerMeter = dotsPerMeterOf(data);
            if (!layout.dotsPerMeter)
                return std::nullopt;
        } else if (type == "IDAT") {
            layout.data.push_back(data);
        } else if (type == "IEND") {
            return layout.data.empty() ? std::nullopt : std::optional(std::move(layout));
        } else {
            return std::nullopt;
        }
        at += 12 + qsizetype(length);
    }
}

// The zlib stream that the data chunks hold together, inflated piece by piece.
class DataStream
{
public:
    explicit DataStream(const std::vector<QByteArrayView>& chunks)
        : m_chunks(chunks), m_state(new inflate_state)
    {
        isal_inflate_init(m_state.get());
        m_state->crc_flag = ISAL_ZLIB;
    }

    // Fills `out` with the next `size` bytes; false when the stream ends first or is damaged.
    bool read(quint8* out, qsizetype size) { return inflate(out, size) && m_state->avail_out == 0; }

    // Whether the stream ends here, with its checksum right and nothing after it.
    bool endsHere()
    {
        quint8 beyond;
        return inflate(&beyond, 1) && m_state->block_state == ISAL_BLOCK_FINISH && m_state->avail_out == 1 &&
               m_state->avail_in == 0 && m_next == m_chunks.size();
    }

private:
    // Inflates into `out` until it is full or the stream has ended; false when the data is damaged
    // or runs out.
    bool inflate(quint8* out, qsizetype size)
    {
        m_state->next_out = out;
        m_state->avail_out = uint32_t(size);
        while (m_state->avail_out > 0 && m_state->block_state != ISAL_BLOCK_FINISH) {
            while (m_state->avail_in == 0 && m_next < m_chunks.size()) {
                const QByteArrayView chunk = m_chunks[m_next++];
                m_state->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(chunk.data()));
                m_state->avail_in = uint32_t(chunk.size());
            }
            const uint32_t inBefore = m_state->avail_in;
            const uint32_t outBefore = m_state->avail_out;
            const int result = isal_inflate(m_state.get());
            if (result < 0 || result == ISAL_NEED_DICT)
                return false;
            if (m_state->avail_in == inBefore && m_state->avail_out == outBefore)
                return false;
        }
        return true;
    }

    const std::vector<QByteArrayView>& m_chunks;
    std::size_t m_next = 0;
    // About 40 KiB: kept off the stack of the pool threads that decode.
    std::unique_ptr<inflate_state> m_state;
};

// The Paeth predictor of the PNG specification for the channels of one pixel at once, in 16-bit
// lanes: the left, upper or upper-left neighbour, whichever is nearest to left + upper - upper-left,
// in that order of preference on ties.
__m128i paethPredictor(__m128i left, __m128i upper, __m128i upperLeft)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i towardsUpper = _mm_sub_epi16(upper, upperLeft);
    const __m128i towardsLeft = _mm_sub_epi16(left, upperLeft);
    const __m128i both = _mm_add_epi16(towardsUpper, towardsLeft);
    const __m128i distanceLeft = _mm_max_epi16(towardsUpper, _mm_sub_epi16(zero, towardsUpper));
    const __m128i distanceUpper = _mm_max_epi16(towardsLeft, _mm_sub_epi16(zero, towardsLeft));
    const __m128i distanceUpperLeft = _mm_max_epi16(both, _mm_sub_epi16(zero, both));
    const __m128i nearest = _mm_min_epi16(_mm_min_epi16(distanceLeft, distanceUpper), distanceUpperLeft);
    const __m128i takeLeft = _mm_cmpeq_epi16(distanceLeft, nearest);
    const __m128i takeUpper = _mm_cmpeq_epi16(distanceUpper, nearest);
    const __m128i upperOrUpperLeft =
        _mm_or_si128(_mm_and_si128(takeUpper, upper), _mm_andnot_si128(takeUpper, upperLeft));
    return _mm_or_si128(_mm_and_si128(takeLeft, left), _mm_andnot_si128(takeLeft, upperOrUpperLeft));
}

// Four bytes in 16-bit lanes; for RGB the fourth is the next pixel's, whose lane is never used.
__m128i widened(const quint8* bytes)
{
    qint32 four;
    std::memcpy(&four, bytes, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
}

// Stores four bytes; for RGB the fourth lands on the next pixel's first byte, written after it.
void narrowedInto(quint8* bytes, __m128i lanes)
{
    const qint32 four = _mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
    std::memcpy(bytes, &four, 4);
}

// Each pixel depends on the one before it, so the row goes a pixel at a time, its channels at once.
template <int channels>
void unfilterPaeth(const quint8* filtered, const quint8* above, quint8* out, qsizetype bytes)
{
    const __m128i lowByte = _mm_set1_epi16(0xff);
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = _mm_setzero_si128();
    for (qsizetype x = 0; x < bytes; x += channels) {
        const __m128i upper = widened(above + x);
        left = _mm_and_si128(_mm_add_epi16(widened(filtered + x), paethPredictor(left, upper, upperLeft)),
                             lowByte);
        narrowedInto(out + x, left);
        upperLeft = upper;
    }
}

// Undoes a row's filter; `above` holds the row above (zeros above the first). `filtered`, `above`
// and `out` each have bytes to spare after the row's. False for an unknown filter.
template <int channels>
bool unfilter(quint8 filter, const quint8* filtered, const quint8* above, quint8* out, qsizetype bytes)
{
    switch (filter) {
    case 0:
        std::memcpy(out, filtered, std::size_t(bytes));
        return true;
    case 1:
        std::memcpy(out, filtered, channels);
        for (qsizetype x = channels; x < bytes; ++x)
            out[x] = quint8(filtered[x] + out[x - channels]);
        return true;
    case 2:
        for (qsizetype x = 0; x < bytes; ++x)
            out[x] = quint8(filtered[x] + above[x]);
        return true;
    case 3:
        for (qsizetype x = 0; x < channels; ++x)
            out[x] = quint8(filtered[x] + above[x] / 2);
        for (qsizetype x = channels; x < bytes; ++x)
            out[x] = quint8(filtered[x] + (out[x - channels] + above[x]) / 2);
        return true;
    case 4:
        unfilterPaeth<channels>(filtered, above, out, bytes);
        return true;
    default:
        return false;
    }
}

// The pixels as Qt's RGB32 or ARGB32 (not premultiplied) holds them: the file's red and blue bytes
// trade places, four pixels at a time. For RGB the last four read four bytes beyond the row.
template <int channels> QUILLORY_TARGET_CLONES void convert(const quint8* pixels, QRgb* line, int width)
{
    using Bytes = quint8 __attribute__((vector_size(16)));
    constexpr Bytes opaque = {0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff};
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Bytes four;
        std::memcpy(&four, pixels + x * channels, sizeof four);
        Bytes qt;
        if constexpr (channels == 4)
            qt = __builtin_shufflevector(four, four, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        else
            qt = __builtin_shufflevector(four, four, 2, 1, 0, 0, 5, 4, 3, 0, 8, 7, 6, 0, 11, 10, 9, 0) |
                 opaque;
        std::memcpy(line + x, &qt, sizeof qt);
    }
    for (const quint8* pixel = pixels + x * channels; x < width; ++x, pixel += channels)
        line[x] = qRgba(pixel[0], pixel[1], pixel[2], channels == 4 ? pixel[3] : 0xff);
}

// The row buffers and the inflater besides the file's bytes.
qint64 decoderBytes(const Header& header, qint64 fileBytes)
{
    return fileBytes + 3 * (qint64(header.size.width()) * header.channels + 5) +
           qint64(sizeof(inflate_state));
}

template <int channels> std::optional<QImage> decodeRows(const Layout& layout)
{
    const QSize size = layout.header.size;
    const qsizetype bytes = qsizetype(size.width()) * channels;
    // The filter byte, then the row and the bytes to spare that reading a pixel at a time (Paeth) and
    // four at a time (convert) go beyond it.
    constexpr qsizetype spare = 4;
    std::vector<quint8> filtered(std::size_t(1 + bytes + spare));
    std::vector<quint8> above(std::size_t(bytes + spare));
    std::vector<quint8> current(std::size_t(bytes + spare));
    QImage image(size, channels == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    DataStream stream(layout.data);
    for (int y = 0; y < size.height(); ++y) {
        if (!stream.read(filtered.data(), bytes + 1) ||
            !unfilter<channels>(filtered[0], filtered.data() + 1, above.data(), current.data(), bytes))
            return std::nullopt;
        convert<channels>(current.data(), reinterpret_cast<QRgb*>(image.scanLine(y)), size.width());
        std::swap(above, current);
    }
    if (!stream.endsHere())
        return std::nullopt;
    if (layout.dotsPerMeter) {
        image.setDotsPerMeterX(layout.dotsPerMeter->width());
        image.setDotsPerMeterY(layout.dotsPerMeter->height());
    }
    return image;
}

} // namespace

std::optional<QImage> read(QIODevice& device)
{
    // The signature and the header chunk, read first to know what the whole file would cost.
    constexpr qsizetype headerEnd = 8 + 8 + 13;
    const QByteArray start = device.peek(headerEnd);
    if (start.size() < headerEnd || !start.startsWith(signature) || start.sliced(12, 4) != "IHDR")
        return std::nullopt;
    const std::optional<Header> header = headerOf(start.sliced(16));
    const qint64 fileBytes = device.bytesAvailable();
    if (!header || !ImportLimits::fits(header->size) ||
        !ImportLimits::fitsDecoder(header->size, decoderBytes(*header, fileBytes)))
        return std::nullopt;
    const QByteArray png = device.read(fileBytes);
    const std::optional<Layout> layout = layoutOf(png);
    if (!layout)
        return std::nullopt;
    return layout->header.channels == 4 ? decodeRows<4>(*layout) : decodeRows<3>(*layout);
}

} // namespace PngDecoder
