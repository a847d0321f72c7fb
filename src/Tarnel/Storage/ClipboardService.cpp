#include "ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

ClipboardService& ClipboardService::shared()
{
    static ClipboardService service;
    return service;
}

void ClipboardService::copy(const QImage& image) const
{
    // One replacement, not a clear and then a write: a clipboard manager that restores an emptied
    // clipboard could otherwise put the old content back over the image.
    QGuiApplication::clipboard()->setImage(image);
}
