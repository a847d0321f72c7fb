#pragma once

// The rows of the library's sidebar: a header as small secondary text; any other row as its symbol
// and title with, right-aligned in the secondary colour, its trailing text (a section's count, a
// command's key). GUI thread only.

#include <QStyledItemDelegate>

class SidebarRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Role
    {
        // The text right-aligned at the end of the row; none when empty.
        TrailingTextRole = Qt::UserRole + 1,
        // True for a header row.
        HeaderRole,
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
