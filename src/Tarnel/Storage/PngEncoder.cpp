#include "PngEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <vector>

#include <QByteArrayView>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtEndian>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include "QuilloryCore/Parallel.h"

namespace {

// Enough bands to keep every core busy on a capture.
constexpr int rowsPerBand = 64;
// Deflate's window: what a band needs of the bytes before it to compress as one stream would.
constexpr int windowSize = 32768;

struct Settings
{
    // The level the zlib header names.
    int level = 1;
    // Bands are deflated by ISA-L at its level 1 instead of zlib.
    bool quickDeflate = false;
    // Each row takes the filter that promises the smallest output; else every row takes Up.
    bool adaptiveFilters = false;
    // Deflate's strategy for every band.
    int strategy = Z_DEFAULT_STRATEGY;
    // Each band is deflated with runs only too, and keeps the smaller.
    bool triesRuns = false;
    // Each band starts with the window the bands before it leave, as in one stream.
    bool primed = false;
};

// Chosen on a 5K desktop with a photograph as wallpaper (the hard case) and a screenshot of
// interface colours and text. Fast: ISA-L's level 1 after the Up filter, half the CPU of zlib's
// runs of one byte at level 1, for files 1.06 times the size of Qt's writer's (zlib's: 1.17 to
// 1.27). Small: level 7 with filters chosen per row, 0.92 to 0.98 times Qt's size; level 9 took
// five times as long on the photograph for 3 % less.
Settings settingsFor(PngEncoder::Effort effort)
{
    if (effort == PngEncoder::Effort::Fast)
        return {.level = 1, .quickDeflate = true, .adaptiveFilters = false, .strategy = Z_RLE, .triesRuns = false,
                .primed = false};
    return {.level = 7, .quickDeflate = false, .adaptiveFilters = true, .strategy = Z_DEFAULT_STRATEGY,
            .triesRuns = true, .primed = true};
}

// Deflate with a 32 KiB window: the first byte names the method and window, the second the level
// class and makes the pair a multiple of 31.
QByteArray zlibHeader(int level)
{
    const int levelClass = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    const int first = 0x78;
    int second = levelClass << 6;
    second += (31 - (first * 256 + second) % 31) % 31;
    const char header[] = {char(first), char(second)};
    return QByteArray(header, sizeof header);
}

struct Band
{
    std::optional<QByteArray> deflated;
    uLong adler = 0;
    qsizetype length = 0;
};

// Rows [first, end) of the image in the PNG's pixel layout, behind the row above `first` when there
// is one. A band is converted at once: no full-size copy, and no allocation per row.
QImage bandPixels(const QImage& image, int first, int end, QImage::Format format)
{
    const int top = std::max(0, first - 1);
    QImage view(image.constScanLine(top), image.width(), end - top, image.bytesPerLine(), image.format());
    if (!image.colorTable().isEmpty())
        view.setColorTable(image.colorTable());
    return view.convertToFormat(format);
}

enum Filter : char
{
    None,
    Sub,
    Up,
    Average,
    Paeth,
};
constexpr int filterCount = 5;

uchar paethPredictor(int left, int above, int aboveLeft)
{
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    const int aboveOrAboveLeft = toAbove <= toAboveLeft ? above : aboveLeft;
    return uchar(toLeft <= toAbove && toLeft <= toAboveLeft ? left : aboveOrAboveLeft);
}

template <Filter filter> uchar predicted(int left, int above, int aboveLeft)
{
    if constexpr (filter == Sub)
        return uchar(left);
    else if constexpr (filter == Up)
        return uchar(above);
    else if constexpr (filter == Average)
        return uchar((left + above) >> 1);
    else if constexpr (filter == Paeth)
        return paethPredictor(left, above, aboveLeft);
    return 0;
}

// The row filtered with `filter` into out; the neighbours before the row's first pixel and above
// the image's first row are zeros. Returns the sum of the filtered bytes' magnitudes read as signed
// values, the usual estimate of how well a row will compress. The first pixel has no left
// neighbours, so the loop over the others needs no test and vectorises.
template <Filter filter>
uint filterRow(const uchar* row, const uchar* above, int rowLength, int bytesPerPixel, uchar* out)
{
    uint cost = 0;
    for (int x = 0; x < bytesPerPixel; ++x) {
        out[x] = uchar(row[x] - predicted<filter>(0, above[x], 0));
        cost += uint(std::abs(int(qint8(out[x]))));
    }
    for (int x = bytesPerPixel; x < rowLength; ++x) {
        out[x] = uchar(row[x] - predicted<filter>(row[x - bytesPerPixel], above[x], above[x - bytesPerPixel]));
        cost += uint(std::abs(int(qint8(out[x]))));
    }
    return cost;
}

// Each row behind its filter byte, filtered the way that promises the smallest output, or with Up.
// `pixels` starts with the row above the band unless the band starts the image.
QByteArray filteredRows(const QImage& pixels, bool startsWithRowAbove, int rowLength, int bytesPerPixel,
                        bool adaptive)
{
    using RowFilter = uint (*)(const uchar*, const uchar*, int, int, uchar*);
    constexpr RowFilter filters[filterCount] = {filterRow<None>, filterRow<Sub>, filterRow<Up>,
                                                filterRow<Average>, filterRow<Paeth>};
    const int firstRow = startsWithRowAbove ? 1 : 0;
    QByteArray filtered(qsizetype(pixels.height() - firstRow) * (rowLength + 1), Qt::Uninitialized);
    std::vector<uchar> candidates(std::size_t(filterCount) * rowLength);
    const std::vector<uchar> zeros(std::size_t(rowLength), 0);
    char* out = filtered.data();
    for (int y = firstRow; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        const uchar* above = y > 0 ? pixels.constScanLine(y - 1) : zeros.data();
        int best = 0;
        uint bestCost = std::numeric_limits<uint>::max();
        for (int f = adaptive ? 0 : Up; f < (adaptive ? filterCount : Up + 1); ++f) {
            const uint cost = filters[f](row, above, rowLength, bytesPerPixel, &candidates[f * rowLength]);
            if (cost < bestCost) {
                bestCost = cost;
                best = f;
            }
        }
        *out++ = char(best);
        std::memcpy(out, &candidates[best * rowLength], rowLength);
        out += rowLength;
    }
    return filtered;
}

// Raw deflate of one band. Every band but the last ends on a byte boundary with the stream left
// open, so that the next band's bytes follow on directly.
std::optional<QByteArray> deflated(QByteArrayView data, QByteArrayView window, bool endsStream, int level,
                                   int strategy)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, strategy) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&] { deflateEnd(&stream); });
    if (!window.isEmpty() &&
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(window.data()), uInt(window.size())) != Z_OK)
        return std::nullopt;
    // The bound is for a finished stream; a flush adds an empty block of five bytes.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 16, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, endsStream ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = endsStream ? result == Z_STREAM_END
                                     : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    if (!complete)
        return std::nullopt;
    out.truncate(qsizetype(stream.total_out));
    return out;
}

