/*
 * Builds a row of position buttons from a table, with a hint below it. LookChoices carries both
 * directions for the buttons: a click assigns the look with only its position replaced, and the
 * marks follow the look. The hint is kept apart from that, refreshed by showHint on the session's
 * change signal.
 */
#include "PositionPicker.h"

#include "Tarnel/Beautify/LookChoices.h"
#include "Tarnel/Beautify/RoundButton.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace {

constexpr int spacing = 8;

// In the order of the buttons, left to right, with their symbols.
constexpr std::array positions{
    std::pair{ContentPosition::Leading, "arrow.left.to.line"},
    std::pair{ContentPosition::Top, "arrow.up.to.line"},
    std::pair{ContentPosition::Center, "circle.circle"},
    std::pair{ContentPosition::Bottom, "arrow.down.to.line"},
    std::pair{ContentPosition::Trailing, "arrow.right.to.line"},
};

} // namespace

PositionPicker::PositionPicker(EditorSession& session, QWidget* parent)
    : QWidget(parent), m_session(session),
      m_hint(InterfaceStyle::captionLabel(QString(), Qt::AlignHCenter, this))
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    auto* choices = new LookChoices(m_session, this);
    for (const auto& [position, symbol] : positions) {
        // Without a label width the button is a bare circle, and the title serves as its tooltip
        // and accessible name.
        auto* button = new RoundButton(QLatin1String(symbol), title(position), std::nullopt, this);
        button->setObjectName(rawValue(position));
        // Both lambdas hold their own copy of the position, since they run long after this loop.
        // The named capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        choices->add(
            button, [position = position](const BeautifyOptions& look) { return look.position == position; },
            [position = position](BeautifyOptions look) {
                look.position = position;
                return look;
            });
        row->addWidget(button);
    }

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // This stretch and the equal one at the end share the spare height, which centres the group
    // vertically.
    stack->addStretch();
    stack->addLayout(row);
    stack->setAlignment(row, Qt::AlignHCenter);
    stack->addWidget(m_hint);
    stack->addStretch();

    connect(&m_session, &EditorSession::beautifyChanged, this, &PositionPicker::showHint);
    showHint();
}

void PositionPicker::showHint()
{
    // Depends on the aspect alone, so picking a position leaves the text as it is.
    m_hint->setText(value(m_session.beautify().aspect)
                        ? QStringLiteral("Moves the screenshot to that edge")
                        : QStringLiteral("Pick a Ratio to make room to move it"));
}
