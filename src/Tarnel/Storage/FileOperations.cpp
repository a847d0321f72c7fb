/*
 * Writes, copies, moves and removes files so that a target name shows either its old content or
 * the complete new one. New content goes into a hidden temporary file in the target's folder, is
 * synced, and only then takes the target's name by a rename, after which the folder is synced too.
 * StagedFile splits this into a writing step and commit(), so a caller can prepare several files
 * before naming the first. The low-level helpers return error codes, which StagedFile and
 * createFolder turn into exceptions. Writing, syncing and removing go through a replaceable table
 * of system calls.
 */
#include "FileOperations.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using FileOperations::systemCalls;

std::error_code errorOf(int number)
{
    // The generic category lets callers compare the result with std::errc values, as
    // moveWithoutReplacing does.
    return {number, std::generic_category()};
}

std::error_code lastError()
{
    return errorOf(errno);
}

QString reason(const std::error_code& error)
{
    return QString::fromLocal8Bit(error.message());
}

QuilloryError readError(const QString& path, const QString& reason)
{
    return QuilloryError(QStringLiteral("The file \"%1\" couldn't be read: %2.").arg(path, reason));
}

QuilloryError writeError(const QString& path, const QString& reason)
{
    return QuilloryError(QStringLiteral("The file \"%1\" couldn't be written: %2.").arg(path, reason));
}

QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The temporary file of a file that replaces or becomes `target`, beside it.
QString temporaryPathFor(const QString& target)
{
    // In the target's own folder, so that the final rename stays within one file system. For
    // /a/b.png this gives /a/.b.png.<uuid>.tmp, a form isTemporaryName recognises.
    const QFileInfo file(target);
    return QStringLiteral("%1/.%2.%3.tmp").arg(file.absolutePath(), file.fileName(), uuidText());
}

// A power cut after a rename could otherwise lose the new name. The file itself is synced before
// it is named, so a failure here is only logged: the operation has happened and cannot be taken
// back.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || systemCalls().sync(descriptor) != 0)
        qCWarning(lcStore) << "Couldn't sync the folder" << folder << ":" << ::strerror(errno);
    if (descriptor >= 0)
        ::close(descriptor);
}

void wasNamed(const QString& path)
{
    // The hook runs when the new name is visible but its folder is not synced yet; it is empty by
    // default.
    if (systemCalls().named)
        systemCalls().named(path);
    syncFolderOf(path);
}

// A write that stops short is continued; it fails when continuing fails (a full disk answers a
// short write first and ENOSPC next).
std::error_code writeAll(int descriptor, const char* data, qint64 size)
{
    while (size > 0) {
        // With 100 bytes to write and an answer of 60, the next round offers the remaining 40 from
        // 60 bytes further on.
        const ssize_t written = systemCalls().write(descriptor, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return lastError();
        // No progress without an error would loop for ever, so it counts as a full disk.
        if (written == 0)
            return errorOf(ENOSPC);
        data += written;
        size -= written;
    }
    return {};
}

std::error_code copyAll(int source, int target)
{
    constexpr std::size_t chunkSize = 1 << 20;
    std::vector<char> chunk(chunkSize);
    for (;;) {
        const ssize_t count = ::read(source, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return lastError();
        if (count == 0)
            return {};
        if (const std::error_code error = writeAll(target, chunk.data(), count))
            return error;
    }
}

using Fill = std::function<std::error_code(int descriptor)>;

// Creates the file, which must not exist, fills it, syncs and closes it; removes it again on any
// error. A file that replaces another takes over its permissions.
std::error_code writeFile(const QString& path, const Fill& fill, const QString& replaced = {})
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes an existing file an error, and that path returns before the unlink below, so a
    // file made by someone else is never removed here.
    const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return lastError();
    struct stat old
    {};
    // Done before the content is written, so the content does not sit under wider permissions than
    // the old file had. Unlike the mode given to open, fchmod is not cut down by the umask. The
    // mask drops the file type: 0100640 becomes 0640.
    if (!replaced.isEmpty() && ::stat(QFile::encodeName(replaced).constData(), &old) == 0)
        ::fchmod(descriptor, old.st_mode & 07777);
    std::error_code error = fill(descriptor);
    if (!error && systemCalls().sync(descriptor) != 0)
        error = lastError();
    // Closing can report a late write error, so it counts as a failure too, but the first error is
    // the one kept.
    if (::close(descriptor) != 0 && !error)
        error = lastError();
    if (error)
        ::unlink(name.constData());
    return error;
}

Fill bytesFill(const QByteArray& bytes)
{
    // Holds a reference, so the bytes must outlive the returned function; callers use it within
    // the same expression.
    return [&bytes](int descriptor) { return writeAll(descriptor, bytes.constData(), bytes.size()); };
}

// Opens the source for a copy; throws when it cannot.
int openForCopy(const QString& source)
{
    const int descriptor = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw readError(source, reason(lastError()));
    return descriptor;
}

// Some network file systems refuse RENAME_NOREPLACE; a new hard link never replaces a file either.
std::error_code renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL is taken to mean that the flag is not supported, and only then is the link tried.
    // Other errors go to the caller, among them EEXIST for a taken name and EXDEV for another file
    // system.
    if (errno != EINVAL)
        return lastError();
    if (::link(from.constData(), to.constData()) != 0)
        return lastError();
    ::unlink(from.constData());
    return {};
}

