#pragma once

// The first page of a PDF as an image at the page's own size: one pixel per point, the page's
// rotation applied, transparent where the page draws nothing. A few hundred bytes of PDF can describe
// drawing that takes hours, inside one drawing operation that nothing can interrupt, so the page is
// rendered by a program of its own (the "pdf" plugin program, PluginLibrary.h), which is killed when
// it passes the time limit. The program alone loads Poppler.
//
// The program is given the file's path and writes the page to its standard output: a PageHeader,
// then the rows of premultiplied ARGB32 pixels, top to bottom, without padding.

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace PdfReader {

inline constexpr std::chrono::milliseconds defaultRenderLimit{10'000};

// Nothing for a file that is no PDF, is locked by a password, has no page, a page over the limits
// or one that does not render within the time limit, and when the program cannot be run.
std::optional<QImage> readFirstPage(const QString& path,
                                    std::chrono::milliseconds renderLimit = defaultRenderLimit);

inline constexpr char programName[] = "pdf";

// In the byte order of the machine, which runs both sides.
struct PageHeader
{
    qint32 width = 0;
    qint32 height = 0;
};

} // namespace PdfReader
