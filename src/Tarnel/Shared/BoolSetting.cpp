/*
 * Decides by the stored value's type: Booleans pass through, two exact lowercase words are
 * translated, and an absent key's invalid value ends at the fallback.
 */
#include "BoolSetting.h"

#include <QSettings>
#include <QVariant>

bool boolSetting(const QString& key, bool fallback)
{
    const QVariant stored = QSettings().value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}
