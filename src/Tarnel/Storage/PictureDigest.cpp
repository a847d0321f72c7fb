/*
 * Hashes a picture's bytes, from memory or from its file, with one algorithm, so that the two
 * results can be compared.
 */
#include "PictureDigest.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

constexpr auto algorithm = QCryptographicHash::Sha256;

} // namespace

QString PictureDigest::of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

std::optional<QString> PictureDigest::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(algorithm);
    // A failed read gives nothing, not the digest of the part read.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}
