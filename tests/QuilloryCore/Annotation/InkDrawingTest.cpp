/*
 * Checks the binary form of ink drawings, and the polylines, bounds and images derived from them.
 * Decoding and encoding must be inverse, byte for byte, and data that is truncated, inconsistent
 * or out of range must give no drawing. Most damaged inputs are made by patching fields at fixed
 * offsets in a good encoding, so those offsets must follow any change of the format. Rendering is
 * checked by reading pixels where strokes cross, end or pass through the picture.
 */
#include "QuilloryCore/Annotation/InkDrawing.h"

#include <cstring>
#include <limits>

#include <QtEndian>
#include <gtest/gtest.h>

#include "QuilloryCore/Geometry.h"
#include "Support/NearGeometry.h"
#include "Support/PainterProbe.h"

namespace {

const RGBA red{1, 0, 0, 1};

// The nib is twice as wide as it is high, so thickness checks also show that the larger side
// counts.
InkDrawing::Stroke stroke(std::vector<QPointF> locations, double nib, RGBA color = red,
                          QTransform transform = QTransform())
{
    InkDrawing::Stroke made{transform, color, {}};
    for (const QPointF location : locations)
        made.points.push_back({location, QSizeF(nib, nib / 2), 1});
    return made;
}

// Two strokes with a transform, colours and varied points, every value exact in single precision.
InkDrawing sample()
{
    InkDrawing drawing;
    drawing.strokes.push_back(stroke({{0, 0}, {10, 5}, {20, 0}}, 2, RGBA{0.25, 0.5, 1, 0.75}));
    // The transform takes 48 bytes for six values, so these are doubles and 0.1 survives the round
    // trip. Points are stored as floats and need values such as 1.5.
    InkDrawing::Stroke turned = stroke({{1.5, -2}}, 3, red, QTransform(0, 1, -1, 0, 100, 0.1));
    turned.points[0].opacity = 0.5;
    drawing.strokes.push_back(turned);
    drawing.strokes.push_back(InkDrawing::Stroke{QTransform(), red, {}});
    return drawing;
}

// Offsets into a sample's encoding: header 12 bytes, stroke header 84, point 20.
constexpr int versionAt = 4;
constexpr int strokeCountAt = 8;
constexpr int firstTransformAt = 12;
constexpr int firstColorAt = firstTransformAt + 48;
constexpr int firstPointCountAt = firstColorAt + 32;
// 12 + 48 + 32 + 4 = 96. A point holds five floats: the location at +0, the nib size at +8 and the
// opacity at +16.
constexpr int firstPointAt = firstPointCountAt + 4;

// Takes the bytes by value, so the caller's good encoding stays as it was and can serve the next
// case.
template <typename T>
QByteArray patched(QByteArray bytes, int offset, T value)
{
    const T littleEndian = qToLittleEndian(value);
    std::memcpy(bytes.data() + offset, &littleEndian, sizeof littleEndian);
    return bytes;
}

QByteArray patchedFloat(const QByteArray& bytes, int offset, float value)
{
    // Copying the bits into an integer of the same size lets the byte order be set without
    // converting the number.
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return patched(bytes, offset, bits);
}

QByteArray patchedDouble(const QByteArray& bytes, int offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return patched(bytes, offset, bits);
}

} // namespace

TEST(InkDrawing, EncodingRoundTrips)
{
    const InkDrawing drawing = sample();
    const QByteArray bytes = drawing.encode();

    // Header, three strokes and 3 + 1 + 0 points: 12 + 252 + 80 = 344 bytes.
    EXPECT_EQ(bytes.size(), 12 + 3 * 84 + 4 * 20);
    EXPECT_TRUE(bytes.startsWith("QINK"));
    const std::optional<InkDrawing> decoded = InkDrawing::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == drawing);
    EXPECT_EQ(decoded->encode(), bytes);

    InkDrawing changed = drawing;
    changed.strokes[1].points[0].opacity = 0.25;
    EXPECT_FALSE(changed == drawing);
    EXPECT_TRUE(InkDrawing::decode(InkDrawing().encode()));
}

