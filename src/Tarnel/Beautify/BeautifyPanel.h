#pragma once

// The inspector of the look of the screenshot that an editing session holds: a row of round
// buttons, one per setting, and below it the controls of the selected setting. Every control copies
// the session's look, changes its own fields and assigns the whole look back once per tap.
//
// Two forms: compact (the quick editor: the buttons in one sideways-scrolling row, optionally led by
// a Markup button that runs `onBackToMarkup`) and full (the editor page: the buttons in a grid that
// wraps to the width, so the panel grows taller when narrow). The panel has no padding, background
// or border of its own; hosts add them.
//
// The view state (the selected setting, whether the crop sheet is shown) lives in the panel, so a
// host makes a new panel each time it shows one. A panel never outlives its session: hosts delete
// it first. Its controls follow the session's look in place, without rebuilding any widget (a
// slider being dragged must stay). Each setting's controls are made when it is first selected.
//
// The previews of the tiles are rendered on the user's own screenshot: the look thumbnails once per
// base image, on the GUI thread in small steps; the effect previews in the background while Effects
// is selected, for the current look.
//
// The crop sheet is made by a process-wide factory that the application sets at launch; the panel
// opens it window-modally without waiting for it (a nested event loop would let a capture hot key
// re-enter), and deletes one still open when the panel goes. GUI thread only.

#include "Tarnel/Beautify/BeautifySetting.h"
#include "Tarnel/Beautify/LookRenderer.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class EditorSession;
class EffectThumbnails;
class LookThumbnails;
class QButtonGroup;
class QDialog;
class RoundButton;

class BeautifyPanel final : public QWidget
{
    Q_OBJECT

public:
    using CropSheetFactory = std::function<QDialog*(EditorSession& session, QWidget* parent)>;

    BeautifyPanel(EditorSession& session, bool compact, std::function<void()> onBackToMarkup = {},
                  QWidget* parent = nullptr);
    ~BeautifyPanel() override;

    static void setCropSheetFactory(CropSheetFactory factory);

    BeautifySetting setting() const { return m_setting; }
    // The crop sheet is open.
    bool showCrop() const { return m_showCrop; }
    // The previews of the blurred background, the templates and the frames on the session's
    // screenshot, built when the panel is first shown and again for each new base image.
    const LookThumbnails& thumbnails() const { return *m_thumbnails; }
    // The previews of the effects on the session's screenshot in its current look, rendered in the
    // background while Effects is selected, again whenever the look changes in a way they show.
    const EffectThumbnails& effectThumbnails() const { return *m_effectThumbnails; }

    // What renders the previews; set before the panel is first shown.
    void setRenderer(LookRenderer renderer) { m_renderer = std::move(renderer); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSettingRow();
    RoundButton* makeSettingButton(BeautifySetting setting);
    RoundButton* makeMarkupButton();
    void select(BeautifySetting setting);
    QWidget* makePage(BeautifySetting setting);
    void presentCropSheet();
    // Builds the look thumbnails of the base image there is now, if any.
    void buildThumbnails();
    // Starts or cancels the effect previews when what they would show has changed.
    void refreshEffectThumbnails();

    EditorSession& m_session;
    const bool m_compact;
    const std::function<void()> m_onBackToMarkup;
    BeautifySetting m_setting = BeautifySetting::Templates;
    bool m_showCrop = false;
    QButtonGroup* m_settingButtons;
    QWidget* m_contentArea;
    std::array<QWidget*, allCases<BeautifySetting>().size()> m_pages{};
    QPointer<QDialog> m_cropSheet;
    LookRenderer m_renderer = compositorRenderer();
    LookThumbnails* m_thumbnails;
    bool m_thumbnailsRequested = false;
    // The cacheKey of the base image when thumbnails were last asked for; none without one.
    std::optional<qint64> m_thumbnailKey;
    EffectThumbnails* m_effectThumbnails;
    // The look the effect previews were last asked for; none while another setting is selected.
    std::optional<BeautifyOptions> m_effectKey;
};