// As deflated() with ISA-L's level 1 and no window, which finds matches several times faster than
// zlib's fastest level and usually more of them.
std::optional<QByteArray> quicklyDeflated(QByteArrayView data, bool endsStream)
{
    thread_local std::vector<uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = levelBuffer.data();
    stream.level_buf_size = uint32_t(levelBuffer.size());
    stream.end_of_stream = endsStream ? 1 : 0;
    stream.flush = endsStream ? NO_FLUSH : SYNC_FLUSH;
    QByteArray out(data.size() + data.size() / 8 + 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data.constData()));
    stream.avail_in = uint32_t(data.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = uint32_t(out.size());
    if (isal_deflate(&stream) != COMP_OK || stream.avail_in != 0)
        return std::nullopt;
    const bool complete = endsStream ? stream.internal_state.state == ZSTATE_END
                                     : stream.internal_state.state == ZSTATE_NEW_HDR;
    if (!complete)
        return std::nullopt;
    out.truncate(qsizetype(stream.total_out));
    return out;
}

// Photographs find few matches but many runs of one byte: a band may be deflated with runs only
// too, keeping the smaller.
std::optional<QByteArray> deflatedBand(QByteArrayView data, QByteArrayView window, bool endsStream,
                                       const Settings& settings)
{
    if (settings.quickDeflate) {
        // zlib's output, which may grow a little more, when ISA-L's does not fit its buffer.
        if (std::optional<QByteArray> quick = quicklyDeflated(data, endsStream))
            return quick;
    }
    std::optional<QByteArray> matched = deflated(data, window, endsStream, settings.level, settings.strategy);
    if (!settings.triesRuns)
        return matched;
    std::optional<QByteArray> runs = deflated(data, window, endsStream, settings.level, Z_RLE);
    if (matched && runs && runs->size() < matched->size())
        return runs;
    return matched;
}

// Bands of at most rowsPerBand rows, as many as a multiple of the threads that share them, so that
// the last round keeps every thread busy (1080p: 24 bands of 45 rows, not 17 of 64 with one alone
// at the end).
int rowsPerParallelBand(int height)
{
    const QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool ? std::max(1, pool->maxThreadCount()) : 1;
    const int rounds = ((height + rowsPerBand - 1) / rowsPerBand + threads - 1) / threads;
    const int bands = rounds * threads;
    return std::max(1, (height + bands - 1) / bands);
}