TEST(InkDrawing, EveryPrefixAndEveryFlippedByteDecodesSafely)
{
    const QByteArray bytes = sample().encode();
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(InkDrawing::decode(bytes.left(length))) << length;
    // Whatever a damaged byte does, decoding must not crash or read past the end (the sanitizers
    // watch); what decodes is consistent again.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0xA5);
        if (const std::optional<InkDrawing> decoded = InkDrawing::decode(damaged)) {
            // Re-encoding must give the damaged bytes back, so the decoder may not silently repair
            // or drop a value it accepts.
            EXPECT_EQ(decoded->encode(), damaged) << at;
        }
    }
}

TEST(InkDrawing, InconsistentDataDoesNotDecode)
{
    // Claiming 2 strokes leaves the third one's 84 bytes over. The last case patches the second
    // point's x, because 1e300 times the first point's 0 would stay 0, while 1e300 × 1e30
    // overflows.
    const QByteArray bytes = sample().encode();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct Case
    {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"another format", QByteArray("bplist00\x01\x02", 10) + bytes.mid(10)},
        {"unknown version", patched(bytes, versionAt, quint32(2))},
        {"more strokes than bytes", patched(bytes, strokeCountAt, quint32(0xFFFFFFFF))},
        {"fewer strokes than bytes", patched(bytes, strokeCountAt, quint32(2))},
        {"more points than bytes", patched(bytes, firstPointCountAt, quint32(0xFFFFFFFF))},
        {"a byte too many", bytes + '\0'},
        {"transform not a number", patchedDouble(bytes, firstTransformAt, std::nan(""))},
        {"infinite colour", patchedDouble(bytes, firstColorAt + 8, infinity)},
        {"colour beyond 1", patchedDouble(bytes, firstColorAt, 1.5)},
        {"infinite location", patchedFloat(bytes, firstPointAt, std::numeric_limits<float>::infinity())},
        {"negative nib", patchedFloat(bytes, firstPointAt + 8, -1)},
        {"opacity below 0", patchedFloat(bytes, firstPointAt + 16, -0.1f)},
        // Finite numbers, but the transform sends the point to infinity.
        {"transformed beyond range",
         patchedFloat(patchedDouble(bytes, firstTransformAt, 1e300), firstPointAt + 20, 1e30f)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(InkDrawing::decode(c.data)) << c.what;
}

TEST(InkDrawing, DecodingHoldsAtMostMaxPointsInAll)
{
    // Two strokes of zeroed points (a valid point: no nib, transparent), each under the limit.
    const auto encoded = [](quint32 firstCount, quint32 secondCount) {
        InkDrawing twoStrokes;
        twoStrokes.strokes.assign(2, InkDrawing::Stroke{QTransform(), red, {}});
        // The second stroke first, so that the first one's points do not move it.
        const int secondPointCountAt = firstPointCountAt + 84;
        // With both strokes still empty, the second count sits at 92 + 84 = 176. The counts match
        // the bytes inserted, so only the limit on points can refuse the data.
        QByteArray bytes = patched(twoStrokes.encode(), secondPointCountAt, secondCount);
        bytes.insert(secondPointCountAt + 4, QByteArray(qsizetype(secondCount) * 20, '\0'));
        bytes = patched(bytes, firstPointCountAt, firstCount);
        bytes.insert(firstPointAt, QByteArray(qsizetype(firstCount) * 20, '\0'));
        return bytes;
    };
    const quint32 half = InkDrawing::maxPoints / 2;

    EXPECT_TRUE(InkDrawing::decode(encoded(2, 3)));
    EXPECT_FALSE(InkDrawing::decode(encoded(half, half + 1)));
    EXPECT_FALSE(InkDrawing::decode(encoded(0, half * 2 + 1)));
}

TEST(InkDrawing, DecodingCanBeTurnedOff)
{
    const QByteArray bytes = sample().encode();
    InkDrawing::setDecodingEnabled(false);
    // The bytes are good, so the switch alone makes this fail. Left off, it would break later
    // tests that decode.
    const bool decodedWhileOff = InkDrawing::decode(bytes).has_value();
    InkDrawing::setDecodingEnabled(true);

    EXPECT_FALSE(decodedWhileOff);
    EXPECT_TRUE(InkDrawing::decode(bytes));
}

TEST(InkDrawing, PolylinesAndBoundsFollowTheTransformAndTheNibs)
{
    InkDrawing drawing;
    // Scaled by 2 and moved by (100, 50); nibs 4 × 2 become 8 across.
    drawing.strokes.push_back(stroke({{0, 0}, {10, 0}}, 4, red, QTransform(2, 0, 0, 2, 100, 50)));
    drawing.strokes.push_back(stroke({{0, 30}}, 2));

    const std::vector<InkDrawing::Polyline> lines = drawing.polylines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Geometry::equal(lines[0].points, {{100, 50}, {120, 50}}));
    // Half the larger nib side times the scale: 4 / 2 × 2 = 4. The bounds below join (96, 46) to
    // (124, 54) with (-1, 29) to (1, 31), which gives 125 × 25.
    EXPECT_EQ(lines[0].halfWidths, (std::vector<double>{4, 4}));
    EXPECT_EQ(lines[1].halfWidths, (std::vector<double>{1}));
    expectNear(drawing.bounds(), QRectF(-1, 29, 125, 25));
    EXPECT_TRUE(Geometry::isNull(InkDrawing().bounds()));
}

