/*
 * Shows a row of setting buttons above the controls of the one selected setting. A click goes to
 * select, which builds that setting's page on first use, keeps it for later and swaps it into the
 * content area. The pages write to the session themselves; the panel listens to the session only
 * to keep the preview thumbnails current. Look thumbnails are built from the first time the panel
 * is shown and again when the base image changes, effect thumbnails only while the effects page is
 * selected. Both kinds are drawn with the same renderer.
 */
#include "BeautifyPanel.h"

#include "Tarnel/Beautify/AdaptiveGridLayout.h"
#include "Tarnel/Beautify/BackgroundsSection.h"
#include "Tarnel/Beautify/BeautifyPages.h"
#include "Tarnel/Beautify/CropControls.h"
#include "Tarnel/Beautify/EffectThumbnails.h"
#include "Tarnel/Beautify/HorizontalStrip.h"
#include "Tarnel/Beautify/LookSlider.h"
#include "Tarnel/Beautify/LookThumbnails.h"
#include "Tarnel/Beautify/PositionPicker.h"
#include "Tarnel/Beautify/RoundButton.h"
#include "Tarnel/Beautify/StripDivider.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QButtonGroup>
#include <QDialog>
#include <QVBoxLayout>

namespace {

constexpr int compactButtonWidth = 68;
constexpr int fullButtonWidth = 64;
constexpr int compactRowSpacing = 6;
constexpr int compactRowSides = 2;
constexpr int dividerHeight = 22;
constexpr int dividerPadding = 2;
constexpr int fullColumnSpacing = 4;
constexpr int fullRowSpacing = 8;
constexpr int compactSpacing = 10;
constexpr int fullSpacing = 12;
constexpr int compactContentHeight = 84;

BeautifyPanel::CropSheetFactory& cropSheetFactory()
{
    // One factory shared by all panels, created on first use, so setting it does not depend on the
    // order in which static objects are initialised. It is empty until one is set.
    static BeautifyPanel::CropSheetFactory factory;
    return factory;
}

// The identity of the session's base image; none without one.
std::optional<qint64> baseImageKey(const EditorSession& session)
{
    // Copies of an image that share their pixels have the same cache key, so comparing keys tells
    // a new image from the same one without looking at pixels.
    const std::optional<QImage>& base = session.baseImage();
    return base ? std::optional(base->cacheKey()) : std::nullopt;
}

size_t indexOf(BeautifySetting setting)
{
    // The value doubles as the position in m_pages, so the settings must stay numbered from 0
    // without gaps and have a slot each.
    return size_t(setting);
}

} // namespace

BeautifyPanel::BeautifyPanel(EditorSession& session, bool compact, std::function<void()> onBackToMarkup,
                             QWidget* parent)
    : QWidget(parent), m_session(session), m_compact(compact), m_onBackToMarkup(std::move(onBackToMarkup)),
      m_settingButtons(new QButtonGroup(this)), m_contentArea(new QWidget(this)),
      m_thumbnails(new LookThumbnails(this)), m_effectThumbnails(new EffectThumbnails(this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(compact ? compactSpacing : fullSpacing);
    stack->addWidget(makeSettingRow());

    m_contentArea->setObjectName(QStringLiteral("content"));
    // Keeps the compact panel from shrinking below this height when a setting with low controls is
    // selected.
    if (compact)
        m_contentArea->setMinimumHeight(compactContentHeight);
    (new QVBoxLayout(m_contentArea))->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_contentArea);

    // Needs the content area's layout, so it comes after that is set. It fills the area with the
    // initial setting's page.
    select(m_setting);
    connect(&m_session, &EditorSession::baseImageChanged, this, [this] {
        // Before the first show there is nothing to refresh, as showEvent will build from whatever
        // image is current then. A signal that brings the same image is ignored.
        if (m_thumbnailsRequested && baseImageKey(m_session) != m_thumbnailKey)
            buildThumbnails();
    });
    connect(&m_session, &EditorSession::beautifyChanged, this, &BeautifyPanel::refreshEffectThumbnails);
}

BeautifyPanel::~BeautifyPanel()
{
    // The factory is handed the window, not the panel, to put the sheet on, so the panel ends a
    // sheet that is still open itself. Deleting null does nothing.
    delete m_cropSheet.data();
}

void BeautifyPanel::setCropSheetFactory(CropSheetFactory factory)
{
    cropSheetFactory() = std::move(factory);
}

QWidget* BeautifyPanel::makeSettingRow()
{
    if (m_compact) {
        auto* strip =
            new HorizontalStrip(compactRowSpacing, QMargins(compactRowSides, 0, compactRowSides, 0), this);
        // The button calls the callback without checking it, and an empty std::function throws
        // when called, so the button is made only when there is one. The full form has no such
        // button.
        if (m_onBackToMarkup) {
            strip->addWidget(makeMarkupButton());
            strip->addWidget(new StripDivider(dividerHeight, dividerPadding));
        }
        for (const BeautifySetting setting : allCases<BeautifySetting>())
            strip->addWidget(makeSettingButton(setting));
        return strip;
    }
    auto* grid = new QWidget(this);
    auto* layout = new AdaptiveGridLayout(fullButtonWidth, fullColumnSpacing, fullRowSpacing, grid);
    for (const BeautifySetting setting : allCases<BeautifySetting>())
        layout->addWidget(makeSettingButton(setting));
    return grid;
}