// Rows whose filtered bytes fill the window.
int windowRows(int rowLength)
{
    return (windowSize + rowLength) / (rowLength + 1);
}

Band encodedBand(const QImage& image, int first, int end, QImage::Format format, int rowLength,
                 const Settings& settings)
{
    // A primed band filters the rows before it again, as their own band does, for its window.
    const int primingRows = settings.primed ? std::min(first, windowRows(rowLength)) : 0;
    const int from = first - primingRows;
    const QImage pixels = bandPixels(image, from, end, format);
    if (pixels.isNull())
        return {};
    const QByteArray filtered =
        filteredRows(pixels, from > 0, rowLength, rowLength / image.width(), settings.adaptiveFilters);
    const qsizetype primingBytes = qsizetype(primingRows) * (rowLength + 1);
    const QByteArrayView own = QByteArrayView(filtered).sliced(primingBytes);
    const QByteArrayView window =
        QByteArrayView(filtered).first(primingBytes).last(std::min<qsizetype>(primingBytes, windowSize));
    const auto* bytes = reinterpret_cast<const Bytef*>(own.data());
    return {deflatedBand(own, window, end == image.height(), settings),
            isal_adler32(1, bytes, uint64_t(own.size())), own.size()};
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk's frame: its length and type before its data, its checksum after.
struct ChunkFrame
{
    QByteArray head;
    QByteArray tail;
};

ChunkFrame chunkFrame(QByteArrayView type, std::initializer_list<QByteArrayView> parts)
{
    const auto checked = [](uint32_t crc, QByteArrayView bytes) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        return crc32_gzip_refl(crc, data, uint64_t(bytes.size()));
    };
    qsizetype length = 0;
    uint32_t crc = checked(0, type);
    for (const QByteArrayView part : parts) {
        length += part.size();
        crc = checked(crc, part);
    }
    return {bigEndian(quint32(length)) + type.toByteArray(), bigEndian(crc)};
}

void appendChunk(QByteArray& png, QByteArrayView type, std::initializer_list<QByteArrayView> parts)
{
    const ChunkFrame frame = chunkFrame(type, parts);
    png.append(frame.head);
    for (const QByteArrayView part : parts)
        png.append(part);
    png.append(frame.tail);
}

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = sizeof signature - 1;
constexpr char bitDepth = 8;
constexpr char rgb = 2;
constexpr char rgba = 6;

// Eight bits per sample, RGB or RGBA, deflate, adaptive filtering and no interlacing.
bool isFastEncodedHeader(QByteArrayView data)
{
    return data.size() == 13 && data[8] == bitDepth && (data[9] == rgb || data[9] == rgba) && data[10] == 0 &&
           data[11] == 0 && data[12] == 0;
}

QByteArray header(const QImage& image, bool hasAlpha)
{
    const char colourType = hasAlpha ? rgba : rgb;
    // Then deflate, adaptive filtering and no interlacing.
    const char format[] = {bitDepth, colourType, 0, 0, 0};
    return bigEndian(quint32(image.width())) + bigEndian(quint32(image.height())) +
           QByteArray(format, sizeof format);
}

// The PNG's chunks framed in order while its bands are encoded on several threads: each band's
// chunk is framed as soon as it and every band before it are done, and goes to the sink at once,
// so that a file can be written while the rest is still being encoded. The whole PNG is put
// together once at the end, in a buffer of its exact size.
class OrderedOutput
{
public:
    OrderedOutput(std::vector<Band>& bands, QByteArray zlibStart, const PngEncoder::Sink& sink)
        : m_bands(bands), m_encoded(bands.size(), false), m_frames(bands.size()),
          m_zlibStart(std::move(zlibStart)), m_sink(sink)
    {
    }

    bool begin(const QByteArray& imageHeader)
    {
        m_start.append(signature, signatureSize);
        appendChunk(m_start, "IHDR", {imageHeader});
        return send({m_start});
    }

    // The band's encoding is in its place; any thread.
    void bandEncoded(std::size_t index)
    {
        const std::lock_guard lock(m_mutex);
        m_encoded[index] = true;
        while (!m_failed && m_next < m_bands.size() && m_encoded[m_next])
            m_failed = !frameBand(m_next++);
    }

    // Nothing when a band could not be compressed or the sink refused its bytes.
    std::optional<QByteArray> finish()
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed || m_next != m_bands.size())
            return std::nullopt;
        QByteArray end;
        appendChunk(end, "IEND", {});
        if (!send({end}))
            return std::nullopt;
        qsizetype size = m_start.size() + m_zlibStart.size() + m_checksum.size() + end.size();
        for (std::size_t i = 0; i < m_bands.size(); ++i)
            size += m_frames[i].head.size() + m_bands[i].deflated->size() + m_frames[i].tail.size();
        QByteArray png;
        png.reserve(size);
        png.append(m_start);
        for (std::size_t i = 0; i < m_bands.size(); ++i) {
            for (const QByteArrayView part : partsOf(i))
                png.append(part);
        }
        png.append(end);
        return png;
    }

