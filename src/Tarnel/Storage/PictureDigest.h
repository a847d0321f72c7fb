#pragma once

// The digest an edit document keeps of the picture it was saved with: SHA-256 of the picture
// file's bytes, in lower-case hexadecimal. A picture whose digest differs from its document's was
// left behind by a save or a revert that did not finish.

#include <QByteArray>
#include <QString>
#include <optional>

namespace PictureDigest {

QString of(const QByteArray& bytes);
// Of the file, read in pieces; nothing when it cannot be read.
std::optional<QString> ofFile(const QString& path);

} // namespace PictureDigest
