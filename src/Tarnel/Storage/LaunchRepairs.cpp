#include "LaunchRepairs.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/PendingDeletion.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotContext.h"
#include "Tarnel/Storage/ScreenshotTable.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Every name in the folder, hidden ones included (never "." and ".."), in the order the file system
// gives them; nothing when the folder cannot be listed.
std::optional<QStringList> entryNames(const QString& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(QFile::encodeName(folder).toStdString(), error);
    QStringList names;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        names << QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native()));
    if (error)
        return std::nullopt;
    return names;
}

bool exists(const QString& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error).type() !=
           std::filesystem::file_type::not_found;
}

std::vector<Screenshot*> recordsIn(ScreenshotContext& context, const QString& folder)
{
    const QString prefix = folder + QLatin1Char('/');
    std::vector<Screenshot*> records;
    for (Screenshot* screenshot : context.fetchAll()) {
        if (screenshot->filePath().startsWith(prefix))
            records.push_back(screenshot);
    }
    return records;
}

// "name.ext" with counter 2 gives "name (2).ext"; a name without an extension, "name (2)". A leading
// dot starts a hidden name, not an extension.
QString numberedName(const QString& name, int counter)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("%1 (%2)").arg(name).arg(counter);
    return QStringLiteral("%1 (%2)%3").arg(name.left(dot)).arg(counter).arg(name.mid(dot));
}

// The path the file got, or nothing when it could not move.
std::optional<QString> moveUnderFreeName(const QString& source, const QString& folder)
{
    const QString name = QFileInfo(source).fileName();
    for (int counter = 1;; ++counter) {
        const QString target =
            folder + QLatin1Char('/') + (counter == 1 ? name : numberedName(name, counter));
        const std::error_code error = FileOperations::moveWithoutReplacing(source, target);
        if (!error)
            return target;
        if (error != std::errc::file_exists)
            return std::nullopt;
    }
}

// Regular files only, hidden ones included; links are left alone.
QFileInfoList filesIn(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
}

bool holdsCompletePicture(const QString& path)
{
    return ImageFileReader::read(path).has_value();
}

// A temporary file this young may belong to a save that is still running, here or in another
// instance.
bool isOldTemporary(const QFileInfo& file, const QDateTime& now)
{
    constexpr qint64 settledSeconds = 60;
    return FileOperations::isTemporaryName(file.fileName()) && file.lastModified().secsTo(now) > settledSeconds;
}

// Clean-up ignores its own errors: what cannot be moved or removed stays for the next launch.
void settleTemporaryFiles(const FileService& files, const QString& sideFolder, const QDateTime& now)
{
    for (const QFileInfo& file : filesIn(files.saveDirectory())) {
        if (!isOldTemporary(file, now))
            continue;
        if (FileOperations::isNewFileTemporaryName(file.fileName()) && holdsCompletePicture(file.filePath())) {
            try {
                files.nameAsNewPicture(file.filePath(), file.lastModified());
                continue;
            } catch (const QuilloryError& error) {
                qCInfo(lcStore) << "Couldn't name a picture left under a temporary name:" << error.description();
            }
        }
        QFile::remove(file.filePath());
    }
    for (const QFileInfo& file : filesIn(sideFolder)) {
        if (isOldTemporary(file, now))
            QFile::remove(file.filePath());
    }
}

} // namespace

