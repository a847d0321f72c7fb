#include "ImageDataCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace ImageDataCheck {
namespace {

// The device's bytes by index, read through a window that moves with the reads. Reads past the end
// or that the device fails answer nothing.
class Bytes
{
public:
    explicit Bytes(QIODevice& device) : m_device(device), m_size(device.size()) {}

    qint64 size() const { return m_size; }

    std::optional<quint8> at(qint64 i)
    {
        if (!holds(i) && !load(i))
            return std::nullopt;
        return quint8(m_window[qsizetype(i - m_windowStart)]);
    }

    // The index of the first `byte` at or after i, or nothing before the end.
    std::optional<qint64> find(quint8 byte, qint64 i)
    {
        for (; i < m_size; i = m_windowStart + m_window.size()) {
            if (!holds(i) && !load(i))
                return std::nullopt;
            const qsizetype found = m_window.indexOf(char(byte), qsizetype(i - m_windowStart));
            if (found >= 0)
                return m_windowStart + found;
        }
        return std::nullopt;
    }

private:
    bool holds(qint64 i) const { return i >= m_windowStart && i < m_windowStart + m_window.size(); }

    bool load(qint64 i)
    {
        constexpr qint64 windowBytes = 64 * 1024;
        if (i < 0 || i >= m_size || !m_device.seek(i))
            return false;
        m_window = m_device.read(windowBytes);
        m_windowStart = i;
        return !m_window.isEmpty();
    }

    QIODevice& m_device;
    const qint64 m_size;
    QByteArray m_window;
    qint64 m_windowStart = 0;
};

// Multi-byte reads go through these, and answer nothing past the end.
std::optional<quint32> bigEndian(Bytes& data, qint64 i, int size)
{
    quint32 value = 0;
    for (int k = 0; k < size; ++k) {
        const std::optional<quint8> byte = data.at(i + k);
        if (!byte)
            return std::nullopt;
        value = (value << 8) | *byte;
    }
    return value;
}

std::optional<quint32> littleEndian(Bytes& data, qint64 i, int size)
{
    quint32 value = 0;
    for (int k = size - 1; k >= 0; --k) {
        const std::optional<quint8> byte = data.at(i + k);
        if (!byte)
            return std::nullopt;
        value = (value << 8) | *byte;
    }
    return value;
}

bool startsWith(Bytes& data, QByteArrayView signature)
{
    for (qsizetype k = 0; k < signature.size(); ++k) {
        if (data.at(k) != quint8(signature[k]))
            return false;
    }
    return true;
}

// Chunks of length, type, data and CRC up to IEND.
Findings examinePng(Bytes& data)
{
    qint64 i = 8;
    for (;;) {
        const std::optional<quint32> length = bigEndian(data, i, 4);
        const std::optional<quint32> type = bigEndian(data, i + 4, 4);
        if (!length || !type || qint64(*length) + 12 > data.size() - i)
            return {false, 0};
        if (*type == 0x49454E44) // "IEND"
            return {true, 0};
        i += 12 + qint64(*length);
    }
}

struct JpegFrame
{
    quint32 width = 0;
    quint32 height = 0;
    bool progressive = false;
    // Horizontal and vertical sampling of each component.
    std::vector<std::pair<int, int>> sampling;

