// The PDF page renderer: the program PdfReader runs for each read, through Poppler. It writes the
// first page to its standard output as PdfReader.h describes, and nothing for a file it refuses.

#include "Tarnel/Storage/ImportLimits.h"
#include "Tarnel/Storage/LibraryLog.h"
#include "Tarnel/Storage/PdfReader.h"

#include <QFile>
#include <QImage>
#include <optional>
#include <poppler-qt6.h>

namespace {

std::optional<QImage> firstPage(const QString& path)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return std::nullopt;
    const QSizeF points = page->pageSizeF();
    if (!ImportLimits::fits(points)) {
        qCInfo(lcLibrary) << "Refused a PDF page of" << points << "points: over the import limits";
        return std::nullopt;
    }
    document->setPaperColor(Qt::transparent);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    constexpr double pointsPerInch = 72;
    const QImage image = page->renderToImage(pointsPerInch, pointsPerInch);
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool write(QFile& output, const void* data, qint64 size)
{
    return output.write(static_cast<const char*>(data), size) == size;
}

bool writePage(const QImage& page)
{
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return false;
    const PdfReader::PageHeader header{page.width(), page.height()};
    if (!write(output, &header, sizeof header))
        return false;
    for (int y = 0; y < page.height(); ++y) {
        if (!write(output, page.constScanLine(y), qint64(page.width()) * 4))
            return false;
    }
    return output.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::optional<QImage> page = firstPage(QFile::decodeName(argv[1]));
    return page && writePage(*page) ? 0 : 1;
}