bool isRegularFile(const QByteArray& path)
{
    struct stat status
    {};
    return ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Copied under a temporary name beside the target, so the target never holds half a file, and the
// source removed only once the copy has its name: at worst the file exists twice.
std::error_code copyToOtherFileSystem(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    // Folders, symbolic links and special files are not copied; the caller gets the same error the
    // rename gave.
    if (!isRegularFile(source))
        return std::make_error_code(std::errc::cross_device_link);
    const int input = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return lastError();
    const QString temporary = temporaryPathFor(to);
    std::error_code error = writeFile(temporary, [input](int output) { return copyAll(input, output); });
    ::close(input);
    if (!error)
        error = renameWithoutReplacing(QFile::encodeName(temporary), QFile::encodeName(to));
    if (error) {
        // Clean-up ignores its own errors: the move's failure is what the caller hears about.
        ::unlink(QFile::encodeName(temporary).constData());
        return error;
    }
    // Syncs the target's folder before the source is unlinked, so the new name is on its way to
    // disk before the old one goes.
    wasNamed(to);
    ::unlink(source.constData());
    return {};
}

// Lower case only, which is how QUuid writes the text that uuidText returns.
const QString uuidPattern = QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

} // namespace

void FileOperations::createFolder(const QString& folder)
{
    std::error_code error;
    // Missing parent folders are created as well, and a folder that already exists is no error.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        throw QuilloryError(
            QStringLiteral("The folder \"%1\" couldn't be created: %2.").arg(folder, reason(error)),
            reason(error) + QLatin1Char('.'));
}

std::error_code FileOperations::moveWithoutReplacing(const QString& from, const QString& to)
{
    const std::error_code error = renameWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to));
    // The copy calls wasNamed itself, so this branch returns before the call below.
    if (error == std::errc::cross_device_link)
        return copyToOtherFileSystem(from, to);
    if (!error)
        wasNamed(to);
    return error;
}

void FileOperations::writeAtomically(const QString& path, const QByteArray& bytes)
{
    StagedFile(path, bytes).commit();
}

void FileOperations::copyAtomically(const QString& from, const QString& to)
{
    StagedFile::copyOf(from, to).commit();
}

// Only chooses the names; nothing is on disk yet. The temporary name is derived from m_target, so
// m_target must stay declared before m_temporary.
FileOperations::StagedFile::StagedFile(QString target)
    : m_target(std::move(target)), m_temporary(temporaryPathFor(m_target))
{
}

FileOperations::StagedFile::StagedFile(const QString& target, const QByteArray& bytes) : StagedFile(target)
{
    // The delegated constructor has finished by now, so a throw here still runs the destructor. It
    // then unlinks a name that writeFile has already cleared away, which does no harm.
    if (const std::error_code error = writeFile(m_temporary, bytesFill(bytes), m_target))
        throw writeError(m_target, reason(error));
}

