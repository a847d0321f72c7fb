#pragma once

// Where the screenshot sits on a canvas made larger by a ratio: five round buttons (left, top,
// centre, bottom, right) and a hint below them that says whether a position has room to show. The
// buttons stay enabled either way. The group centres itself in the space it is given.

#include <QWidget>

class EditorSession;
class QLabel;

class PositionPicker final : public QWidget
{
    Q_OBJECT

public:
    explicit PositionPicker(EditorSession& session, QWidget* parent = nullptr);

private:
    void showHint();

    EditorSession& m_session;
    QLabel* m_hint;
};
