/*
 * Gives each overlay effect its English title, which is separate from the lower-case string that
 * documents store.
 */
#include "OverlayEffect.h"

QString title(OverlayEffect effect)
{
    switch (effect) {
    case OverlayEffect::None:
        return QStringLiteral("None");
    case OverlayEffect::Confetti:
        return QStringLiteral("Confetti");
    case OverlayEffect::Sparkles:
        return QStringLiteral("Sparkles");
    case OverlayEffect::Bokeh:
        return QStringLiteral("Bokeh");
    case OverlayEffect::Streamers:
        return QStringLiteral("Streamers");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}
