#pragma once

// File operations of the library that never lose or half-write a file: a move never replaces
// anything, and a write or copy reaches its name only complete and synced to the disk, replacing the
// old file in one step, so a reader sees the old content or the new one and never a mixture. A
// write that comes back short, a failed sync or a full disk fails the operation: the temporary file
// is removed and nothing gets a name. Each rename is followed by a sync of its folder, so that a
// power cut cannot take back a file that a kill could not.
//
// Temporary files lie beside their targets, hidden, named ".<uuid>.tmp" when they become a new
// picture and ".<target name>.<uuid>.tmp" when they replace or copy a file, so that the launch
// repairs can tell them apart from anything else, and a new picture left by a kill from a save.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <sys/types.h>
#include <system_error>

namespace FileOperations {

// Creates the folder with any missing parents; throws QuilloryError with the reason when it cannot.
void createFolder(const QString& folder);

// Moves a file or folder to `to` unless something, a dangling link included, already has that
// name (then std::errc::file_exists). A regular file crosses to another file system as a synced
// copy that gets its name the same way, after which the source is removed; a folder does not
// cross. Returns the error, empty once moved.
std::error_code moveWithoutReplacing(const QString& from, const QString& to);

// Writes the bytes over `path`. Throws QuilloryError with the reason when it cannot; the old file
// is then untouched.
void writeAtomically(const QString& path, const QByteArray& bytes);
// Copies the file at `from` over `to` byte for byte, as writeAtomically writes.
void copyAtomically(const QString& from, const QString& to);

// A file written in full and synced under a temporary name beside its target, which it gets only
// on commit(). Several staged files can be committed one after another once all of them were
// written, so that running out of space leaves every target as it was. Dropped uncommitted, the
// temporary file is removed.
class StagedFile
{
public:
    // Throw QuilloryError with the reason when the file cannot be written or the source read.
    StagedFile(const QString& target, const QByteArray& bytes);
    static StagedFile copyOf(const QString& source, const QString& target);
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    // The file keeps the modification time of the file at `path`, for a rewrite that must not look
    // like a newer version. Throws QuilloryError when it cannot.
    void keepModificationTimeOf(const QString& path);
    // Replaces the target; throws QuilloryError when the rename fails (the target is untouched).
    void commit();

private:
    explicit StagedFile(QString target);

    QString m_target;
    QString m_temporary;
};

// A new file at `path`, which must not exist yet, written in full and synced. Returns the error,
// empty once written; on an error nothing is left at `path`.
std::error_code writeNewFile(const QString& path, const QByteArray& bytes);
// As writeNewFile, with the bytes that `fill` writes, piece by piece through writePiece(); its
// error fails the write.
std::error_code writeNewFile(const QString& path, const std::function<std::error_code(int descriptor)>& fill);
// Writes the bytes at the file's end and starts putting the file on the disk without waiting, so
// that the sync that completes it has less left to wait for.
std::error_code writePiece(int descriptor, QByteArrayView bytes);
// A free name for a new picture's temporary file in the folder: ".<uuid>.tmp".
QString newFileTemporaryPath(const QString& folder);

// Whether the name is one of our temporary files, and whether it is one that was to become a new
// picture.
bool isTemporaryName(const QString& name);
bool isNewFileTemporaryName(const QString& name);

// Removes the file, ignoring errors (clean-up that a later launch retries).
void removeFile(const QString& path);

// Whether `path` names a regular file (not a link) lying directly in `folder`.
bool isRegularFileIn(const QString& path, const QString& folder);

// The system calls through which every write and removeFile() go. Tests replace them to make a
// write come back short, a sync fail, or to stop the process right after a file got its name or
// before one is removed; nothing else touches them, and never while a write runs.
struct SystemCalls
{
    std::function<ssize_t(int descriptor, const void* data, size_t size)> write;
    // Of a file's data before it gets its name, and of a folder after a name was added to it.
    std::function<int(int descriptor)> sync;
    // Runs after a file has been given its final name, before its folder is synced.
    std::function<void(const QString& path)> named;
    std::function<int(const char* path)> unlink;
};
SystemCalls& systemCalls();
// The real calls.
SystemCalls realSystemCalls();

} // namespace FileOperations
