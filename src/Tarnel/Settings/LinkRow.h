#pragma once

// One row of the settings window's support links: a flat button across the section whose whole
// rectangle clicks, showing the symbol and the title, then (pushed to the right) an optional detail
// in the secondary colour and a small "arrow.up.right" in the tertiary colour, saying that the link
// leaves the application.

#include <QPushButton>

class LinkRow final : public QPushButton
{
    Q_OBJECT

public:
    // `detail` may be empty.
    LinkRow(const QString& title, const QString& symbol, const QString& detail, QWidget* parent = nullptr);

    // The row's pieces decide its size, not a button's text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
