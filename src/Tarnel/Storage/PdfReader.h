#pragma once

// The first page of a PDF as an image at the page's own size: one pixel per point, the page's
// rotation applied, transparent where the page draws nothing. A few kilobytes of PDF can describe
// drawing that takes hours (forms drawing forms many times over), so the render is given a time
// limit and abandoned after it.
//
// Poppler is loaded with the "pdf" plugin (PluginLibrary.h) on the first read.

#include <QImage>
#include <QString>
#include <chrono>
#include <optional>

namespace PdfReader {

inline constexpr std::chrono::milliseconds defaultRenderLimit{10'000};

// Nothing for a file that is no PDF, is locked by a password, has no page, a page over the limits
// or one that does not render within the time limit, and when the plugin cannot be loaded.
std::optional<QImage> readFirstPage(const QString& path,
                                    std::chrono::milliseconds renderLimit = defaultRenderLimit);

// What the plugin exports: readFirstPage itself.
using ReadFirstPage = std::optional<QImage>(const QString& path, std::chrono::milliseconds renderLimit);
inline constexpr char pluginName[] = "pdf";
inline constexpr char readSymbol[] = "quilloryReadPdfFirstPage";

} // namespace PdfReader
