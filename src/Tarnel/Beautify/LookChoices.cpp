/*
 * Keeps a set of checkable buttons in step with the session's look. Each button is stored with a
 * predicate; a click runs its action, and a look change evaluates every predicate again.
 */
#include "LookChoices.h"

#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QAbstractButton>

LookChoices::LookChoices(EditorSession& session, QObject* parent) : QObject(parent), m_session(session)
{
    connect(&m_session, &EditorSession::beautifyChanged, this, &LookChoices::showLook);
}

void LookChoices::add(QAbstractButton* button, Selects selects, Change change)
{
    add(button, std::move(selects),
        [this, change = std::move(change)] { m_session.setBeautify(change(m_session.beautify())); });
}

void LookChoices::add(QAbstractButton* button, Selects selects, std::function<void()> action)
{
    // Has to come first: setChecked() does nothing on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(selects(m_session.beautify()));
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        action();
        // The click has already toggled the button; if the action leaves the look as it was, this
        // restores the check mark.
        showLook();
    });
    m_choices.push_back({button, std::move(selects)});
}

void LookChoices::showLook()
{
    const BeautifyOptions& look = m_session.beautify();
    for (const Choice& choice : m_choices)
        choice.button->setChecked(choice.selects(look));
}
