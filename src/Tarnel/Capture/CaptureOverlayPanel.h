#pragma once

// The full-screen panel that hosts the area selection and the window picker. The capture
// coordinator sets its flags and content; unlike the other floating panels it takes the keyboard
// (Esc cancels). Captures leave every window of this class out.

#include <QWidget>

class CaptureOverlayPanel : public QWidget
{
    Q_OBJECT

public:
    CaptureOverlayPanel();
};