private:
    // The band's chunk: frame, zlib header before the first band's data, stream checksum after the
    // last band's.
    std::vector<QByteArrayView> partsOf(std::size_t index) const
    {
        const bool first = index == 0;
        const bool last = index + 1 == m_bands.size();
        return {m_frames[index].head, first ? QByteArrayView(m_zlibStart) : QByteArrayView(),
                *m_bands[index].deflated, last ? QByteArrayView(m_checksum) : QByteArrayView(),
                m_frames[index].tail};
    }

    bool frameBand(std::size_t index)
    {
        const Band& band = m_bands[index];
        if (!band.deflated)
            return false;
        m_adler = adler32_combine(m_adler, band.adler, z_off_t(band.length));
        const bool first = index == 0;
        const bool last = index + 1 == m_bands.size();
        if (last)
            m_checksum = bigEndian(quint32(m_adler));
        const QByteArrayView zlibStart = first ? QByteArrayView(m_zlibStart) : QByteArrayView();
        const QByteArrayView checksum = last ? QByteArrayView(m_checksum) : QByteArrayView();
        m_frames[index] = chunkFrame("IDAT", {zlibStart, *band.deflated, checksum});
        return send(partsOf(index));
    }

    bool send(const std::vector<QByteArrayView>& parts) const
    {
        if (!m_sink)
            return true;
        return std::all_of(parts.begin(), parts.end(),
                           [&](QByteArrayView part) { return part.isEmpty() || m_sink(part); });
    }

    std::vector<Band>& m_bands;
    // Which bands are in place and framed; under the lock.
    std::vector<bool> m_encoded;
    std::vector<ChunkFrame> m_frames;
    const QByteArray m_zlibStart;
    const PngEncoder::Sink& m_sink;
    std::mutex m_mutex;
    // The signature and the header chunk.
    QByteArray m_start;
    // The zlib stream's checksum, once the last band is framed.
    QByteArray m_checksum;
    std::size_t m_next = 0;
    bool m_failed = false;
    uLong m_adler = adler32(0, nullptr, 0);
};

} // namespace

namespace PngEncoder {

std::optional<QByteArray> encode(const QImage& image, Effort effort)
{
    return encode(image, effort, {});
}

std::optional<QByteArray> encode(const QImage& image, Effort effort, const Sink& sink)
{
    const Settings settings = settingsFor(effort);
    if (image.isNull())
        return std::nullopt;
    const bool hasAlpha = image.hasAlphaChannel();
    const QImage::Format format = hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const int rowLength = image.width() * (hasAlpha ? 4 : 3);

    const bool parallel = effort == Effort::Fast;
    const int rows = parallel ? rowsPerParallelBand(image.height()) : rowsPerBand;
    std::vector<Band> bands(std::size_t((image.height() + rows - 1) / rows));
    OrderedOutput output(bands, zlibHeader(settings.level), sink);
    if (!output.begin(header(image, hasAlpha)))
        return std::nullopt;
    const auto encodeBands = [&](int first, int end) {
        const std::size_t index = std::size_t(first / rows);
        bands[index] = encodedBand(image, first, end, format, rowLength, settings);
        output.bandEncoded(index);
    };
    if (parallel) {
        Parallel::forRanges(image.height(), rows, encodeBands);
    } else {
        for (int first = 0; first < image.height(); first += rows)
            encodeBands(first, std::min(first + rows, image.height()));
    }
    return output.finish();
}

bool isFastEncoded(QByteArrayView png)
{
    if (png.size() < fastEncodingMarkSize || !png.startsWith(QByteArrayView(signature, signatureSize)))
        return false;
    const QByteArray fastStart = zlibHeader(settingsFor(Effort::Fast).level);
    bool sawData = false;
    // Chunks: length, type, data, checksum. The bytes may end within one.
    for (qsizetype at = signatureSize; at + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArrayView type = png.sliced(at + 4, 4);
        const QByteArrayView data = png.sliced(at + 8).first(std::min(length, png.size() - at - 8));
        if (at == signatureSize) {
            if (type != "IHDR" || !isFastEncodedHeader(data))
                return false;
        } else if (type == "IDAT") {
            if (!sawData && !data.startsWith(fastStart))
                return false;
            sawData = true;
        } else {
            return type == "IEND" && sawData;
        }
        at += length + 12;
    }
    return sawData;
}

} // namespace PngEncoder
