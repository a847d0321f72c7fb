/*
 * Makes the panel without a parent, hence a top-level widget.
 */
#include "CaptureOverlayPanel.h"

CaptureOverlayPanel::CaptureOverlayPanel() : QWidget(nullptr) {}
