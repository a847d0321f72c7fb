#pragma once

// Puts images on the system clipboard (GUI thread only).

#include <QByteArray>
#include <QImage>
#include <QStringList>

class ClipboardService
{
public:
    static ClipboardService& shared();

    // The image becomes the clipboard's only content; whatever was there before is gone.
    void copy(const QImage& image) const;

    // The same, for an image whose PNG encoding exists already (a picture file just written or read
    // back): the clipboard keeps only those bytes, not the pixels, and other programs asking for
    // "image/png" get them unchanged, so the image is not encoded again on the GUI thread when a
    // clipboard manager asks for it at once. Without bytes it is the plain copy.
    void copy(const QImage& image, const QByteArray& pngBytes) const;

    // Copies a library picture file: the image read from it, offered with the file's own bytes.
    // False, copying nothing, when the file cannot be read as an image.
    bool copyPictureFile(const QString& path) const;

    // Copies picture files, skipping those that cannot be read as images. One readable file is
    // copied as copyPictureFile does; several as their files (for pasting into a file manager) with
    // the first readable one's image and own bytes beside them. With none readable the clipboard is
    // left alone. Returns how many files were copied.
    int copyFiles(const QStringList& paths) const;
};
