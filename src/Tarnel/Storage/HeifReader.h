#pragma once

// The primary picture of a HEIF or HEIC file through libheif (Qt has no reader for it on Linux),
// turned and mirrored as the file says. libheif is loaded with the "heif" plugin (PluginLibrary.h)
// on the first read.

#include <QImage>
#include <QString>
#include <optional>

namespace HeifReader {

// Nothing for a file libheif cannot decode, a picture over the import limits, and when the plugin
// cannot be loaded.
std::optional<QImage> read(const QString& path);

// What the plugin exports: read itself, with C linkage, so the picture comes back through a
// pointer (a C function returns no C++ object).
using Read = bool(const QString& path, QImage* picture);
inline constexpr char pluginName[] = "heif";
inline constexpr char readSymbol[] = "quilloryReadHeifPicture";

} // namespace HeifReader
