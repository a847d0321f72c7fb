#include "XdgDesktopServices.h"

#include <QDesktopServices>
#include <QUrl>

bool XdgDesktopServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
