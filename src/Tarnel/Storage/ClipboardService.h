#pragma once

// Puts images on the system clipboard (GUI thread only).

#include <QImage>

class ClipboardService
{
public:
    static ClipboardService& shared();

    // The image becomes the clipboard's only content; whatever was there before is gone.
    void copy(const QImage& image) const;
};
