#include "PictureCompaction.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/PictureDigest.h"
#include "Tarnel/Storage/PngEncoder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

// Nothing for anything but a regular file: a link could point anywhere.
std::optional<PictureCompaction::FileStamp> stampOf(const QString& path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return PictureCompaction::FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                                        ns(status.st_mtim), ns(status.st_ctim)};
}

// The bytes of the file while it is still the version with that stamp.
std::optional<QByteArray> bytesOf(const QString& path, const PictureCompaction::FileStamp& stamp)
{
    if (stampOf(path) != stamp)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (stampOf(path) != stamp || bytes.size() != stamp.size)
        return std::nullopt;
    return bytes;
}

// Whether the file starts as the fast encoding writes one, read without the rest of it.
bool startsFastEncoded(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           PngEncoder::isFastEncoded(file.read(PngEncoder::fastEncodingMarkSize));
}

// The edit document as it must be once the picture is replaced: `agrees` unless it exists and does
// not name the replaced bytes; `staged` when there is one to write.
struct DocumentRewrite
{
    bool agrees = true;
    std::optional<FileOperations::StagedFile> staged;
};

// Under the gate's lock, which every writer of the document holds.
DocumentRewrite documentRewrite(const PictureCompaction::Target& target, const QByteArray& replaced,
                                const QByteArray& replacement)
{
    if (target.kind != PictureCompaction::Kind::Picture)
        return {};
    const QString path = EditSideFiles::documentPath(target.id);
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT)
        return {};
    const std::optional<QByteArray> document = EditSideFiles::readDocument(target.id);
    const std::optional<QByteArray> rewritten =
        document ? EditDocument::withPictureDigest(*document, PictureDigest::of(replaced),
                                                   PictureDigest::of(replacement))
                 : std::nullopt;
    if (!rewritten)
        return {false, std::nullopt};
    DocumentRewrite rewrite;
    rewrite.staged.emplace(path, *rewritten);
    // The record's edit time says which document it has seen; this one holds the same edit.
    rewrite.staged->keepModificationTimeOf(path);
    return rewrite;
}

// The picture as the reader gives it, in one format for comparing.
QImage decoded(const QByteArray& png)
{
    QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace

namespace PictureCompaction {

Target target(const QUuid& id, const QString& path, Kind kind, const EditSaveGate& gate)
{
    return {id, path, kind, gate.latestChange(id), stampOf(path).value_or(FileStamp())};
}

Result compact(const Target& target, EditSaveGate& gate)
{
    if (!gate.isLatestChange(target.id, target.change))
        return Result::Changed;
    if (stampOf(target.path) != target.stamp)
        return Result::Changed;
    if (!startsFastEncoded(target.path))
        return Result::NotFastEncoded;
    const std::optional<QByteArray> current = bytesOf(target.path, target.stamp);
    if (!current)
        return Result::Changed;
    if (!PngEncoder::isFastEncoded(*current))
        return Result::NotFastEncoded;
    const QImage picture = decoded(*current);
    if (picture.isNull())
        return Result::Unreadable;
    const std::optional<QByteArray> small = PngEncoder::encode(picture, PngEncoder::Effort::Small);
    if (!small || small->size() >= current->size())
        return Result::NotSmaller;
    if (decoded(*small) != picture)
        return Result::Unreadable;
    try {
        FileOperations::StagedFile staged(target.path, *small);
        bool replaced = false;
        const bool latest = gate.runIfLatestChange(target.id, target.change, [&] {
            if (bytesOf(target.path, target.stamp) != current)
                return;
            DocumentRewrite document = documentRewrite(target, *current, *small);
            if (!document.agrees)
                return;
            if (document.staged)
                document.staged->commit();
            staged.commit();
            replaced = true;
        });
        return latest && replaced ? Result::Replaced : Result::Changed;
    } catch (const QuilloryError&) {
        return Result::Failed;
    }
}

} // namespace PictureCompaction
