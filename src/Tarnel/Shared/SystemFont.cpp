#include "SystemFont.h"

#include <QFontDatabase>
#include <QThreadPool>

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void prepareSystemFonts()
{
    // The font database is shared by every thread, behind its own lock.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}
