/*
 * Turns a canvas size and an effect into particles and paints them. Confetti and streamers are
 * first built as a list: pieces() draws each candidate's values from one Random, Placement::fit
 * shrinks or drops it, and draw() paints those whose front flag matches the pass. Sparkles and
 * bokeh keep no list and are painted while their values are drawn. The generator is sequential, so
 * adding, removing or reordering a draw changes the particles that follow it.
 */
#include "OverlayEffects.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/RGB.h"
#include "QuilloryCore/Render/Drawing.h"
#include "QuilloryCore/Render/OverlayEffectsRandom.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace OverlayEffects {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr int confettiCount = 140;
constexpr int streamerCount = 18;
constexpr int sparkleCount = 48;
constexpr int bokehCount = 24;
// A front piece is tried at the scales 1, 1/2, … 1/128.
constexpr int fittingTries = 8;
// 33 points make 32 segments; at the most waves a streamer gets, just under 3, that leaves more
// than 10 segments per wave.
constexpr int streamerPoints = 33;

constexpr std::array festive = {RGB(0xFF5C8Au), RGB(0xFFC857u), RGB(0x4ECDC4u), RGB(0x761AE0u),
                                RGB(0x5AA9FFu), RGB(0x7BE495u), RGB(0xFF8C42u)};
constexpr RGB sparkleWhite(1, 1, 1);
constexpr RGB sparkleWarm(0xFFE9A8u);
constexpr std::array bokehColors = {RGB(0xFFFFFFu), RGB(0xFFD6E8u), RGB(0xD6E4FFu), RGB(0xFFF1C9u),
                                    RGB(0xE4D4FFu)};

double longerSide(const QSizeF& canvas)
{
    return std::max(canvas.width(), canvas.height());
}

// A NaN side fails its comparison, so such a canvas counts as empty too.
bool isDrawable(const QSizeF& canvas)
{
    return canvas.width() > 0 && canvas.height() > 0;
}

// Rounded half away from zero. A canvas side that is not a finite, non-negative number of units
// within 64 bits (NaN, infinity, a negative size) counts as 0 rather than being cast blindly.
quint64 seedSide(double side)
{
    const double rounded = std::round(side);
    // Written as a negation so that NaN, which fails both comparisons, ends up here. 2^64 itself
    // is shut out because it is one more than a quint64 can hold.
    if (!(rounded > 0 && rounded < 0x1p64))
        return 0;
    return quint64(rounded);
}

// The position in allCases goes into the seed, so moving an effect within that list changes its
// particles.
quint64 effectIndex(OverlayEffect effect)
{
    constexpr auto cases = allCases<OverlayEffect>();
    return quint64(std::find(cases.begin(), cases.end(), effect) - cases.begin());
}

// Two draws, x before y.
QPointF drawPoint(Random& random, const QSizeF& canvas)
{
    const double x = random.next(0, canvas.width());
    const double y = random.next(0, canvas.height());
    return QPointF(x, y);
}

// With y down, a positive angle turns clockwise on screen: (1, 0) turned by π/2 becomes (0, 1),
// which lies below the origin.
QPointF rotated(double u, double v, double angle)
{
    const double cosine = std::cos(angle), sine = std::sin(angle);
    return QPointF(u * cosine - v * sine, u * sine + v * cosine);
}

// Outlines around their own origin ------------------------------------------------------------------

QPainterPath confettiDisc(double size)
{
    QPainterPath path = Drawing::windingPath();
    path.addEllipse(QRectF(-0.35 * size, -0.35 * size, 0.7 * size, 0.7 * size));
    return path;
}

// Placement::fit only scales and moves an outline, so the turn has to be applied to the corners
// here.
QPainterPath confettiStrip(double size, double angle)
{
    const QRectF strip(-0.5 * size, -0.22 * size, size, 0.44 * size);
    const std::array corners = {strip.topLeft(), strip.topRight(), strip.bottomRight(), strip.bottomLeft()};
    QPainterPath path = Drawing::windingPath();
    path.moveTo(rotated(corners[0].x(), corners[0].y(), angle));
    for (std::size_t i = 1; i < corners.size(); ++i)
        path.lineTo(rotated(corners[i].x(), corners[i].y(), angle));
    path.closeSubpath();
    return path;
}

