#pragma once

// The quick editor's window: the canvas host over a blurred snapshot of the screen (or the window
// colour), the brush-size slider on the Annotate tab, and the control card with the markup toolbar
// or the compact beautify inspector above "Cancel", "Copy" and "Done & Copy". It only shows the
// session and reports the buttons; the controller decides what they do and when the window may
// close. GUI thread only.

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class BeautifyPanel;
class BrushSizeDot;
class BrushSizeSlider;
class EditorSession;
class MarkupToolbar;
class QPushButton;
class QShortcut;
class QToolButton;
class QVBoxLayout;

class QuickEditorWindow final : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> onDone;
        std::function<void()> onCancel;
        std::function<void()> onCopy;
        // Asked on a close that is not forced; false keeps the window.
        std::function<bool()> shouldClose;
    };

    static constexpr int annotateRowWidth = 500;
    static constexpr int beautifyRowWidth = 640;

    QuickEditorWindow(EditorSession& session, Actions actions);

    EditorSession& session() const { return m_session; }

    // Drawn stretched over the whole window; a null one, as before it is given, shows the window
    // colour.
    void setBackdrop(const QImage& backdrop);

    // Makes the native window and the buffer it is painted into, and faults that buffer's memory in
    // on other threads: the first paint of a screen-sized window would otherwise fault in tens of
    // megabytes on the GUI thread. Show the window, and delete it, only once this has finished.
    QFuture<void> prepareBuffer();

    // Closes without asking.
    void closeForced();

    QPushButton& cancelButton() const { return *m_cancel; }
    QToolButton& copyButton() const { return *m_copy; }
    QPushButton& doneButton() const { return *m_done; }
    BrushSizeSlider& slider() const { return *m_slider; }
    QWidget& buttonRow() const { return *m_row; }
    // The markup toolbar on the Annotate tab, the compact inspector on the Beautify tab.
    MarkupToolbar* toolbar() const;
    BeautifyPanel* beautifyPanel() const;

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeEditingArea();
    QWidget* makeButtonRow();
    void showTab();
    void placeSlider();

    EditorSession& m_session;
    QImage m_backdrop;
    Actions m_actions;
    bool m_forced = false;
    QWidget* m_area;
    BrushSizeSlider* m_slider;
    BrushSizeDot* m_dot;
    QVBoxLayout* m_cardLayout;
    QPointer<MarkupToolbar> m_toolbar;
    QPointer<BeautifyPanel> m_beautifyPanel;
    QWidget* m_row;
    QPushButton* m_cancel;
    QToolButton* m_copy;
    QPushButton* m_done;
    QShortcut* m_escape;
};
