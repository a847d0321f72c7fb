#pragma once

// The picture folder and its file names, and the two encoders of the library: PNG for picture and
// side files, JPEG for the thumbnails kept in the records.
//
// The picture folder is "Quillory" in the user's XDG pictures folder; the former folder "Corvane"
// lies beside it. A new picture is named after the time of saving, "Quillory 2025-03-07 at
// 09.15.02.png", and gets " (2)", " (3)" … before the extension when that name is taken. The file
// is written under a temporary name and then moved to the first free name without ever replacing
// a file, so a second instance or the launch migration saving in the same second cannot overwrite
// it.
//
// PNG goes through PngEncoder's fast effort (ISA-L after the Up filter, bands on every core): a
// capture is encoded on the GUI thread, and this is many times faster than Qt's default writer; its
// bands go to the file as they are done, so that the disk works meanwhile. PictureCompactor
// rewrites new and edited pictures smaller once the machine is idle. The encoders may run on any
// thread.

#include <functional>
#include <optional>
#include <system_error>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include "QuilloryCore/QuilloryError.h"

class FileService
{
public:
    using Clock = std::function<QDateTime()>;

    class FileServiceError : public QuilloryError
    {
    public:
        // "The image couldn't be encoded as PNG."
        static FileServiceError encodingFailed();

    private:
        using QuilloryError::QuilloryError;
    };

    static FileService& shared();

    // The user's pictures folder (HOME, else the user database's home, when HOME is unset) and the
    // real clock.
    FileService();
    // Tests give their own pictures folder and clock.
    FileService(QString picturesDirectory, Clock clock);

    // The user's pictures folder, where the picture folder lies.
    const QString& picturesDirectory() const { return m_picturesDirectory; }
    QString saveDirectory() const;
    QString legacySaveDirectory() const;

    // Writes the image as a new PNG in the picture folder, creating the folder first, and returns
    // the file's path. Throws QuilloryError (FileServiceError when the image cannot be encoded, and
    // then writes nothing).
    QString save(const QImage& image) const;
    // Writes PNG bytes as a new picture as save() does.
    QString saveEncoded(const QByteArray& png) const;
    struct WrittenPicture
    {
        QString path;
        // The file's bytes.
        QByteArray png;
    };
    // As save(), each part of the PNG written to the file as soon as it is encoded, so that the
    // disk works while the rest is encoded; a picture that came as a PNG file (PngSource) is written
    // as it came.
    WrittenPicture saveWhileEncoding(const QImage& image) const;
    // Gives a picture file lying in the picture folder under another name, such as a temporary one
    // a kill left, the first free name for the date, and returns its path. Throws QuilloryError when
    // it cannot be moved.
    QString nameAsNewPicture(const QString& path, const QDateTime& date) const;

    // Whether the name is one that a save gives, with or without a counter.
    static bool isPictureName(const QString& name);

    // "Quillory " and the date as "yyyy-MM-dd 'at' HH.mm.ss" in local time, with ASCII digits and
    // the 24-hour clock whatever the user's locale.
    static QString filename(const QDateTime& date);

    // Nothing for a null image or when the encoder fails.
    static std::optional<QByteArray> encodePNG(const QImage& image);
    // JPEG (quality 75) of the image scaled to at most `width` points wide, never enlarged, over
    // white where it is transparent; nothing for an image without width.
    static std::optional<QByteArray> makeThumbnail(const QImage& image, double width);

private:
    // Names the file that `write` fills under a temporary name as a new picture.
    QString saveFilled(const std::function<std::error_code(const QString& temporaryPath)>& write) const;

    QString m_picturesDirectory;
    Clock m_clock;
};