    // Two bytes for each of the 64 coefficients of every block of every component.
    qint64 coefficientBytes() const
    {
        int maxH = 1;
        int maxV = 1;
        for (const auto& [h, v] : sampling) {
            maxH = std::max(maxH, h);
            maxV = std::max(maxV, v);
        }
        qint64 bytes = 0;
        for (const auto& [h, v] : sampling) {
            const qint64 blocksWide = (qint64(width) * h + 8 * maxH - 1) / (8 * maxH);
            const qint64 blocksHigh = (qint64(height) * v + 8 * maxV - 1) / (8 * maxV);
            bytes += blocksWide * blocksHigh * 64 * 2;
        }
        return bytes;
    }
};

bool isFrameMarker(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandalone(quint8 marker)
{
    return marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7);
}

// The frame header whose segment data starts at i.
JpegFrame readFrame(Bytes& data, qint64 i, quint8 marker)
{
    JpegFrame frame;
    frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    frame.height = bigEndian(data, i + 1, 2).value_or(0);
    frame.width = bigEndian(data, i + 3, 2).value_or(0);
    const int components = int(bigEndian(data, i + 5, 1).value_or(0));
    for (int c = 0; c < components; ++c) {
        const std::optional<quint32> factors = bigEndian(data, i + 6 + 3 * c + 1, 1);
        if (factors)
            frame.sampling.emplace_back(std::max(1u, *factors >> 4), std::max(1u, *factors & 0x0F));
    }
    return frame;
}

// Past the entropy-coded data of a scan that starts at i: to the next marker that is neither a
// stuffed zero, a restart nor fill. Nothing when the data ends first.
std::optional<qint64> skipScanData(Bytes& data, qint64 i)
{
    for (;;) {
        const std::optional<qint64> found = data.find(0xFF, i);
        if (!found)
            return std::nullopt;
        i = *found;
        const std::optional<quint8> next = data.at(i + 1);
        if (!next)
            return std::nullopt;
        if (*next == 0x00 || (*next >= 0xD0 && *next <= 0xD7))
            i += 2;
        else if (*next == 0xFF)
            ++i;
        else
            return i;
    }
}

bool isMetadata(quint8 marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// Markers and their segments up to the end-of-image marker. A progressive JPEG, or one whose
// components come in several scans, is decoded through the coefficients of the whole image.
Findings examineJpeg(Bytes& data)
{
    // Far above what cameras and editors write, among them the depth maps and second pictures
    // that some phones keep in a few megabytes of application segments.
    constexpr int maxSegments = 4096;
    constexpr qint64 maxMetadataBytes = qint64(4) << 20;
    JpegFrame frame;
    int scans = 0;
    int segments = 0;
    qint64 metadataBytes = 0;
    qint64 i = 2;
    for (;;) {
        const std::optional<qint64> found = data.find(0xFF, i);
        if (!found)
            return {false, 0};
        i = *found;
        while (data.at(i) == 0xFF)
            ++i;
        const std::optional<quint8> read = data.at(i++);
        if (!read)
            return {false, 0};
        const quint8 marker = *read;
        if (marker == 0xD9) {
            const bool wholeImage = frame.progressive || scans > 1;
            return {true, wholeImage ? frame.coefficientBytes() : 0};
        }
        if (isStandalone(marker))
            continue;
        const std::optional<quint32> length = bigEndian(data, i, 2);
        if (!length || *length < 2 || qint64(*length) > data.size() - i)
            return {false, 0};
        if (isFrameMarker(marker))
            frame = readFrame(data, i + 2, marker);
        if (isMetadata(marker))
            metadataBytes += *length;
        if (++segments > maxSegments || metadataBytes > maxMetadataBytes) {
            Findings findings;
            findings.excessiveSegments = true;
            return findings;
        }
        i += *length;
        if (marker == 0xDA) {
            ++scans;
            const std::optional<qint64> end = skipScanData(data, i);
            if (!end)
                return {false, 0};
            i = *end;
        }
    }
}

// Sub-blocks of a size byte and that many bytes, up to an empty one; nothing when the data ends
// first.
std::optional<qint64> skipSubBlocks(Bytes& data, qint64 i)
{
    for (;;) {
        const std::optional<quint32> size = littleEndian(data, i, 1);
        if (!size)
            return std::nullopt;
        i += 1 + *size;
        if (*size == 0)
            return i;
    }
}

std::optional<qint64> skipColourTable(Bytes& data, qint64 i, qint64 flagsAt)
{
    const std::optional<quint32> flags = littleEndian(data, flagsAt, 1);
    if (!flags)
        return std::nullopt;
    return i + ((*flags & 0x80) ? 3 * (qint64(2) << (*flags & 0x07)) : 0);
}

// Header, colour table, then extensions and images; data that ends between blocks has every image
// it started whole.
Findings examineGif(Bytes& data)
{
    std::optional<qint64> i = skipColourTable(data, 13, 10);
    while (i && *i < data.size()) {
        const std::optional<quint8> block = data.at(*i);
        if (!block)
            return {false, 0};
        if (block == 0x3B)
            return {true, 0};
        if (block == 0x21) {
            i = skipSubBlocks(data, *i + 2);
        } else if (block == 0x2C) {
            i = skipColourTable(data, *i + 10, *i + 9);
            if (i)
                i = skipSubBlocks(data, *i + 1);
        } else {
            // Not ours to judge: the reader decides.
            return {true, 0};
        }
    }
    return {i.has_value() && *i == data.size(), 0};
}

// Uncompressed rows, each padded to four bytes, from the pixel offset on.
Findings examineBmp(Bytes& data)
{
    const std::optional<quint32> pixelOffset = littleEndian(data, 10, 4);
    const std::optional<quint32> headerSize = littleEndian(data, 14, 4);
    if (!pixelOffset || !headerSize)
        return {false, 0};
    const bool core = *headerSize == 12;
    const std::optional<quint32> width = littleEndian(data, 18, core ? 2 : 4);
    const std::optional<quint32> height = littleEndian(data, core ? 20 : 22, core ? 2 : 4);
    const std::optional<quint32> bitsPerPixel = littleEndian(data, core ? 24 : 28, 2);
    const std::optional<quint32> compression = core ? std::optional<quint32>(0) : littleEndian(data, 30, 4);
    if (!width || !height || !bitsPerPixel || !compression)
        return {false, 0};
    if (*compression != 0 && *compression != 3 && *compression != 6)
        return {true, 0};
    const qint64 rows = core ? qint64(*height) : std::abs(qint64(qint32(*height)));
    const qint64 rowBytes = (qint64(qint32(*width)) * *bitsPerPixel + 31) / 32 * 4;
    return {qint64(*pixelOffset) + rowBytes * rows <= data.size(), 0};
}

} // namespace

Findings examine(QIODevice& device)
{
    Bytes data(device);
    if (startsWith(data, "\x89PNG\r\n\x1A\n")) {
        Findings findings = examinePng(data);
        findings.png = true;
        return findings;
    }
    if (startsWith(data, "\xFF\xD8")) {
        Findings findings = examineJpeg(data);
        findings.jpeg = true;
        return findings;
    }
    if (startsWith(data, "GIF87a") || startsWith(data, "GIF89a"))
        return examineGif(data);
    if (startsWith(data, "BM"))
        return examineBmp(data);
    return {};
}

} // namespace ImageDataCheck
