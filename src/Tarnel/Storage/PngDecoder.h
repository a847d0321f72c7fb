#pragma once

// PNG decoding of files as captures are written: 8-bit RGB or RGBA, not interlaced, and nothing
// besides their header, data and end chunks. Qt's reader takes about 58 ms of processor time for
// one 1920 × 1080 picture, most of it in zlib's inflate and in undoing the rows' filters one byte
// at a time; here ISA-L inflates, and the rows are unfiltered a pixel at a time as they come, in
// about half that. Every other PNG, and one whose data is damaged in any way, is left to Qt's
// reader: this decoder gives exactly the pixels and the format that reader gives, or nothing. Any
// thread may call it.

#include <QIODevice>
#include <QImage>
#include <optional>

namespace PngDecoder {

// The picture of the PNG the device holds from its position on, as RGB32 (RGB) or ARGB32 (RGBA);
// nothing for a PNG of any other kind, for damaged data, and for a picture that, with the file
// itself, takes more memory than import allows a decoder (ImportLimits), which is then not read.
// The device's position is left anywhere.
std::optional<QImage> read(QIODevice& device);

} // namespace PngDecoder
