// The PDF page renderer: the program PdfReader runs for each read, through Poppler. It writes the
// first page to its standard output as PdfReader.h describes, and nothing for a file it refuses.

#include "Tarnel/Storage/ImportLimits.h"
#include "Tarnel/Storage/LibraryLog.h"
#include "Tarnel/Storage/PdfReader.h"

#include <QFile>
#include <QImage>
#include <cmath>
#include <optional>
#include <poppler-qt6.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bool write(QFile& output, const void* data, qint64 size)
{
    return output.write(static_cast<const char*>(data), size) == size;
}

// The address space the program holds now: its code, its libraries and the document.
qint64 addressSpaceBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    bool parsed = false;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&parsed);
    return parsed ? pages * sysconf(_SC_PAGESIZE) : -1;
}

// Drawing holds the page's bitmap, its copy as an image and what the drawing itself needs, all
// within PdfReader::addressSpaceFor; beyond it an allocation fails, however little the file (a few
// dashed paths can ask for gigabytes): Poppler leaves out what it could not allocate, or the program
// ends.
bool limitAddressSpace(QSize page)
{
    const qint64 now = addressSpaceBytes();
    if (now < 0)
        return false;
    const rlim_t limit = rlim_t(now + PdfReader::addressSpaceFor(page));
    const rlimit bound{limit, limit};
    return setrlimit(RLIMIT_AS, &bound) == 0;
}

std::optional<QImage> render(Poppler::Document& document, Poppler::Page& page, QSize size)
{
    // Without the hint the raster backend fills the page with the paper colour, and a transparent
    // one comes out black, under black text.
    document.setRenderHint(Poppler::Document::IgnorePaperColor);
    document.setRenderHint(Poppler::Document::Antialiasing);
    document.setRenderHint(Poppler::Document::TextAntialiasing);
    constexpr double pointsPerInch = 72;
    QImage image = page.renderToImage(pointsPerInch, pointsPerInch);
    if (image.isNull())
        return std::nullopt;
    // In place where Qt can, so that the page is not held twice more.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != size)
        image = image.copy(QRect(QPoint(), size));
    return image;
}

bool writeRows(QFile& output, const QImage& page)
{
    for (int y = 0; y < page.height(); ++y) {
        if (!write(output, page.constScanLine(y), qint64(page.width()) * 4))
            return false;
    }
    return output.flush();
}

// The header goes out as soon as the page's size is known, so that the reader gives a large page
// the time it needs; then the page is drawn and its rows follow.
bool writeFirstPage(const QString& path, QFile& output)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return false;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return false;
    const QSizeF points = page->pageSizeF();
    if (!ImportLimits::fits(points)) {
        qCInfo(lcLibrary) << "Refused a PDF page of" << points << "points: over the import limits";
        return false;
    }
    const QSize size(int(std::ceil(points.width())), int(std::ceil(points.height())));
    const PdfReader::PageHeader header{size.width(), size.height()};
    if (!write(output, &header, sizeof header) || !output.flush() || !limitAddressSpace(size))
        return false;
    const std::optional<QImage> image = render(*document, *page, size);
    return image && writeRows(output, *image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return 1;
    return writeFirstPage(QFile::decodeName(argv[1]), output) ? 0 : 1;
}
