#pragma once

// Comparisons of computed geometry with worked examples, within a tolerance: the examples are exact
// numbers, the computation is floating point (a phone screen 2.1666666666666665 × 900 wide is
// 1949.9999999999998, not 1950).

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <gtest/gtest.h>

constexpr double geometryTolerance = 1e-9;

inline void expectNear(const QRectF& actual, const QRectF& expected, double tolerance = geometryTolerance)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

inline void expectNear(const QSizeF& actual, const QSizeF& expected)
{
    EXPECT_NEAR(actual.width(), expected.width(), geometryTolerance);
    EXPECT_NEAR(actual.height(), expected.height(), geometryTolerance);
}

inline void expectNear(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), geometryTolerance);
    EXPECT_NEAR(actual.y(), expected.y(), geometryTolerance);
}
