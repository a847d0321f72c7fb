#pragma once

// The PNG file a picture arrived as (a desktop's screenshot), kept beside the picture while it
// travels to the library, so that the library writes the file as it came instead of encoding the
// same pixels again. The picture is known by its identity (QImage::cacheKey(): copies share it, a
// changed copy does not), and only a file of 8-bit RGB or RGBA pixels counts, whose decoding
// gives back exactly those pixels. One file is kept: the latest. Safe from any thread.

#include <QByteArray>
#include <QImage>
#include <optional>

namespace PngSource {

// Notes `png` as the file that `image` was decoded from.
void remember(const QImage& image, const QByteArray& png);

// The file `image` was decoded from, when it is the picture remembered last and unchanged since;
// forgotten once taken.
std::optional<QByteArray> take(const QImage& image);

} // namespace PngSource
