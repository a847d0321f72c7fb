#pragma once

// The quick editor's control card: a rounded sheet of the regular material with a hairline and a
// soft shadow, painted inside the window so that no compositing manager is needed. The widget
// keeps a clear margin around the sheet for the shadow; its layout lies inside the sheet.
// GUI thread only.

#include "Tarnel/Shared/DropShadow.h"

#include <QWidget>

class QuickEditorCard final : public QWidget
{
public:
    static constexpr int shadowMargin = 24;
    static constexpr int padding = 12;
    static constexpr double cornerRadius = 22;

    explicit QuickEditorCard(QWidget* parent = nullptr);

    // The sheet, in this widget's coordinates.
    QRectF sheetRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DropShadow m_shadow;
};
