#include "PdfReader.h"

#include "ImportLimits.h"
#include "LibraryLog.h"

#include <poppler-qt6.h>

namespace PdfReader {

std::optional<QImage> readFirstPage(const QString& path)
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
    return image;
}

} // namespace PdfReader
