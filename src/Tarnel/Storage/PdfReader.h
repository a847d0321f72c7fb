#pragma once

// The first page of a PDF as an image at the page's own size: one pixel per point, the page's
// rotation applied, transparent where the page draws nothing. A few hundred bytes of PDF can describe
// drawing that takes hours, inside one drawing operation that nothing can interrupt, so the page is
// rendered by a program of its own (the "pdf" plugin program, PluginLibrary.h), which is killed when
// it passes its time limit, and whose address space is bounded by the page's size, so that a small
// file cannot take the machine's memory either. The program alone loads Poppler.
//
// The program is given the file's path and writes the page to its standard output: a PageHeader as
// soon as the page's size is known, then, once drawn, the rows of premultiplied ARGB32 pixels, top
// to bottom, without padding. The time limit covers loading the document up to the header; the
// page then has as much again, and more for each of its pixels.

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

namespace PdfReader {

inline constexpr std::chrono::milliseconds defaultRenderLimit{10'000};
// Drawing and handing over one pixel, generously: a blank page of 207 million pixels took 5 to 7 s
// of this 41 s on a busy machine.
inline constexpr std::chrono::nanoseconds timePerPixel{200};

// The time a page of that size has after its header, with the given limit.
std::chrono::milliseconds drawingTime(QSize page, std::chrono::milliseconds renderLimit);

// What the program's address space may grow by to draw a page of that size: the page's bitmap,
// its copy as an image, and a margin for what the drawing itself holds. Beyond it Poppler leaves out
// what it cannot allocate, or the program ends.
inline qint64 addressSpaceFor(QSize page)
{
    constexpr qint64 margin = qint64(512) << 20;
    return qint64(page.width()) * page.height() * 4 * 3 + margin;
}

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
