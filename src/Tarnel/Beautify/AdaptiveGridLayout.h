#pragma once

// A grid whose columns adapt to the width: as many equal columns as fit at a minimum width each
// (at least one), the items flowing through them row by row and centred in their cells. A column
// is never narrower than the widest item, so no item is squeezed while the grid has its width. Each row
// is as high as its highest item. Its height follows its width, so the widget it lays out grows
// when the items wrap into more rows.

#include <QLayout>
#include <vector>

class AdaptiveGridLayout final : public QLayout
{
    Q_OBJECT

public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    // How many columns a width inside the margins holds.
    int columns(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    // Every item in one row.
    QSize sizeHint() const override;
    // One column, one row.
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measuring unless `apply`) and returns the height used.
    int arrange(const QRect& rect, bool apply) const;
    std::vector<QLayoutItem*> shownItems() const;
    // The minimum column width, or the widest item's if that is wider.
    int narrowestColumn() const;

    int m_minimumColumnWidth;
    int m_columnSpacing;
    int m_rowSpacing;
    std::vector<QLayoutItem*> m_items;
};
