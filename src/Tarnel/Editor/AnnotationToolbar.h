#pragma once

// The palette of the inspector's Annotate tab: the tools in two groups (the first titled "Draw"),
// the colour and size for new marks, and undo and redo. It knows no session: its host sets what it
// shows through the setters and acts on the user's choices, which arrive as signals.
//
// Values arriving through the setters never come back out as choices: the slider and the colour
// dialog are updated with their signals blocked. A slider showing a fractional width would
// otherwise write the whole number back, and the dialog's 16-bit colour would come back as a
// slightly different colour, which on a selected text is a new undo step.
//
// The colour dialog is one non-modal window per palette, made when the swatch is first clicked;
// while the user drags in it, every colour is a choice. GUI thread only.

#include "QuilloryCore/Annotation/AnnotationTool.h"
#include "QuilloryCore/RGBA.h"
#include "Tarnel/Shared/SteadyScrollArea.h"

#include <QColorDialog>
#include <QPointer>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;
class ToolRowButton;

class AnnotationToolbar final : public SteadyScrollArea
{
    Q_OBJECT

public:
    // The sizes the slider offers, in whole steps.
    static constexpr int minimumLineWidth = 1;
    static constexpr int maximumLineWidth = 20;

    AnnotationToolbar(const std::vector<AnnotationTool>& drawTools,
                      const std::vector<AnnotationTool>& moreTools, QWidget* parent = nullptr);

    AnnotationTool selectedTool() const { return m_selectedTool; }
    void setSelectedTool(AnnotationTool tool);

    const RGBA& selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const RGBA& color);

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    void setCanUndo(bool canUndo);
    void setCanRedo(bool canRedo);

    // The colour dialog, once the swatch has opened it.
    QColorDialog* colorDialog() const { return m_colorDialog; }

Q_SIGNALS:
    // The user clicked a tool's row, also the selected one's.
    void toolChosen(AnnotationTool tool);
    // The user picked a colour in the dialog; while dragging, every colour on the way.
    void colorChosen(const RGBA& color);
    // The user moved the slider.
    void lineWidthChosen(double width);
    void undoRequested();
    void redoRequested();

private:
    QWidget* makeToolSection(const QString& title, const std::vector<AnnotationTool>& tools);
    QWidget* makeColorBlock();
    QWidget* makeSizeBlock();
    QWidget* makeHistoryRow();
    void openColorDialog();
    void showColorOnSwatch();

    std::vector<ToolRowButton*> m_toolRows;
    QToolButton* m_swatch = nullptr;
    QPointer<QColorDialog> m_colorDialog;
    QLabel* m_sizeLabel = nullptr;
    QSlider* m_sizeSlider = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
    AnnotationTool m_selectedTool = AnnotationTool::Arrow;
    RGBA m_selectedColor;
    double m_lineWidth = 4;
};
