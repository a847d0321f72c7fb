#pragma once

// The first page of a PDF as an image at the page's own size: one pixel per point, the page's
// rotation applied, transparent where the page draws nothing.

#include <QImage>
#include <QString>
#include <optional>

namespace PdfReader {

// Nothing for a file that is no PDF, is locked by a password, has no page or a page over the limits.
std::optional<QImage> readFirstPage(const QString& path);

} // namespace PdfReader
