/*
 * Gives each aspect ratio its number and its two labels. The switches have no default, which lets
 * a compiler warn when a new ratio lacks a case; the return after each one catches values outside
 * the enumeration.
 */
#include "AspectRatio.h"

// Below 1 the canvas is upright: 4:5 gives 0.8, so 1000 high goes with 800 wide. Callers have to
// handle the empty result.
std::optional<double> value(AspectRatio ratio)
{
    // Quotients rather than rounded decimals, so 16:9 is exactly the nearest double to 16/9.
    switch (ratio) {
    case AspectRatio::Auto:
        return std::nullopt;
    case AspectRatio::Square:
        return 1.0;
    case AspectRatio::FourFive:
        // The operands must stay floating point, since 4 / 5 in integers would be 0.
        return 4.0 / 5.0;
    case AspectRatio::NineSixteen:
        return 9.0 / 16.0;
    case AspectRatio::SixteenNine:
        return 16.0 / 9.0;
    case AspectRatio::OpenGraph:
        // title() spells out this same figure, so the two have to change together.
        return 1.91;
    case AspectRatio::FourThree:
        return 4.0 / 3.0;
    case AspectRatio::ThreeTwo:
        return 3.0 / 2.0;
    }
    return std::nullopt;
}

QString title(AspectRatio ratio)
{
    switch (ratio) {
    case AspectRatio::Auto:
        return QStringLiteral("Auto");
    case AspectRatio::Square:
        return QStringLiteral("1:1");
    case AspectRatio::FourFive:
        return QStringLiteral("4:5");
    case AspectRatio::NineSixteen:
        return QStringLiteral("9:16");
    case AspectRatio::SixteenNine:
        return QStringLiteral("16:9");
    case AspectRatio::OpenGraph:
        return QStringLiteral("1.91:1");
    case AspectRatio::FourThree:
        return QStringLiteral("4:3");
    case AspectRatio::ThreeTwo:
        return QStringLiteral("3:2");
    }
    return QString();
}

QString subtitle(AspectRatio ratio)
{
    switch (ratio) {
    case AspectRatio::Auto:
        return QStringLiteral("Fit");
    case AspectRatio::Square:
        return QStringLiteral("Square");
    case AspectRatio::FourFive:
        return QStringLiteral("Instagram");
    case AspectRatio::NineSixteen:
        return QStringLiteral("Stories");
    case AspectRatio::SixteenNine:
        // The escape is a middle dot, spelled so that the text does not depend on the source
        // file's encoding.
        return QStringLiteral("X \u00B7 YouTube");
    case AspectRatio::OpenGraph:
        return QStringLiteral("LinkedIn");
    case AspectRatio::FourThree:
        return QStringLiteral("Slides");
    case AspectRatio::ThreeTwo:
        return QStringLiteral("Dribbble");
    }
    return QString();
}