FileOperations::StagedFile FileOperations::StagedFile::copyOf(const QString& source, const QString& target)
{
    StagedFile staged(target);
    const int input = openForCopy(source);
    // The permissions come from an existing target, not from the source; without a target the
    // umask decides.
    const std::error_code error =
        writeFile(staged.m_temporary, [input](int output) { return copyAll(input, output); }, target);
    ::close(input);
    if (error)
        throw writeError(target, reason(error));
    return staged;
}

// Empties the other's temporary name, so that only one object removes the file. The moved-from
// object must not be committed.
FileOperations::StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::exchange(other.m_temporary, QString()))
{
}

FileOperations::StagedFile::~StagedFile()
{
    // Clean-up ignores its own errors; a file written by a failed constructor is gone already.
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void FileOperations::StagedFile::keepModificationTimeOf(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        throw writeError(m_target, reason(lastError()));
    // The first entry leaves the access time alone, the second sets the modification time. The
    // times belong to the file and survive the rename, so this must come before commit(), while
    // the temporary name still exists; `path` may then be the target itself, still the old file.
    const timespec times[] = {{0, UTIME_OMIT}, status.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(m_temporary).constData(), times, 0) != 0)
        throw writeError(m_target, reason(lastError()));
}

void FileOperations::StagedFile::commit()
{
    // Replaces an existing target in one step. When it fails, m_temporary stays set and the
    // destructor removes the file; when it succeeds, the name is cleared, so a second commit()
    // would throw.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw writeError(m_target, reason(lastError()));
    m_temporary.clear();
    wasNamed(m_target);
}

std::error_code FileOperations::writeNewFile(const QString& path, const QByteArray& bytes)
{
    // Fills the file under the given name itself, so it is visible while still incomplete. An
    // existing file gives an error and stays as it was, and the folder is not synced.
    return writeFile(path, bytesFill(bytes));
}

std::error_code FileOperations::writeNewFile(const QString& path,
                                             const std::function<std::error_code(int)>& fill)
{
    return writeFile(path, fill);
}

std::error_code FileOperations::writePiece(int descriptor, QByteArrayView bytes)
{
    // Writes at the descriptor's current position, so successive pieces follow one another.
    if (const std::error_code error = writeAll(descriptor, bytes.constData(), bytes.size()))
        return error;
    // Only a hint: the sync at the end makes sure.
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    return {};
}

QString FileOperations::newFileTemporaryPath(const QString& folder)
{
    return QStringLiteral("%1/.%2.tmp").arg(folder, uuidText());
}

bool FileOperations::isTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..*%1\\.tmp$").arg(uuidPattern));
    return pattern.match(name).hasMatch();
}

bool FileOperations::isNewFileTemporaryName(const QString& name)
{
    // Stricter than isTemporaryName: the uuid must follow the first dot directly. So .<uuid>.tmp
    // from newFileTemporaryPath fits both patterns, while a staged .b.png.<uuid>.tmp fits only the
    // other.
    static const QRegularExpression pattern(QStringLiteral("^\\.%1\\.tmp$").arg(uuidPattern));
    return pattern.match(name).hasMatch();
}

void FileOperations::removeFile(const QString& path)
{
    systemCalls().unlink(QFile::encodeName(path).constData());
}

bool FileOperations::isRegularFileIn(const QString& path, const QString& folder)
{
    // isFile follows symbolic links, hence the separate test for them. The parent folders are
    // compared in canonical form, so a folder reached through a link still matches, while a file
    // in a subfolder does not.
    const QFileInfo file(path);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return file.isFile() && !file.isSymLink() && !canonicalFolder.isEmpty() &&
           QFileInfo(file.absolutePath()).canonicalFilePath() == canonicalFolder;
}

FileOperations::SystemCalls& FileOperations::systemCalls()
{
    // One table for the whole process, handed out by reference, so an assignment to it affects
    // every later call.
    static SystemCalls calls = realSystemCalls();
    return calls;
}

FileOperations::SystemCalls FileOperations::realSystemCalls()
{
    // In the order write, sync, named, unlink. fdatasync flushes the content and the size needed
    // to read it back, but not necessarily the file's times.
    return {::write, ::fdatasync, {}, ::unlink};
}
