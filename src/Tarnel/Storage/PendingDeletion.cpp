#include "PendingDeletion.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

const QLatin1StringView suffix(".deleting");

const QRegularExpression& pendingName()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\.deleting$"));
    return pattern;
}

// Hidden and named as pending: the regular expression and the file's type are asked only then, as a
// picture folder may hold many thousands of names.
bool mayBePending(const std::string& name)
{
    return name.starts_with('.') &&
           name.ends_with(std::string_view(suffix.data(), std::size_t(suffix.size())));
}

// Regular files only; a link is never followed. Names are listed without asking each file's type.
void findIn(const QString& folder, bool pictures, std::map<QUuid, PendingDeletion::Found>& found)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(QFile::encodeName(folder).toStdString(), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().native();
        if (!mayBePending(name))
            continue;
        const QRegularExpressionMatch match =
            pendingName().match(QFile::decodeName(QByteArray::fromStdString(name)));
        std::error_code typeError;
        if (!match.hasMatch() ||
            entries->symlink_status(typeError).type() != std::filesystem::file_type::regular)
            continue;
        const QString path = folder + QLatin1Char('/') + match.captured(0);
        PendingDeletion::Found& entry = found[QUuid::fromString(match.captured(2))];
        entry.files.push_back({PendingDeletion::originalPath(path), path});
        entry.pictureRenamed = entry.pictureRenamed || pictures;
    }
}

} // namespace

QString PendingDeletion::pendingPath(const QString& path, const QUuid& id)
{
    const QFileInfo file(path);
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
        if (!QFileInfo::exists(path))
            continue;
        const File file{path, pendingPath(path, id)};
        if (const std::error_code error = FileOperations::moveWithoutReplacing(file.path, file.pending)) {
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
