#include "FileOperations.h"

#include "QuilloryCore/QuilloryError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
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

// Some network file systems refuse RENAME_NOREPLACE; a new hard link never replaces a file either.
std::error_code renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return lastError();
    if (::link(from.constData(), to.constData()) != 0)
        return lastError();
    ::unlink(from.constData());
    return {};
}

std::error_code flushToDisk(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return lastError();
    const std::error_code error = ::fsync(descriptor) == 0 ? std::error_code() : lastError();
    ::close(descriptor);
    return error;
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
    if (!isRegularFile(source))
        return std::make_error_code(std::errc::cross_device_link);
    const QByteArray temporary = QFile::encodeName(
        QStringLiteral("%1/.%2.tmp")
            .arg(QFileInfo(to).absolutePath(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // Clean-up ignores its own errors: the move's failure is what the caller hears about.
    auto removeTemporary = qScopeGuard([&] { ::unlink(temporary.constData()); });
    std::error_code error;
    std::filesystem::copy_file(source.toStdString(), temporary.toStdString(), error);
    if (!error)
        error = flushToDisk(temporary);
    if (!error)
        error = renameWithoutReplacing(temporary, QFile::encodeName(to));
    if (error)
        return error;
    removeTemporary.dismiss();
    ::unlink(source.constData());
    return {};
}

void commit(QSaveFile& file)
{
    if (!file.commit())
        throw writeError(file.fileName(), file.errorString());
}

} // namespace

void FileOperations::createFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        throw QuilloryError(
            QStringLiteral("The folder \"%1\" couldn't be created: %2.").arg(folder, reason(error)));
}

std::error_code FileOperations::moveWithoutReplacing(const QString& from, const QString& to)
{
    const std::error_code error = renameWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to));
    if (error == std::errc::cross_device_link)
        return copyToOtherFileSystem(from, to);
    return error;
}

void FileOperations::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(path, file.errorString());
    file.write(bytes);
    commit(file);
}

void FileOperations::copyAtomically(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw readError(from, source.errorString());
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly))
        throw writeError(to, copy.errorString());
    constexpr qint64 chunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw readError(from, source.errorString());
        copy.write(chunk);
    }
    commit(copy);
}

bool FileOperations::isRegularFileIn(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return file.isFile() && !file.isSymLink() && !canonicalFolder.isEmpty() &&
           QFileInfo(file.absolutePath()).canonicalFilePath() == canonicalFolder;
}
