/*
 * Checks annotation layers as values: when two count as equal, how the variant wrapper gives
 * access to the kind it holds, and how style and effect names map to enumerators. Equality covers
 * both the id and the contents, so a copy stays equal only until one of its fields changes. The
 * last test compares the addresses of the stroke points to see whether a copy shares its buffer or
 * has its own.
 */
#include <vector>

#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/AnnotationGeometry.h"
#include "QuilloryCore/Annotation/AnyAnnotationLayer.h"

namespace {

const RGBA red{1, 0, 0, 1};

} // namespace

TEST(AnyAnnotationLayer, LayersMadeSeparatelyAreUnequalWhileCopiesAreEqual)
{
    const RectangleLayer rectangle(red, 3, QRectF(1, 2, 30, 40), false);
    const RectangleLayer twin(red, 3, QRectF(1, 2, 30, 40), false);
    EXPECT_NE(rectangle.id(), twin.id());
    // The constructor arguments are the same, so the id alone makes the two unequal.
    EXPECT_FALSE(rectangle == twin);

    RectangleLayer copy = rectangle;
    EXPECT_TRUE(copy == rectangle);
    copy.filled = true;
    EXPECT_FALSE(copy == rectangle);
    EXPECT_EQ(copy.id(), rectangle.id());
}

TEST(AnyAnnotationLayer, EqualityIsExactForEveryKindOfField)
{
    const PenLayer pen(red, 2, {{10, 10}, {20, 20}});
    // A defaulted QPointF comparison would call a point moved by 1e-12 equal and lose an undo step.
    PenLayer moved = pen;
    // Qt's fuzzy compare accepts a relative difference of up to about 1e-12. Here it is 1e-12 over
    // 20, or 5e-14, so only an exact comparison sees the move.
    moved.points[1].rx() += 1e-12;
    PenLayer longer = pen;
    longer.points.push_back({30, 30});
    PenLayer recoloured = pen;
    recoloured.color.a = 0.5;
    for (const PenLayer& changed : {moved, longer, recoloured})
        EXPECT_FALSE(changed == pen);

    TextLayer text(QStringLiteral("Hi"), red, 20, QPointF(5, 5));
    TextLayer notANumber = text;
    notANumber.rotation = std::nan("");
    // NaN differs from itself, so exact comparison makes even one and the same layer unequal to
    // itself.
    EXPECT_FALSE(notANumber == notANumber);

    const DrawingLayer drawing(QByteArray("ink"), QRectF(0, 0, 10, 10));
    DrawingLayer otherInk = drawing;
    otherInk.data = QByteArray("inK");
    EXPECT_FALSE(otherInk == drawing);
}

TEST(AnyAnnotationLayer, WrapsOneKindWithItsId)
{
    const RedactLayer redact(QRectF(0, 0, 10, 10));
    const BlurLayer blur({{1, 1}}, 12);
    std::vector<AnyAnnotationLayer> layers{redact, blur, RegionLayer(RegionEffect::Blend)};

    EXPECT_EQ(layers[0].id(), redact.id());
    ASSERT_NE(layers[0].redact(), nullptr);
    EXPECT_EQ(layers[0].blur(), nullptr);
    EXPECT_EQ(layers[1].variant().index(), 4u);
    EXPECT_EQ(layers[2].region()->width, 24);

    const std::vector<AnyAnnotationLayer> before = layers;
    // The accessor points into the stored layer, not at a copy, so this write changes the array
    // element while the snapshot keeps 12.
    layers[1].blur()->width = 13;
    EXPECT_FALSE(layers == before);
    layers[1] = before[1];
    EXPECT_TRUE(layers == before);

    // Same id, different kinds: never equal.
    const AnyAnnotationLayer asPen = PenLayer(red, 1, {});
    EXPECT_FALSE(asPen == AnyAnnotationLayer(ArrowLayer(red, 1, {}, {})));
}

TEST(AnyAnnotationLayer, StyleAndEffectRawValuesAreExact)
{
    EXPECT_EQ(rawValue(TextMarkStyle::Strike), "strike");
    EXPECT_EQ(fromRawValue<TextMarkStyle>(u"underline"), TextMarkStyle::Underline);
    // Matching is case-sensitive, and an unknown name gives nullopt rather than a default.
    EXPECT_EQ(fromRawValue<TextMarkStyle>(u"Highlight"), std::nullopt);
    EXPECT_EQ(rawValue(RegionEffect::Pixelate), "pixelate");
    EXPECT_EQ(fromRawValue<RegionEffect>(u"pixel"), std::nullopt);
    constexpr auto effects = allCases<RegionEffect>();
    EXPECT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects.back(), RegionEffect::Redact);
}

TEST(AnyAnnotationLayer, CopiesShareTheirStrokesUntilOneIsMoved)
{
    // Every undo step holds a whole layer array: copying a stroke's points would make the history
    // grow with the square of the strokes.
    const QList<QPointF> points{{10, 10}, {20, 20}, {30, 10}};
    const AnyAnnotationLayer strokes[] = {PenLayer(red, 2, points), BlurLayer(points, 12),
                                          HighlightLayer(red, points, 20),
                                          RegionLayer(RegionEffect::Pixelate, {}, points)};
    const auto pointsOf = [](const AnyAnnotationLayer& layer) {
        return std::visit(
            [](const auto& kind) -> const QPointF* {
                // Kinds without a points list fall through to nullptr, which lets one visitor
                // compile for the whole variant. constData reads the address without detaching the
                // list.
                if constexpr (requires { kind.points.constData(); })
                    return kind.points.constData();
                return nullptr;
            },
            layer.variant());
    };
    for (const AnyAnnotationLayer& stroke : strokes) {
        const AnyAnnotationLayer copy = stroke;
        const AnyAnnotationLayer moved = AnnotationGeometry::offset(stroke, QSizeF(5, 0));

        ASSERT_NE(pointsOf(stroke), nullptr);
        EXPECT_EQ(pointsOf(copy), pointsOf(stroke));
        EXPECT_TRUE(copy == stroke);
        // Moving needs new values, so the list gets a buffer of its own and the source keeps (10,
        // 10).
        EXPECT_NE(pointsOf(moved), pointsOf(stroke));
        EXPECT_EQ(pointsOf(stroke)[0], QPointF(10, 10));
        EXPECT_EQ(pointsOf(moved)[0], QPointF(15, 10));
    }
}
