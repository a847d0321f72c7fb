#pragma once

// One row of items that scrolls sideways when it is wider than the space it is given, without
// scroll bars: the inspector's compact rows. Items sit vertically centred, leading first. A
// vertical mouse wheel scrolls the row sideways (a plain scroll area would hand it to its hidden
// vertical bar, and nothing would move), and an item that takes keyboard focus is scrolled into
// view. At each edge beyond which items lie, a small arrow shows that the row goes on and scrolls
// it by most of its width. The strip is as high as its items and paints no background of its own.

#include <QMargins>
#include <QScrollArea>

class QHBoxLayout;
class StripScrollButton;

class HorizontalStrip final : public QScrollArea
{
    Q_OBJECT

public:
    HorizontalStrip(int spacing, const QMargins& margins, QWidget* parent = nullptr);
    // Stops following the focus before the items go: a focused item gives the focus up as it is
    // deleted, while the strip is no longer whole.
    ~HorizontalStrip() override;

    void addWidget(QWidget* item);

    // The arrows at the leading and trailing edges, shown while items lie beyond them.
    StripScrollButton& backButton() const { return *m_back; }
    StripScrollButton& forwardButton() const { return *m_forward; }

    // As wide as all its items, but it may be narrower.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrollToFocus(QWidget* focused);
    void scrollBy(int pages);
    void showScrollButtons();

    QHBoxLayout* m_row;
    StripScrollButton* m_back;
    StripScrollButton* m_forward;
    QMetaObject::Connection m_focusFollower;
};
