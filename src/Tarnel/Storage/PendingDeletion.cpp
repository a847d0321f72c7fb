/*
 * Renames files to pending names and back, removes them, and finds them again from a folder
 * listing alone. A pending name carries both the original name and the screenshot's id, so
 * pendingPath, originalPath and the pattern in pendingName must agree on its form. mark returns
 * the pairs of paths that unmark and remove work on, and find rebuilds such pairs from the names
 * on disk.
 */
#include "PendingDeletion.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace {

const QLatin1StringView suffix(".deleting");

const QRegularExpression& pendingName()
{
    // The first group is greedy and may hold dots: for a file "shot.png" it takes "shot.png"
    // whole, and the second group takes the id. Only upper-case hex digits match, as pendingPath
    // writes them.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\.deleting$"));
    return pattern;
}

// Hidden and named as pending: only such names are looked at further, as a picture folder may hold
// many thousands of them.
bool mayBePending(std::string_view name)
{
    return name.starts_with('.') &&
           name.ends_with(std::string_view(suffix.data(), std::size_t(suffix.size())));
}

bool isRegularFile(const QString& path)
{
    struct stat status
    {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Regular files only; a link is never followed. The names are read as the folder lists them, without
// asking each file's type.
void findIn(const QString& folder, bool pictures, std::map<QUuid, PendingDeletion::Found>& found)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(QFile::encodeName(folder).constData()),
                                                      &::closedir);
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries.get())) {
        if (!mayBePending(entry->d_name))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QString path = folder + QLatin1Char('/') + name;
        const QRegularExpressionMatch match = pendingName().match(name);
        if (!match.hasMatch() || !isRegularFile(path))
            continue;
        // The id's first file creates the entry, so that files from both folders gather under one
        // id.
        PendingDeletion::Found& entryFound = found[QUuid::fromString(match.captured(2))];
        entryFound.files.push_back({PendingDeletion::originalPath(path), path});
        // Once set it stays set: the side folder is searched after the picture folder and must not
        // clear it.
        entryFound.pictureRenamed = entryFound.pictureRenamed || pictures;
    }
}

} // namespace

QString PendingDeletion::pendingPath(const QString& path, const QUuid& id)
{
    const QFileInfo file(path);
    // One call fills all four places at once, so a "%2" inside a file name is kept as it is.
    return QStringLiteral("%1/.%2.%3%4")
        .arg(file.absolutePath(), file.fileName(), id.toString(QUuid::WithoutBraces).toUpper(), suffix);
}

QString PendingDeletion::originalPath(const QString& pending)
{
    const QFileInfo file(pending);
    const QRegularExpressionMatch match = pendingName().match(file.fileName());
    return match.hasMatch() ? file.absolutePath() + QLatin1Char('/') + match.captured(1) : QString();
}

std::vector<PendingDeletion::File> PendingDeletion::mark(const QStringList& paths, const QUuid& id)
{
    std::vector<File> marked;
    for (const QString& path : paths) {
        // A file that is not there is no failure; it stays out of the result, so unmark does not
        // look for it.
        if (!QFileInfo::exists(path))
            continue;
        const File file{path, pendingPath(path, id)};
        if (const std::error_code error = FileOperations::moveWithoutReplacing(file.path, file.pending)) {
            // The file that failed is not in the list yet, so only those renamed before it go
            // back. This has to happen here, since the caller gets no list when the function
            // throws.
            unmark(marked);
            throw QuilloryError(QStringLiteral("The file \"%1\" couldn't be removed: %2.")
                                    .arg(path, QString::fromLocal8Bit(error.message())));
        }
        marked.push_back(file);
    }
    return marked;
}

void PendingDeletion::unmark(const std::vector<File>& files)
{
    for (const File& file : files) {
        // A failure does not end the loop, so the remaining files still get their names back.
        if (const std::error_code error = FileOperations::moveWithoutReplacing(file.pending, file.path))
            qCWarning(lcStore) << "Couldn't put back" << file.path << ":" << error.message().c_str();
    }
}

void PendingDeletion::remove(const std::vector<File>& files)
{
    for (const File& file : files)
        FileOperations::removeFile(file.pending);
}

std::map<QUuid, PendingDeletion::Found> PendingDeletion::find(const QString& pictureFolder,
                                                              const QString& sideFolder)
{
    std::map<QUuid, Found> found;
    findIn(pictureFolder, true, found);
    findIn(sideFolder, false, found);
    return found;
}
