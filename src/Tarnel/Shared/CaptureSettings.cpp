/*
 * Fills the struct from the stored values, taking each fallback from a default-constructed
 * instance so that the defaults stand only in the struct's declaration.
 */
#include "CaptureSettings.h"

#include "Tarnel/Shared/BoolSetting.h"

#include <QSettings>

CaptureSettings readCaptureSettings()
{
    const CaptureSettings defaults;
    return {.autoCopy = boolSetting(CaptureSettings::autoCopyKey, defaults.autoCopy),
            .showQuickPreview = boolSetting(CaptureSettings::showQuickPreviewKey, defaults.showQuickPreview),
            .openEditorAfterCapture =
                QSettings()
                    .value(CaptureSettings::openEditorAfterCaptureKey, defaults.openEditorAfterCapture)
                    .toBool()};
}
