#pragma once

// The line edit laid over a text annotation while it is typed: borderless, transparent, centred and
// framed by a thin dashed line. Return, Enter and Esc commit it (an edit cannot be abandoned), and
// nothing else does: losing the focus leaves it open, so that no text is ever committed twice. The
// commit keys are claimed before the window's shortcuts see them, so that a dialog's Esc cannot
// take them while the field is open.
//
// QLineEdit hides a centred placeholder while it has the focus, which this field always has; it
// paints the placeholder itself then, where and as QLineEdit would, so an empty field always shows it.

#include <QLineEdit>
#include <functional>

class TextEditField : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextEditField(QWidget* parent = nullptr);

    // Runs inside the key handler of a commit key; it may schedule the field's deletion, never delete it.
    std::function<void()> onCommit;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static bool isCommitKey(const QKeyEvent& event);
    // Empty, not composing, and centred with the focus: what QLineEdit leaves blank.
    bool hidesPlaceholder() const;
    void paintPlaceholder(QPainter& painter) const;

    // Text an input method is composing, which QLineEdit shows in place of the placeholder.
    bool m_composing = false;
};
