#pragma once

// The floating panel in which the quick preview, the message panel and the HUD are shown: it never
// takes the focus and stays above other windows. Captures leave every window of this class out.

#include <QWidget>

class QuickPreviewPanel : public QWidget
{
    Q_OBJECT

public:
    QuickPreviewPanel();
};
