#pragma once

// The desktop's interface font at a size in pixels (one point of the design is one pixel here).

#include <QFont>

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
