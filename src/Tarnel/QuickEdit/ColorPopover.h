#pragma once

// The markup toolbar's colour chooser, a popup at its colour button: the standard colours as
// swatches and a custom colour editor. A swatch sets the session's colour and closes the popup; the
// editor sets it live, every colour on the way, and leaves the popup open; a click outside closes it.
//
// The editor is embedded: a separate colour dialog would take the focus and so close the popup at
// once. A colour arriving from the session (a selected text shows its own) updates the editor with
// its signals blocked, since its 16-bit colour written back would differ slightly from the exact one
// and recolour the text as a new undo step. GUI thread only.

#include <QColorDialog>
#include <QFrame>
#include <vector>

class ColorCircleButton;
class EditorSession;

class ColorPopover final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int columns = 5;

    ColorPopover(EditorSession& session, QWidget* parent);

    // Opens the popup lined up with the button, under the bar that holds it, or above the bar where
    // the screen has no room below.
    void showFrom(const QWidget& button, const QWidget& bar);

    const std::vector<ColorCircleButton*>& swatches() const { return m_swatches; }
    QColorDialog& customColor() const { return *m_customColor; }

private:
    void showSessionColour();

    EditorSession& m_session;
    std::vector<ColorCircleButton*> m_swatches;
    QColorDialog* m_customColor;
};
