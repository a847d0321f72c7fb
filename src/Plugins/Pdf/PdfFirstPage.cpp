// The PDF plugin: PdfReader's reading, through Poppler.

#include "Tarnel/Storage/ImportLimits.h"
#include "Tarnel/Storage/LibraryLog.h"
#include "Tarnel/Storage/PdfReader.h"

#include <QDeadlineTimer>
#include <poppler-qt6.h>
#include <type_traits>

namespace {

// Poppler asks this between drawing operations, also inside forms; the payload is the deadline.
bool isPastDeadline(const QVariant& deadlineNSecs)
{
    return QDeadlineTimer::current().deadlineNSecs() >= deadlineNSecs.toLongLong();
}

} // namespace

extern "C" Q_DECL_EXPORT std::optional<QImage> quilloryReadPdfFirstPage(const QString& path,
                                                                        std::chrono::milliseconds renderLimit)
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
    const QDeadlineTimer deadline(renderLimit);
    const QImage image =
        page->renderToImage(pointsPerInch, pointsPerInch, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr,
                            nullptr, &isPastDeadline, QVariant::fromValue(deadline.deadlineNSecs()));
    // An abandoned render gives what was drawn until then.
    if (deadline.hasExpired()) {
        qCInfo(lcLibrary) << "Refused a PDF page that did not render within" << renderLimit.count() << "ms";
        return std::nullopt;
    }
    if (image.isNull())
        return std::nullopt;
    return image;
}
static_assert(std::is_same_v<decltype(quilloryReadPdfFirstPage), PdfReader::ReadFirstPage>);
