#pragma once

// File operations of the library that never lose or half-write a file: a move never replaces
// anything, and a write or copy reaches its name only complete and flushed, replacing the old file
// in one step, so a reader sees the old content or the new one and never a mixture.

#include <QByteArray>
#include <QString>
#include <system_error>

namespace FileOperations {

// Creates the folder with any missing parents; throws QuilloryError with the reason when it cannot.
void createFolder(const QString& folder);

// Moves a file or folder to `to` unless something, a dangling link included, already has that
// name (then std::errc::file_exists). A regular file crosses to another file system as a flushed
// copy that gets its name the same way, after which the source is removed; a folder does not
// cross. Returns the error, empty once moved.
std::error_code moveWithoutReplacing(const QString& from, const QString& to);

// Writes the bytes over `path`. Throws QuilloryError with the reason when it cannot; the old file
// is then untouched.
void writeAtomically(const QString& path, const QByteArray& bytes);
// Copies the file at `from` over `to` byte for byte, as writeAtomically writes.
void copyAtomically(const QString& from, const QString& to);

// Whether `path` names a regular file (not a link) lying directly in `folder`.
bool isRegularFileIn(const QString& path, const QString& folder);

} // namespace FileOperations
