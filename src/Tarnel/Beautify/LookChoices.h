#pragma once

// The choices of one section of the inspector: buttons that each change the session's look on a
// click (one assignment per click) and show as checked exactly while the look is one they would
// pick. The marks follow the look whoever changes it (another control, an undo, the crop sheet),
// and are set again after every click, so a click never leaves a mark the look does not show.

#include "QuilloryCore/Look/BeautifyOptions.h"

#include <QObject>
#include <functional>
#include <vector>

class EditorSession;
class QAbstractButton;

class LookChoices final : public QObject
{
    Q_OBJECT

public:
    using Selects = std::function<bool(const BeautifyOptions& look)>;
    using Change = std::function<BeautifyOptions(BeautifyOptions look)>;

    LookChoices(EditorSession& session, QObject* parent);

    // A button whose click assigns `change` of the look.
    void add(QAbstractButton* button, Selects selects, Change change);
    // A button whose click runs `action`, which may change the look later or not at all.
    void add(QAbstractButton* button, Selects selects, std::function<void()> action);

private:
    void showLook();

    struct Choice
    {
        QAbstractButton* button;
        Selects selects;
    };

    EditorSession& m_session;
    std::vector<Choice> m_choices;
};
