/*
 * Lays out the crop and turn buttons above a caption and makes taps into edits of the session's
 * look. A turn or a reset copies the look, changes the copy and hands it back; the session's
 * change signal brings the Reset button up to date. The button row has to exist before the look is
 * first shown, because showing it writes to the Reset button.
 */
#include "CropControls.h"

#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int spacing = 8;
// Around a button's contents when the row is squeezed.
constexpr int narrowPadding = 8;
constexpr int iconTextSpacing = 4;

// The button has no text, so the help string doubles as the name that assistive technology reads.
QPushButton* iconButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QPushButton(SymbolIcon::icon(symbol), QString(), parent);
    CanvasFocus::leaveOnClick(*button);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

// The style gives a titled button at least 80 pixels; in a narrow inspector the row may squeeze
// its buttons down to what their contents need, rather than being cut at the edge.
void letNarrow(QPushButton& button)
{
    const bool hasIcon = !button.icon().isNull();
    const bool hasText = !button.text().isEmpty();
    // A 16-pixel icon beside a text 40 pixels wide gives a minimum of 16 + 4 + 40 + 2 × 8 = 76.
    // The icon alone gives 32, because the gap counts only between an icon and a text.
    const int icon = hasIcon ? button.iconSize().width() + (hasText ? iconTextSpacing : 0) : 0;
    button.setMinimumWidth(icon + button.fontMetrics().horizontalAdvance(button.text()) + 2 * narrowPadding);
}

} // namespace

CropControls::CropControls(EditorSession& session, bool compact, std::function<void()> openCropSheet,
                           QWidget* parent)
    : QWidget(parent), m_session(session)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // Together with the stretch after the caption, this one splits the spare height evenly and
    // keeps the controls vertically centred.
    stack->addStretch();
    stack->addWidget(makeButtonRow(openCropSheet), 0, compact ? Qt::AlignHCenter : Qt::AlignLeft);
    stack->addWidget(InterfaceStyle::captionLabel(QStringLiteral("Markup outside the crop is cut off."),
                                                  compact ? Qt::AlignHCenter : Qt::AlignLeft, this));
    stack->addStretch();

    connect(&m_session, &EditorSession::beautifyChanged, this, &CropControls::showLook);
    showLook();
}

QWidget* CropControls::makeButtonRow(const std::function<void()>& openCropSheet)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    auto* crop = new QPushButton(SymbolIcon::icon(QStringLiteral("crop")), QStringLiteral("Crop…"), row);
    crop->setObjectName(QStringLiteral("crop"));
    CanvasFocus::leaveOnClick(*crop);
    connect(crop, &QPushButton::clicked, this, openCropSheet);
    auto* left = iconButton(QStringLiteral("rotate.left"), QStringLiteral("Rotate left"), row);
    left->setObjectName(QStringLiteral("rotateLeft"));
    // Three quarter turns to the right equal one to the left, and a positive count keeps the sum
    // in turn() from going negative.
    connect(left, &QPushButton::clicked, this, [this] { turn(3); });
    auto* right = iconButton(QStringLiteral("rotate.right"), QStringLiteral("Rotate right"), row);
    right->setObjectName(QStringLiteral("rotateRight"));
    connect(right, &QPushButton::clicked, this, [this] { turn(1); });
    m_reset = new QPushButton(QStringLiteral("Reset"), row);
    m_reset->setObjectName(QStringLiteral("reset"));
    CanvasFocus::leaveOnClick(*m_reset);
    connect(m_reset, &QPushButton::clicked, this, &CropControls::reset);

    // Runs after the texts and icons are set, since letNarrow() measures them.
    for (QPushButton* button : {crop, left, right, m_reset}) {
        letNarrow(*button);
        layout->addWidget(button);
    }
    return row;
}

// The stored turns may lie outside 0…3 (−1, 5): a remainder would keep the sign, the two low bits
// do not.
void CropControls::turn(int quarterTurns)
{
    BeautifyOptions look = m_session.beautify();
    // A left turn from 3 gives (3 + 3) & 3 = 2, and a right turn from 3 wraps to 0. Only the turns
    // change; the crop stays as it was.
    look.rotationQuarterTurns = (look.normalizedQuarterTurns() + quarterTurns) & 3;
    m_session.setBeautify(look);
}

void CropControls::reset()
{
    // Both fields change in one copy, so the session gets a single assignment and no look with
    // only one of them cleared.
    BeautifyOptions look = m_session.beautify();
    look.crop.reset();
    look.rotationQuarterTurns = 0;
    m_session.setBeautify(look);
}

void CropControls::showLook()
{
    m_reset->setEnabled(m_session.beautify().transformsShot());
}