TEST(InkDrawing, RenderDrawsTheRectangleAtTheScale)
{
    InkDrawing drawing;
    drawing.strokes.push_back(stroke({{10, 20}, {30, 20}}, 2));

    const std::optional<QImage> image = drawing.render(QRectF(10, 10, 25, 20), 2);

    ASSERT_TRUE(image);
    // The size is 25 × 2 by 20 × 2. A point loses the offset (10, 10) and is then doubled, so the
    // line runs from pixel 0 to 40, plus its cap, over rows 18 to 21.
    EXPECT_EQ(image->size(), QSize(50, 40));
    // The line runs 2 units (4 pixels) thick along y = 20, which is pixel row 20.
    EXPECT_EQ(image->pixelColor(20, 19), QColor(Qt::red));
    EXPECT_EQ(image->pixelColor(39, 20), QColor(Qt::red));
    EXPECT_EQ(alphaAt(*image, 20, 16), 0);
    EXPECT_EQ(alphaAt(*image, 45, 20), 0);
    EXPECT_FALSE(drawing.render(QRectF(10, 10, 0, 20), 2));
    EXPECT_FALSE(drawing.render(Geometry::null(), 2));
}

TEST(InkDrawing, EachStrokeIsCompositedOnce)
{
    const RGBA halfRed{1, 0, 0, 0.5};
    InkDrawing drawing;
    // Crosses itself at (50, 50) and doubles back over its own end.
    drawing.strokes.push_back(stroke({{10, 10}, {90, 90}, {90, 10}, {10, 90}, {30, 70}}, 6, halfRed));
    // A second stroke, at a quarter (the mean of its points' opacities times the colour's alpha),
    // blends with the first where it crosses it.
    drawing.strokes.push_back(stroke({{0, 20}, {100, 20}}, 6, halfRed));
    drawing.strokes.back().points[1].opacity = 0;

    const std::optional<QImage> image = drawing.render(QRectF(0, 0, 100, 100), 1);

    ASSERT_TRUE(image);
    EXPECT_EQ(alphaAt(*image, 30, 30), 128);
    EXPECT_EQ(alphaAt(*image, 50, 50), 128);
    EXPECT_EQ(alphaAt(*image, 20, 80), 128);
    EXPECT_EQ(alphaAt(*image, 90, 90), 128);
    // The mean opacity (1 + 0) / 2 times the alpha 0.5 is 0.25, or 64. Over the first stroke that
    // makes 0.5 + 0.25 × 0.5 = 0.625, about 160.
    EXPECT_EQ(alphaAt(*image, 50, 20), 64);
    EXPECT_NEAR(alphaAt(*image, 20, 20), 160, 1);
    EXPECT_NEAR(alphaAt(*image, 90, 20), 160, 1);
}

TEST(InkDrawing, FarAwayInkIsLeftOut)
{
    InkDrawing drawing;
    // This stroke ends far outside on both sides but passes through the picture, so it must be
    // drawn. The next one lies wholly beyond it, even with a half nib of 5e28.
    drawing.strokes.push_back(stroke({{-1e7, 5}, {1e7, 5}}, 2));
    drawing.strokes.push_back(stroke({{1e30, 1e30}}, 1e29));

    const std::optional<QImage> image = drawing.render(QRectF(0, 0, 10, 10), 1);

    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(alphaAt(*image, 5, 8), 0);
}
