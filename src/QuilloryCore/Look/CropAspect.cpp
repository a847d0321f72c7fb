/*
 * Gives each crop choice its label and the number that locks the crop's shape.
 */
#include "CropAspect.h"

QString title(CropAspect aspect)
{
    switch (aspect) {
    case CropAspect::Free:
        return QStringLiteral("Free");
    case CropAspect::Square:
        return QStringLiteral("1:1");
    case CropAspect::FourFive:
        return QStringLiteral("4:5");
    case CropAspect::SixteenNine:
        return QStringLiteral("16:9");
    case CropAspect::NineSixteen:
        return QStringLiteral("9:16");
    }
    return QString();
}

// FourFive gives 0.8, so a crop 800 pixels wide is 1000 high.
std::optional<double> ratio(CropAspect aspect)
{
    // Quotients rather than rounded decimals, so 16:9 is exactly the nearest double to 16/9.
    switch (aspect) {
    case CropAspect::Free:
        return std::nullopt;
    case CropAspect::Square:
        return 1.0;
    case CropAspect::FourFive:
        return 4.0 / 5.0;
    case CropAspect::SixteenNine:
        return 16.0 / 9.0;
    case CropAspect::NineSixteen:
        return 9.0 / 16.0;
    }
    // Reached only by a value outside the enum, which then locks nothing, like Free.
    return std::nullopt;
}
