/*
 * Sets Qt focus policies that keep clicks from moving the keyboard focus.
 */
#include "CanvasFocus.h"

#include <QWidget>

namespace CanvasFocus {

void leaveOnClick(QWidget& control)
{
    control.setFocusPolicy(Qt::TabFocus);
}

void neverTake(QWidget& area)
{
    area.setFocusPolicy(Qt::NoFocus);
}

} // namespace CanvasFocus
