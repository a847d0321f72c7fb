/*
 * Builds the whole invitation once in its constructor: symbol, texts, then a row with a button for
 * each capture mode. captureButton() also files each button's shortcut label in m_keys, and
 * showBindings() fills those labels, first at the end of construction and again whenever the
 * hotkey manager reports a change. Clicks go straight to the caller's startCapture with the
 * button's mode.
 */
#include "CaptureInvitation.h"

#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"
#include "Tarnel/Shared/SystemFont.h"
#include "Tarnel/Storage/FileService.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using InterfaceStyle::TextStyle;

constexpr int partSpacing = 24;
constexpr int textSpacing = 6;
constexpr int buttonSpacing = 12;
constexpr int buttonLineSpacing = 8;
constexpr int cameraSide = 64;
constexpr int buttonSymbolSide = 26;

QLabel* symbolLabel(const QString& symbol, int side, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Rendered for the parent's pixel ratio, so the symbol stays sharp on a high-density screen.
    label->setPixmap(SymbolIcon::icon(symbol, colour).pixmap(QSize(side, side), parent->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QPushButton* CaptureInvitation::captureButton(CaptureMode mode)
{
    auto* button = new QPushButton(this);
    button->setFixedSize(CaptureInvitation::buttonSize);
    auto* title = new QLabel(shortTitle(mode), button);
    title->setFont(InterfaceStyle::font(TextStyle::Headline));
    auto* shortcutText = new SecondaryLabel(QString(), InterfaceStyle::font(TextStyle::Caption), button);
    // The labels are found again by position, so buttons must be made in the order of the modes'
    // numeric values, starting at 0.
    m_keys.push_back(shortcutText);
    auto* column = new QVBoxLayout(button);
    column->setSpacing(buttonLineSpacing);
    column->addStretch();
    // The list needs a single element type, hence the cast. The symbol's label is created here, as
    // a child of the button like the other two.
    for (QLabel* line :
         {symbolLabel(symbol(mode), buttonSymbolSide, InterfaceStyle::primary(button->palette()), button),
          title, static_cast<QLabel*>(shortcutText)}) {
        // The whole button takes the click, its lines included.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(line, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return button;
}

CaptureInvitation::CaptureInvitation(StartCapture startCapture, HotkeyManager& hotkeys, QWidget* parent)
    : QWidget(parent), m_hotkeys(hotkeys)
{
    auto* title = new QLabel(QStringLiteral("Take your first screenshot"), this);
    title->setFont(InterfaceStyle::font(TextStyle::Title2, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto* folder = new SecondaryLabel(folderText(), InterfaceStyle::font(TextStyle::Body), this);
    // A folder name may contain characters that look like markup; a label left to detect the
    // format could render them as rich text.
    folder->setTextFormat(Qt::PlainText);
    folder->setAlignment(Qt::AlignCenter);
    folder->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    texts->addWidget(title);
    texts->addWidget(folder);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    buttons->addStretch();
    // This order has to match the index showBindings() uses: the first button made owns m_keys[0].
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        QPushButton* button = captureButton(mode);
        // The lambda holds its own copies of the callback and the mode, since both go out of scope
        // before any click.
        connect(button, &QPushButton::clicked, this, [startCapture, mode] { startCapture(mode); });
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setSpacing(partSpacing);
    column->addStretch();
    column->addWidget(symbolLabel(QStringLiteral("camera.viewfinder"), cameraSide,
                                  InterfaceStyle::accent(palette()), this));
    column->addLayout(texts);
    column->addLayout(buttons);
    column->addStretch();
    // Only after the loop does m_keys have a label for each mode; called earlier, this would index
    // past its end.
    showBindings();
    connect(&hotkeys, &HotkeyManager::bindingsChanged, this, &CaptureInvitation::showBindings);
}

void CaptureInvitation::showBindings()
{
    // Setting every label again also clears the text of a mode whose binding has become empty.
    for (const CaptureMode mode : allCases<CaptureMode>())
        m_keys[std::size_t(mode)]->setText(m_hotkeys.binding(hotkeyId(mode)));
}

QString CaptureInvitation::folderText()
{
    // Both paths are cleaned so that a trailing or doubled slash cannot spoil the prefix
    // comparison.
    QString folder = QDir::cleanPath(FileService::shared().saveDirectory());
    const QString home = QDir::cleanPath(QDir::homePath());
    // The slash keeps a sibling from matching: with the home /home/user, /home/user2/Shots stays
    // whole, while /home/user/Shots loses its first 10 characters and becomes ~/Shots. The home
    // folder itself, with nothing after it, is written out in full.
    if (folder.startsWith(home + u'/'))
        folder = u'~' + folder.mid(home.size());
    return QStringLiteral("Every capture is saved to ") + folder +
           QStringLiteral(" and opens here for editing.");
}
