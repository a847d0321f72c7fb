#pragma once

// The primary picture of a HEIF or HEIC file through libheif (Qt has no reader for it on Linux),
// turned and mirrored as the file says.

#include <QImage>
#include <QString>
#include <optional>

namespace HeifReader {

// Nothing for a file libheif cannot decode or a picture over the import limits.
std::optional<QImage> read(const QString& path);

} // namespace HeifReader