void LaunchRepairs::fixSaveFolderCase(const QString& folder, ScreenshotContext& context, const Move& move)
{
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    const QString expected = info.fileName();
    const std::optional<QStringList> names = entryNames(parent);
    if (!names || names->contains(expected))
        return;
    const auto found = std::find_if(names->cbegin(), names->cend(), [&](const QString& name) {
        return name.compare(expected, Qt::CaseInsensitive) == 0;
    });
    if (found == names->cend())
        return;

    const QString foundPath = parent + QLatin1Char('/') + *found;
    const QString temporary =
        QStringLiteral("%1/%2 %3")
            .arg(parent, expected, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Each move answers its error, empty once moved.
    if (move(foundPath, temporary))
        return;
    if (move(temporary, folder)) {
        move(temporary, foundPath);
        return;
    }
    for (Screenshot* screenshot : recordsIn(context, foundPath))
        screenshot->setFilePath(folder + screenshot->filePath().mid(foundPath.size()));
    context.saveIgnoringErrors();
}

void LaunchRepairs::migrateLegacyFolder(const QString& legacyFolder, const QString& folder,
                                        ScreenshotContext& context)
{
    if (!exists(legacyFolder))
        return;
    try {
        FileOperations::createFolder(folder);
    } catch (const QuilloryError& error) {
        qCInfo(lcStore) << "Couldn't create the picture folder:" << error.description();
    }

    for (Screenshot* screenshot : recordsIn(context, legacyFolder)) {
        if (const std::optional<QString> moved = moveUnderFreeName(screenshot->filePath(), folder))
            screenshot->setFilePath(*moved);
    }
    context.saveIgnoringErrors();

    // What no record names moves only where its name is free, and otherwise stays behind.
    for (const QString& name : entryNames(legacyFolder).value_or(QStringList()))
        FileOperations::moveWithoutReplacing(legacyFolder + QLatin1Char('/') + name,
                                             folder + QLatin1Char('/') + name);

    // Never a recursive removal: a file may have arrived since the listing.
    const std::optional<QStringList> remaining = entryNames(legacyFolder);
    if (remaining && remaining->isEmpty())
        ::rmdir(QFile::encodeName(legacyFolder).constData());
}

void LaunchRepairs::finishPendingDeletions(const QString& pictureFolder, const QString& sideFolder,
                                           ScreenshotContext& context)
{
    const std::map<QUuid, PendingDeletion::Found> pending = PendingDeletion::find(pictureFolder, sideFolder);
    if (pending.empty())
        return;
    std::vector<Screenshot*> gone;
    std::vector<PendingDeletion::File> toRemove;
    std::vector<QUuid> finished;
    for (const auto& [id, found] : pending) {
        std::vector<Screenshot*> records;
        try {
            records = context.fetchWithId(id);
        } catch (const QuilloryError& error) {
            qCWarning(lcStore) << "Couldn't finish the deletion of screenshots:" << error.description();
            return;
        }
        const bool pictureThere =
            std::any_of(records.begin(), records.end(), [](const Screenshot* screenshot) {
                return QFileInfo::exists(screenshot->filePath());
            });
        if (!found.pictureRenamed && pictureThere) {
            PendingDeletion::unmark(found.files);
            continue;
        }
        for (Screenshot* screenshot : records) {
            if (!QFileInfo::exists(screenshot->filePath()))
                gone.push_back(screenshot);
        }
        toRemove.insert(toRemove.end(), found.files.begin(), found.files.end());
        finished.push_back(id);
    }
    for (Screenshot* screenshot : gone)
        context.remove(screenshot);
    try {
        if (!gone.empty())
            context.save();
    } catch (const QuilloryError& error) {
        qCWarning(lcStore) << "Couldn't finish the deletion of screenshots:" << error.description();
        return;
    }
    PendingDeletion::remove(toRemove);
    // A kill may have come before the side files were renamed.
    for (const QUuid& id : finished) {
        for (const QString& name : EditSideFiles::fileNames(id, sideFolder))
            EditSideFiles::removeFile(sideFolder + QLatin1Char('/') + name, sideFolder);
    }
}

QStringList LaunchRepairs::unrecordedPictures(const FileService& files, const QString& sideFolder,
                                              const QSet<QString>& recorded, const QDateTime& now)
{
    settleTemporaryFiles(files, sideFolder, now);
    struct Found
    {
        qint64 modified;
        QString path;
    };
    std::vector<Found> found;
    for (const QFileInfo& file : filesIn(files.saveDirectory())) {
        if (FileService::isPictureName(file.fileName()) && !recorded.contains(file.filePath()))
            found.push_back({file.lastModified().toMSecsSinceEpoch(), file.filePath()});
    }
    // The library lists the newest first: taken in that order, each batch goes below the cards
    // shown already instead of moving all of them down.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.modified > b.modified; });
    QStringList pictures;
    for (const Found& file : found)
        pictures << file.path;
    return pictures;
}

QSet<QString> LaunchRepairs::recordedPaths(ScreenshotContext& context)
{
    QSet<QString> recorded;
    for (const Screenshot* screenshot : context.fetchAll())
        recorded << screenshot->filePath();
    return recorded;
}

void LaunchRepairs::adoptLeftovers(const std::vector<Leftover>& leftovers, QSet<QString>& recorded,
                                   ScreenshotContext& context)
{
    bool adopted = false;
    for (const Leftover& leftover : leftovers) {
        if (recorded.contains(leftover.path))
            continue;
        auto* screenshot = new Screenshot(leftover.path, leftover.thumbnail, leftover.width, leftover.height);
        screenshot->setCreatedAt(leftover.date);
        context.insert(screenshot);
        recorded << leftover.path;
        adopted = true;
    }
    // Records lost to a power cut are found again at the next launch, and a sync per batch would
    // hold the GUI thread.
    if (adopted)
        context.saveIgnoringErrors(ScreenshotTable::Durability::Rebuildable);
}
