#pragma once

// The quick editor's tool strip, a capsule: undo, the colour button with its popover, the twelve
// tools in four groups, the Beautify button and redo. It works on the session directly and follows
// its signals in place.
//
// A tool shows selected only while it is the session's tool on the Annotate tab. Tapping a tool
// returns to Annotate; tapping Text while it is the tool already adds another text at the canvas
// centre. Beautify applies the starter look to the plain look, then switches to the Beautify tab.
// Undo and redo carry their keys only while no text field is open on the canvas, so that the keys
// then reach the text field; the buttons still work by click. GUI thread only.

#include "QuilloryCore/Annotation/AnnotationTool.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

class ColorCircleButton;
class ColorPopover;
class EditorSession;
class MarkupCircleButton;
class QToolButton;

class MarkupToolbar final : public QWidget
{
    Q_OBJECT

public:
    // The tool groups, left to right.
    static const std::array<std::vector<AnnotationTool>, 4>& groups();

    explicit MarkupToolbar(EditorSession& session, QWidget* parent = nullptr);

    QToolButton& undoButton() const { return *m_undo; }
    QToolButton& redoButton() const { return *m_redo; }
    ColorCircleButton& colorButton() const { return *m_colorButton; }
    MarkupCircleButton& toolButton(AnnotationTool tool) const;
    MarkupCircleButton& beautifyButton() const { return *m_beautify; }
    // The colour popover while it is open.
    ColorPopover* colorPopover() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* makeHistoryButton(const QString& symbol, const QString& name, const QKeySequence& keys);
    void chooseTool(AnnotationTool tool);
    void chooseBeautify();
    void toggleColors();
    void showTools();
    void showHistory();
    void attachShortcuts();

    EditorSession& m_session;
    QToolButton* m_undo;
    QToolButton* m_redo;
    ColorCircleButton* m_colorButton;
    QPointer<ColorPopover> m_colorPopover;
    std::vector<std::pair<AnnotationTool, MarkupCircleButton*>> m_tools;
    MarkupCircleButton* m_beautify;
};
