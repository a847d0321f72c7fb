/*
 * Splits the first combination of a shortcut into key names and shows each name as a small painted
 * label in a row. Setting another shortcut deletes the old labels and builds new ones, so no cap
 * is ever reused.
 */
#include "Keycaps.h"

#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SystemFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int capSpacing = 3;
constexpr int capSide = 22;
constexpr int capPadding = 5;
constexpr qreal capRadius = 5;

// One key's name in a rounded box of the primary colour at 8 %, outlined at 18 %.
class Keycap final : public QLabel
{
public:
    Keycap(const QString& key, QWidget* parent) : QLabel(key, parent)
    {
        setFont(systemFont(12, QFont::DemiBold));
        setAlignment(Qt::AlignCenter);
        setTextFormat(Qt::PlainText);
        setMinimumSize(capSide, capSide);
        // A short name gets a square cap; a longer one widens it by its text plus 5 px on either
        // side.
        setContentsMargins(capPadding, 0, capPadding, 0);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath cap;
        // The 1 px outline is centred on the path, so half a pixel of inset keeps it inside the
        // widget.
        cap.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), capRadius, capRadius);
        painter.fillPath(cap, InterfaceStyle::primary(palette(), 0.08));
        painter.strokePath(cap, QPen(InterfaceStyle::primary(palette(), 0.18), 1));
        // This painter must end before QLabel opens its own on the same widget to draw the text
        // over the cap.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The modifier's name as the desktop writes it in a shortcut ("Ctrl" of "Ctrl+A").
QString modifierName(Qt::KeyboardModifier modifier)
{
    // A helper letter completes the shortcut, and its two characters are cut off again.
    const QString text =
        QKeySequence(QKeyCombination(modifier, Qt::Key_A)).toString(QKeySequence::NativeText);
    return text.left(text.size() - QStringLiteral("+A").size());
}

} // namespace

Keycaps::Keycaps(const QKeySequence& shortcut, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(capSpacing);
    setShortcut(shortcut);
}

void Keycaps::setShortcut(const QKeySequence& shortcut)
{
    // Deleted at once, so the old caps have left the layout before the new ones join it.
    qDeleteAll(findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    m_keys = keys(shortcut);
    for (const QString& key : m_keys)
        layout()->addWidget(new Keycap(key, this));
}

QStringList Keycaps::keys(const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return {};
    const QKeyCombination combination = shortcut[0];
    QStringList keys;
    for (Qt::KeyboardModifier modifier :
         {Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier, Qt::MetaModifier}) {
        if (combination.keyboardModifiers() & modifier)
            keys << modifierName(modifier);
    }
    // Written without its modifiers, the plus key of "Ctrl++" comes out as a cap of its own.
    keys << QKeySequence(combination.key()).toString(QKeySequence::NativeText);
    return keys;
}
