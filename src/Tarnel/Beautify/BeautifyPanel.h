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
// The crop sheet is made by a process-wide factory that the application sets at launch; the panel
// opens it window-modally without waiting for it (a nested event loop would let a capture hot key
// re-enter), and deletes one still open when the panel goes. GUI thread only.

#include "Tarnel/Beautify/BeautifySetting.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class EditorSession;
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

private:
    QWidget* makeSettingRow();
    RoundButton* makeSettingButton(BeautifySetting setting);
    RoundButton* makeMarkupButton();
    void select(BeautifySetting setting);
    QWidget* makePage(BeautifySetting setting);
    void presentCropSheet();

    EditorSession& m_session;
    const bool m_compact;
    const std::function<void()> m_onBackToMarkup;
    BeautifySetting m_setting = BeautifySetting::Templates;
    bool m_showCrop = false;
    QButtonGroup* m_settingButtons;
    QWidget* m_contentArea;
    std::array<QWidget*, allCases<BeautifySetting>().size()> m_pages{};
    QPointer<QDialog> m_cropSheet;
};
