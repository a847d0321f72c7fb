/*
 * Checks how an eraser stroke segment is cut into sample points and how the eraser's reach and
 * step grow with the scale. A table of segments is compared point by point, and the last test pins
 * the step of 4 and the reach of 6 per unit of scale.
 */
#include "Tarnel/Editor/EraserPath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct SamplingCase
{
    const char* name;
    QPointF from;
    QPointF to;
    double scale;
    std::vector<QPointF> samples;
};

class EraserSamplingTest : public ::testing::TestWithParam<SamplingCase>
{};

} // namespace

// At scale 1 a segment of 6 needs 1.5 steps of 4, which becomes 2 steps of 3.
TEST_P(EraserSamplingTest, SamplesTheSegmentInEqualStepsBothEndsIncluded)
{
    const SamplingCase& c = GetParam();

    EXPECT_EQ(EraserPath::samples(c.from, c.to, c.scale), c.samples) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, EraserSamplingTest,
    ::testing::Values(
        SamplingCase{"FourPointSteps", {0, 0}, {12, 0}, 1, {{0, 0}, {4, 0}, {8, 0}, {12, 0}}},
        SamplingCase{"PartStepRoundsUp", {0, 0}, {6, 0}, 1, {{0, 0}, {3, 0}, {6, 0}}},
        SamplingCase{"PressSamplesItsPointTwice", {3, 4}, {3, 4}, 2, {{3, 4}, {3, 4}}},
        SamplingCase{"HalfAPixelAtLeast", {0, 0}, {1, 0}, 0.1, {{0, 0}, {0.5, 0}, {1, 0}}},
        SamplingCase{
            "NotFiniteSamplesTheEnd", {std::numeric_limits<double>::infinity(), 0}, {5, 5}, 1, {{5, 5}}}));

TEST(EraserPathTest, ReachAndStepFollowTheScale)
{
    EXPECT_DOUBLE_EQ(EraserPath::tolerance(2), 12);
    EXPECT_DOUBLE_EQ(EraserPath::step(2), 8);
    // 0.1 * 4 would be 0.4, so the floor of 0.5 applies.
    EXPECT_DOUBLE_EQ(EraserPath::step(0.1), 0.5);
    EXPECT_NEAR(EraserPath::tolerance(0.1), 0.6, 1e-12);
}
