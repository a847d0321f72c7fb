/*
 * Works out what the crop and rotation options amount to. The crop is stored in fractions of the
 * unturned shot, and the view functions translate it through CropMapping with the current
 * rotation. Reading and setting both use clippedToShot() to discard a crop without effect.
 */
#include "BeautifyOptions.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/CropMapping.h"

#include <cmath>

namespace {

const QRectF unitSquare(0, 0, 1, 1);

// The part of the shot a crop really cuts out, if it cuts anything.
std::optional<QRectF> clippedToShot(const QRectF& crop)
{
    const QRectF clipped = Geometry::intersection(crop, unitSquare);
    // Negated comparisons also reject NaN. A crop of (0.5, 0, 1, 1) is cut to (0.5, 0, 0.5, 1).
    if (Geometry::isNull(clipped) || !(Geometry::width(clipped) > 0) || !(Geometry::height(clipped) > 0) ||
        Geometry::equal(clipped, unitSquare))
        return std::nullopt;
    return clipped;
}

double roundedToFourDecimals(double v)
{
    return std::round(v * 10000) / 10000;
}

} // namespace

bool BeautifyOptions::isIdentity() const
{
    return *this == BeautifyOptions();
}

std::optional<QRectF> BeautifyOptions::effectiveCrop() const
{
    return crop ? clippedToShot(*crop) : std::nullopt;
}

int BeautifyOptions::normalizedQuarterTurns() const
{
    // The mask handles negative turns too: -1 gives 3, where % 4 would give -1.
    return int(rotationQuarterTurns & 3);
}

bool BeautifyOptions::transformsShot() const
{
    return effectiveCrop() || normalizedQuarterTurns() != 0;
}

QRectF BeautifyOptions::cropInView() const
{
    return CropMapping::toView(effectiveCrop().value_or(unitSquare), rotationQuarterTurns);
}

void BeautifyOptions::setCropInView(const std::optional<QRectF>& viewCrop)
{
    if (!viewCrop) {
        crop.reset();
        return;
    }
    const QRectF r = CropMapping::fromView(*viewCrop, rotationQuarterTurns);
    crop = QRectF(roundedToFourDecimals(Geometry::minX(r)), roundedToFourDecimals(Geometry::minY(r)),
                  roundedToFourDecimals(Geometry::width(r)), roundedToFourDecimals(Geometry::height(r)));
    // Tested after rounding, which can itself empty or fill the crop: a width of 0.00004 becomes
    // 0, and 0.99996 becomes 1.
    if (!clippedToShot(*crop))
        crop.reset();
}

// Compares the stored crop, not the effective one, so a crop of the whole shot still makes
// isIdentity() false.
bool operator==(const BeautifyOptions& a, const BeautifyOptions& b)
{
    return a.background == b.background && a.frame == b.frame && a.padding == b.padding &&
           a.cornerRadius == b.cornerRadius && a.shadow == b.shadow && a.aspect == b.aspect &&
           a.position == b.position && a.effect == b.effect && Geometry::equal(a.crop, b.crop) &&
           a.rotationQuarterTurns == b.rotationQuarterTurns;
}
