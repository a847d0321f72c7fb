/*
 * Saves images as PNG files named after the time, and makes JPEG thumbnails. The saving methods
 * meet in saveFilled(), which creates the folder, takes the base name from the clock, lets a
 * callback write the temporary file and then moves that file to the first free name. Error codes
 * from writing and moving turn into exceptions that name the folder. The object holds just the
 * pictures folder and the clock, both set at construction and left unchanged by the saves.
 */
#include "FileService.h"

#include "QuilloryCore/Image/PngSource.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/PngEncoder.h"

namespace {

QString userDatabaseHome()
{
    // sysconf answers -1 when the system sets no limit, hence the fallback size.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 with `found` null, so both are checked. The entry's
    // strings lie in `buffer`, so the path is decoded before that goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return QFile::decodeName(found->pw_dir);
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

QString userPicturesDirectory()
{
    // Without HOME, Qt would put the pictures folder under "/".
    if (qEnvironmentVariableIsEmpty("HOME"))
        return userDatabaseHome() + QStringLiteral("/Pictures");
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QuilloryError writeError(const QString& folder, const QString& reason)
{
    return QuilloryError(QStringLiteral("The picture couldn't be written to \"%1\": %2.").arg(folder, reason),
                         reason + QLatin1Char('.'));
}

// True once moved; false when something, a dangling link included, already has the target's name.
bool moveWithoutReplacing(const QString& from, const QString& to, const QString& folder)
{
    const std::error_code error = FileOperations::moveWithoutReplacing(from, to);
    // A taken name is an expected answer and becomes false; any other error throws, which also
    // ends the loop in moveUnderFreeName().
    if (error && error != std::errc::file_exists)
        throw writeError(folder, QString::fromLocal8Bit(error.message()));
    return !error;
}

QString candidateName(const QString& base, int counter)
{
    if (counter == 1)
        return base + QStringLiteral(".png");
    return QStringLiteral("%1 (%2).png").arg(base).arg(counter);
}

// The first free name of the folder for the base, given to the file without replacing anything.
QString moveUnderFreeName(const QString& path, const QString& folder, const QString& base)
{
    // The move itself is the test for a free name, so no other process can take the name between a
    // check and the move. With "a.png" and "a (2).png" taken, the third round gives "a (3).png".
    for (int counter = 1;; ++counter) {
        const QString target = folder + QLatin1Char('/') + candidateName(base, counter);
        if (moveWithoutReplacing(path, target, folder))
            return target;
    }
}

// JPEG has no alpha, and Qt's writer would turn transparent pixels black.
QImage overWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it needs the fill before anything is blended over
    // it.
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

} // namespace

FileService::FileServiceError FileService::FileServiceError::encodingFailed()
{
    return FileServiceError(QStringLiteral("The image couldn't be encoded as PNG."));
}

FileService& FileService::shared()
{
    static FileService service;
    return service;
}

FileService::FileService() : FileService(userPicturesDirectory(), &QDateTime::currentDateTime)
{
}

FileService::FileService(QString picturesDirectory, Clock clock)
    : m_picturesDirectory(std::move(picturesDirectory)), m_clock(std::move(clock))
{
}

QString FileService::saveDirectory() const
{
    return m_picturesDirectory + QStringLiteral("/Quillory");
}

QString FileService::legacySaveDirectory() const
{
    return m_picturesDirectory + QStringLiteral("/Corvane");
}

QString FileService::save(const QImage& image) const
{
    // Encoding comes first, so a failure here leaves neither a folder nor a file behind.
    const std::optional<QByteArray> png = encodePNG(image);
    if (!png)
        throw FileServiceError::encodingFailed();
    return saveEncoded(*png);
}

QString FileService::saveEncoded(const QByteArray& png) const
{
    return saveFilled(
        [&](const QString& temporaryPath) { return FileOperations::writeNewFile(temporaryPath, png); });
}

FileService::WrittenPicture FileService::saveWhileEncoding(const QImage& image) const
{
    // Braced initialisers run left to right, so the bytes are written before they are moved into
    // the result.
    if (std::optional<QByteArray> source = PngSource::take(image))
        return {saveEncoded(*source), std::move(*source)};
    std::optional<QByteArray> png;
    bool unencodable = false;
    const auto fill = [&](int descriptor) {
        std::error_code written;
        // Returning false after a failed write tells the encoder to stop; `written` keeps the
        // reason.
        png = PngEncoder::encode(image, PngEncoder::Effort::Fast, [&](QByteArrayView piece) {
            written = FileOperations::writePiece(descriptor, piece);
            return !written;
        });
        // No PNG without a write error means that the encoder itself failed. It still has to
        // report some error, or the file would be given a name.
        unencodable = !png && !written;
        return unencodable ? std::make_error_code(std::errc::invalid_argument) : written;
    };
    try {
        const QString path = saveFilled(
            [&](const QString& temporaryPath) { return FileOperations::writeNewFile(temporaryPath, fill); });
        // `png` is set here: without it, `fill` returns an error and saveFilled() throws.
        return {path, std::move(*png)};
    } catch (const QuilloryError&) {
        // saveFilled() reports every failed write alike, so the flag brings back the encoding
        // error. It stays false when creating the folder failed, as `fill` never ran.
        if (unencodable)
            throw FileServiceError::encodingFailed();
        throw;
    }
}

QString FileService::saveFilled(
    const std::function<std::error_code(const QString& temporaryPath)>& write) const
{
    const QString folder = saveDirectory();
    FileOperations::createFolder(folder);
    // Taken before the write, so a slow encode does not shift the time in the name.
    const QString base = filename(m_clock());
    // Written in full and synced before it gets its real name, so that a crash never leaves a
    // truncated picture under that name.
    const QString temporaryPath = FileOperations::newFileTemporaryPath(folder);
    if (const std::error_code error = write(temporaryPath))
        throw writeError(folder, QString::fromLocal8Bit(error.message()));
    // Clean-up ignores its own errors: the picture's failure is what the caller hears about.
    auto removeTemporary = qScopeGuard([&] { QFile::remove(temporaryPath); });
    const QString target = moveUnderFreeName(temporaryPath, folder, base);
    // After the move the temporary name is gone; until then a throw removes the file.
    removeTemporary.dismiss();
    return target;
}

QString FileService::nameAsNewPicture(const QString& path, const QDateTime& date) const
{
    return moveUnderFreeName(path, saveDirectory(), filename(date));
}

bool FileService::isPictureName(const QString& name)
{
    // Must stay in step with filename() and candidateName(), which together build these names. It
    // checks the shape only, so a month of 99 passes.
    static const QRegularExpression pattern(
        QStringLiteral("^Quillory \\d{4}-\\d{2}-\\d{2} at \\d{2}\\.\\d{2}\\.\\d{2}( \\(\\d+\\))?\\.png$"));
    return pattern.match(name).hasMatch();
}

QString FileService::filename(const QDateTime& date)
{
    return QStringLiteral("Quillory ") +
           QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

std::optional<QByteArray> FileService::encodePNG(const QImage& image)
{
    return PngEncoder::encode(image);
}

std::optional<QByteArray> FileService::makeThumbnail(const QImage& image, double width)
{
    const QSizeF size = image.deviceIndependentSize();
    // Written as a negation so that a NaN width is refused too.
    if (!(size.width() > 0))
        return std::nullopt;
    // For a width of 100, a 400 by 200 image gets scale 0.25 and becomes 100 by 50, while one 50
    // wide keeps its size. A 1000 by 2 image would get height 0, which the lower bound raises to
    // 1.
    const double scale = std::min(width / size.width(), 1.0);
    // The width is not computed as width / w * w, which can fall just short and lose a pixel.
    const QSize pixels(std::max(1, int(std::min(width, size.width()))),
                       std::max(1, int(size.height() * scale)));
    QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The scaled copy inherits the ratio, and at 2 overWhite() would paint it at half size into a
    // corner of its canvas.
    scaled.setDevicePixelRatio(1);

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !overWhite(scaled).save(&buffer, "JPEG", 75))
        return std::nullopt;
    return jpeg;
}