QPainterPath streamerWave(double length, double angle, double amplitude, double waves)
{
    QPainterPath path;
    for (int i = 0; i < streamerPoints; ++i) {
        const double t = double(i) / (streamerPoints - 1);
        // Runs from -length / 2 to length / 2, which puts the origin, and later the anchor,
        // halfway along the streamer.
        const double u = (t - 0.5) * length;
        // The wave starts on the centre line but need not end there: 1.5 waves end at sin(3π) = 0,
        // 2.25 waves at sin(4.5π) = 1, a crest.
        const double v = amplitude * std::sin(((waves * t) * 2) * std::numbers::pi);
        if (i == 0)
            path.moveTo(rotated(u, v, angle));
        else
            path.lineTo(rotated(u, v, angle));
    }
    return path;
}

// Four points up, right, down and left, starting at the top.
QPainterPath star(const QPointF& centre, double radius, double inner)
{
    QPainterPath path = Drawing::windingPath();
    for (int k = 0; k < 8; ++k) {
        // Steps of 45° from straight up. Even k gives a tip at radius, odd k a notch at inner, so
        // k = 0 is (x, y - radius) and k = 1 lies up and to the right.
        const double angle = -std::numbers::pi / 2 + double(k) * std::numbers::pi / 4;
        const double r = k % 2 == 0 ? radius : inner;
        const QPointF vertex(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (k == 0)
            path.moveTo(vertex);
        else
            path.lineTo(vertex);
    }
    path.closeSubpath();
    return path;
}

// Placing confetti and streamers ---------------------------------------------------------------------

// The canvas and content that pieces are placed around, and the band within maxFrontDepth of the
// content's border, on either side of it, where front pieces are anchored.
class Placement
{
public:
    // On a 1000 × 800 canvas the depth is 30, so the band reaches 30 units outwards and 30 inwards
    // from the content's border.
    Placement(const QSizeF& canvas, const QRectF& content)
        : m_canvas(canvas), m_content(content), m_maxDepth(maxFrontDepth(canvas)),
          m_outer(Geometry::grown(content, m_maxDepth)),
          m_inner(Geometry::inset(content, m_maxDepth, m_maxDepth))
    {}

    const QSizeF& canvas() const { return m_canvas; }
    double longerSide() const { return OverlayEffects::longerSide(m_canvas); }

    bool inFrontBand(const QPointF& anchor) const
    {
        return Geometry::contains(m_outer, anchor) && !Geometry::contains(m_inner, anchor);
    }

    // The outline scaled about the anchor: at once for a behind piece, and for a front piece at the
    // first scale that keeps it within maxFrontDepth of the content; nothing when none does.
    std::optional<Piece> fit(const QPainterPath& outline, double baseLineWidth, const QPointF& anchor,
                             const QColor& color, bool front) const
    {
        double scale = 1;
        for (int attempt = 0; attempt < fittingTries; ++attempt, scale /= 2) {
            // Takes the outline's origin to the anchor, so a smaller scale draws the piece in
            // towards the anchor without moving it.
            const QTransform placement(scale, 0, 0, scale, anchor.x(), anchor.y());
            Piece piece{placement.map(outline), color, baseLineWidth * scale, front};
            // Take a depth limit of 30 and a level streamer anchored 20 inside the left border,
            // far from the other borders, reaching 72 to either side. Ignoring its line width, its
            // depth is 92, 56, 38 and then 29, so it is kept at scale 1/8.
            if (!front || depth(piece.bounds(), m_content) <= m_maxDepth)
                return piece;
        }
        return std::nullopt;
    }

private:
    QSizeF m_canvas;
    QRectF m_content;
    // Must stay declared before m_outer and m_inner: members are initialised in declaration order,
    // and both are computed from it.
    double m_maxDepth;
    QRectF m_outer;
    QRectF m_inner;
};

// Only an anchor in the front band spends a draw on the front roll.
bool drawFront(Random& random, const Placement& placement, const QPointF& anchor, double chance)
{
    return placement.inFrontBand(anchor) && random.next() < chance;
}

std::optional<Piece> confettiPiece(Random& random, const Placement& placement)
{
    const QPointF anchor = drawPoint(random, placement.canvas());
    const double size = random.next(0.007, 0.018) * placement.longerSide();
    // Drawn even when the shape roll below gives a disc, which has no use for it, so both shapes
    // spend the same number of draws.
    const double angle = random.next(0, twoPi);
    const QColor color = random.pick(festive).cgColor(0.95);
    const double shapeRoll = random.next();
    const bool front = drawFront(random, placement, anchor, 0.5);
    const QPainterPath outline = shapeRoll < 0.3 ? confettiDisc(size) : confettiStrip(size, angle);
    // A line width of 0 marks the piece as filled, for drawPieces as well as for Piece::bounds.
    return placement.fit(outline, 0, anchor, color, front);
}

std::optional<Piece> streamerPiece(Random& random, const Placement& placement)
{
    const double longer = placement.longerSide();
    const QPointF anchor = drawPoint(random, placement.canvas());
    const double length = random.next(0.07, 0.15) * longer;
    const double angle = random.next(0, twoPi);
    const double amplitude = random.next(0.008, 0.016) * longer;
    const double waves = random.next(1.5, 3.0);
    const QColor color = random.pick(festive).cgColor(0.95);
    const bool front = drawFront(random, placement, anchor, 0.6);
    // The line width is above 0, so the open wave is stroked; fit scales it along with the path.
    return placement.fit(streamerWave(length, angle, amplitude, waves), 0.0055 * longer, anchor, color,
                         front);
}

// Drawing ---------------------------------------------------------------------------------------------

void drawPieces(const std::vector<Piece>& pieces, Pass pass, QPainter& painter)
{
    for (const Piece& piece : pieces) {
        // The two sides differ when the piece belongs to the other pass.
        if (piece.front != (pass == Pass::Front))
            continue;
        if (piece.lineWidth > 0) {
            Drawing::setStrokeColor(painter, piece.color);
            Drawing::setLineWidth(painter, piece.lineWidth);
            Drawing::setLineCap(painter, Qt::RoundCap);
            Drawing::setLineJoin(painter, Qt::RoundJoin);
            Drawing::stroke(painter, piece.path);
        } else {
            Drawing::setFillColor(painter, piece.color);
            Drawing::fill(painter, piece.path);
        }
    }
}

void drawSparkles(const QSizeF& canvas, QPainter& painter)
{
    Random random(seed(canvas, OverlayEffect::Sparkles));
    const double longer = longerSide(canvas);
    for (int i = 0; i < sparkleCount; ++i) {
        const QPointF centre = drawPoint(random, canvas);
        const double radius = random.next(0.004, 0.02) * longer;
        const RGB color = random.next() < 0.35 ? sparkleWarm : sparkleWhite;
        const double alpha = random.next(0.7, 1.0);
        // The glow goes down first so that the star lies on top of it. For alpha 0.8 its opacity
        // is 0.4 at the centre, 0.096 at 35 % of the glow's radius and 0 at the rim.
        Drawing::drawRadialGradient(
            painter, centre, 1.3 * radius,
            {{0, color.cgColor(0.5 * alpha)}, {0.35, color.cgColor(0.12 * alpha)}, {1, color.cgColor(0)}});
        Drawing::setFillColor(painter, color.cgColor(alpha));
        Drawing::fill(painter, star(centre, radius, 0.24 * radius));
    }
}

// Discs with a dimmer middle, a brighter rim and a soft edge.
void drawBokeh(const QSizeF& canvas, QPainter& painter)
{
    Random random(seed(canvas, OverlayEffect::Bokeh));
    const double longer = longerSide(canvas);
    for (int i = 0; i < bokehCount; ++i) {
        const QPointF centre = drawPoint(random, canvas);
        const double radius = random.next(0.02, 0.08) * longer;
        const RGB color = random.pick(bokehColors);
        const double alpha = random.next(0.18, 0.4);
        // At radius 50 and alpha 0.4, opacity rises from 0.28 at the centre to 0.4 at 42.5 units,
        // then fades to 0 over the last 7.5.
        Drawing::drawRadialGradient(
            painter, centre, radius,
            {{0, color.cgColor(0.7 * alpha)}, {0.85, color.cgColor(alpha)}, {1, color.cgColor(0)}});
    }
}

} // namespace