RoundButton* BeautifyPanel::makeSettingButton(BeautifySetting setting)
{
    auto* button =
        new RoundButton(icon(setting), title(setting), m_compact ? compactButtonWidth : fullButtonWidth);
    button->setObjectName(rawValue(setting));
    button->setCheckable(true);
    button->setChecked(setting == m_setting);
    // A button group is exclusive by default, so checking one button unchecks the others; select
    // itself never touches the buttons.
    m_settingButtons->addButton(button);
    // Connected to clicked, which setChecked does not emit, so marking the initial button does not
    // select its page.
    connect(button, &RoundButton::clicked, this, [this, setting] { select(setting); });
    return button;
}

RoundButton* BeautifyPanel::makeMarkupButton()
{
    auto* button = new RoundButton(QStringLiteral("pencil.tip.crop.circle"), QStringLiteral("Markup"),
                                   compactButtonWidth);
    button->setObjectName(QStringLiteral("markup"));
    connect(button, &RoundButton::clicked, this, [this] { m_onBackToMarkup(); });
    return button;
}

// Only the selected setting's controls are in the layout: hidden pages would still count towards
// the content area's size, as a stacked widget's do.
void BeautifyPanel::select(BeautifySetting setting)
{
    // A reference to the slot, so that a page made here is kept and comes back in the same state
    // the next time.
    QWidget*& page = m_pages[indexOf(setting)];
    if (!page)
        page = makePage(setting);
    QLayout* content = m_contentArea->layout();
    // Null on the first call, when the area is still empty. Deleting the item leaves its widget
    // alive as a hidden child of the content area, which is what lets pages be reused.
    if (QLayoutItem* shown = content->takeAt(0)) {
        shown->widget()->hide();
        delete shown;
    }
    // Set before refreshEffectThumbnails, which reads it to decide whether effect previews are
    // needed.
    m_setting = setting;
    content->addWidget(page);
    page->show();
    refreshEffectThumbnails();
}

QWidget* BeautifyPanel::makePage(BeautifySetting setting)
{
    switch (setting) {
    case BeautifySetting::Templates:
        return BeautifyPages::templates(m_session, m_compact, *m_thumbnails, m_contentArea);
    case BeautifySetting::Background:
        return new BackgroundsSection(m_session, m_compact, *m_thumbnails, m_contentArea);
    case BeautifySetting::Frame:
        return BeautifyPages::frames(m_session, m_compact, *m_thumbnails, m_contentArea);
    case BeautifySetting::Position:
        return new PositionPicker(m_session, m_contentArea);
    case BeautifySetting::Effects:
        return BeautifyPages::effects(m_session, m_compact, *m_effectThumbnails, m_contentArea);
    case BeautifySetting::Margin:
        return new LookSlider(m_session, &BeautifyOptions::padding, 0, 0.3, QStringLiteral("Margin"),
                              m_compact, m_contentArea);
    case BeautifySetting::Shadow:
        return new LookSlider(m_session, &BeautifyOptions::shadow, 0, 1, QStringLiteral("Shadow"), m_compact,
                              m_contentArea);
    case BeautifySetting::Corners:
        return new LookSlider(m_session, &BeautifyOptions::cornerRadius, 0, 1, QStringLiteral("Corners"),
                              m_compact, m_contentArea);
    case BeautifySetting::Ratio:
        return BeautifyPages::ratios(m_session, m_compact, m_contentArea);
    case BeautifySetting::Crop:
        return new CropControls(
            m_session, m_compact, [this] { presentCropSheet(); }, m_contentArea);
    }
    // Reached only by a value outside the enumeration; an empty page keeps select from working
    // with null.
    return new QWidget(m_contentArea);
}

void BeautifyPanel::presentCropSheet()
{
    m_showCrop = true;
    const CropSheetFactory& factory = cropSheetFactory();
    // Without a factory, or when it returns null, no sheet opens and the flag is put back.
    QDialog* sheet = factory ? factory(m_session, window()) : nullptr;
    if (!sheet) {
        m_showCrop = false;
        return;
    }
    m_cropSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_showCrop = false; });
    // The sheet removes itself once it is closed, whether accepted or cancelled. The deletion is
    // deferred because the sheet is still running its own code when it emits finished.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // open() makes the sheet modal to its window and returns at once, so the flag is cleared by
    // the finished handler and not here.
    sheet->open();
}

void BeautifyPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events recur each time the panel reappears; only the first one starts a build, so a
    // panel that is never shown renders nothing.
    if (m_thumbnailsRequested)
        return;
    m_thumbnailsRequested = true;
    buildThumbnails();
}

void BeautifyPanel::buildThumbnails()
{
    // Recorded even when there is no image. The key is then empty, so the first image to arrive
    // differs from it and triggers a build. Without an image the thumbnails already there are left
    // alone.
    m_thumbnailKey = baseImageKey(m_session);
    if (const std::optional<QImage>& base = m_session.baseImage())
        m_thumbnails->build(*base, m_renderer);
}

// Keyed by the effect look, which leaves out the effect, the crop, the turns and the base image: a
// tap on an effect tile re-renders nothing.
void BeautifyPanel::refreshEffectThumbnails()
{
    // Stays empty on any other page, so look changes made there compare equal to the empty key and
    // return early.
    std::optional<BeautifyOptions> key;
    if (m_setting == BeautifySetting::Effects)
        key = EffectThumbnails::effectLook(m_session.beautify());
    if (key == m_effectKey)
        return;
    // Leaving the effects page stores an empty key and cancels the build; coming back therefore
    // builds again, even for an unchanged look.
    m_effectKey = key;
    if (key)
        m_effectThumbnails->build(m_session.baseImage(), *key, m_renderer);
    else
        m_effectThumbnails->cancel();
}