QRectF Piece::bounds() const
{
    const QRectF tight = path.boundingRect();
    // Half the width is enough because drawPieces strokes with round caps and joins; square caps
    // or mitred joins could reach further.
    return lineWidth > 0 ? Geometry::grown(tight, lineWidth / 2) : tight;
}

void draw(OverlayEffect effect, const QSizeF& canvas, const QRectF& content, Pass pass, QPainter& painter)
{
    if (!isDrawable(canvas))
        return;
    painter.save();
    switch (effect) {
    case OverlayEffect::None:
        break;
    case OverlayEffect::Confetti:
    case OverlayEffect::Streamers:
        // Both passes rebuild the same list from the same seed and each paints its own share, so
        // the canvas and content must be equal in the two calls for the passes to match.
        drawPieces(pieces(effect, canvas, content), pass, painter);
        break;
    case OverlayEffect::Sparkles:
        if (pass == Pass::Behind)
            drawSparkles(canvas, painter);
        break;
    case OverlayEffect::Bokeh:
        if (pass == Pass::Behind)
            drawBokeh(canvas, painter);
        break;
    }
    painter.restore();
}

std::vector<Piece> pieces(OverlayEffect effect, const QSizeF& canvas, const QRectF& content)
{
    const bool confetti = effect == OverlayEffect::Confetti;
    if (!(confetti || effect == OverlayEffect::Streamers) || !isDrawable(canvas))
        return {};
    Random random(seed(canvas, effect));
    const Placement placement(canvas, content);
    std::vector<Piece> result;
    // Counts attempts, not results. A piece that fit() drops has already spent its draws, so the
    // pieces after it stay as they are.
    for (int i = 0; i < (confetti ? confettiCount : streamerCount); ++i) {
        if (std::optional<Piece> piece =
                confetti ? confettiPiece(random, placement) : streamerPiece(random, placement))
            result.push_back(std::move(*piece));
    }
    return result;
}

// The products wrap modulo 2^64. Separate multipliers tell the sides apart, so 800 × 600 and 600 ×
// 800 get different seeds, while widths 800 and 800.4 round to the same one.
quint64 seed(const QSizeF& canvas, OverlayEffect effect)
{
    return (seedSide(canvas.width()) * 73856093ULL) ^ (seedSide(canvas.height()) * 19349663ULL) ^
           (effectIndex(effect) * 83492791ULL);
}

double maxFrontDepth(const QSizeF& canvas)
{
    return 0.03 * longerSide(canvas);
}

double depth(const QRectF& a, const QRectF& b)
{
    if (!Geometry::intersects(a, b))
        return 0;
    using namespace Geometry;
    // Each term is how far a would have to move to leave b through one side. For a = (90, 200, 30
    // × 20) and b = (100, 100, 400 × 300) they are 20, 410, 120 and 200, so the depth is 20.
    return std::max(0.0,
                    std::min({maxX(a) - minX(b), maxX(b) - minX(a), maxY(a) - minY(b), maxY(b) - minY(a)}));
}

} // namespace OverlayEffects
