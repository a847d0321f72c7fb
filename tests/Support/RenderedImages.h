#pragma once

// Checks of rendered images: colour probes at chosen pixels and comparisons with golden images.
// When a check fails, the rendered image is written under failed-images/ in the test's working
// directory and its path is printed in the log, so a person can look at it.
//
// Golden images live in tests/fixtures/golden. Running a suite with QUILLORY_UPDATE_GOLDEN=1 writes
// the rendered images there instead of comparing; review them before committing.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>

namespace RenderedImages {

inline QString goldenPath(const QString& name)
{
    return QStringLiteral(QUILLORY_TEST_FIXTURES) + "/golden/" + name + ".png";
}

// Writes image under failed-images/ and gives its absolute path.
inline QString keep(const QImage& image, const QString& name)
{
    QDir().mkpath("failed-images");
    const QString path = QFileInfo("failed-images/" + name + ".png").absoluteFilePath();
    image.save(path);
    return path;
}

// Call at the end of a test with the image it probed.
inline void keepIfFailed(const QImage& image, const QString& name)
{
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "rendered image: " << keep(image, name).toStdString();
}

struct Probe
{
    QPoint pixel;
    QColor color;
};

// Each probed pixel, unpremultiplied, within tolerance levels of its colour on every channel.
inline void expectProbes(const QImage& image, std::initializer_list<Probe> probes, int tolerance = 2)
{
    for (const Probe& probe : probes) {
        const QColor actual = image.pixelColor(probe.pixel);
        const bool near = std::abs(actual.red() - probe.color.red()) <= tolerance &&
                          std::abs(actual.green() - probe.color.green()) <= tolerance &&
                          std::abs(actual.blue() - probe.color.blue()) <= tolerance &&
                          std::abs(actual.alpha() - probe.color.alpha()) <= tolerance;
        EXPECT_TRUE(near) << "at " << probe.pixel.x() << ", " << probe.pixel.y() << ": "
                          << actual.name(QColor::HexArgb).toStdString() << ", expected "
                          << probe.color.name(QColor::HexArgb).toStdString();
    }
}

// The largest difference of any channel of any pixel, unpremultiplied, between two images of one
// size.
inline int largestDifference(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_RGBA8888);
    const QImage b = second.convertToFormat(QImage::Format_RGBA8888);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* aRow = a.constScanLine(y);
        const uchar* bRow = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(aRow[i]) - int(bRow[i])));
    }
    return worst;
}

// Every channel of every pixel within tolerance levels of the golden image.
inline ::testing::AssertionResult matchesGolden(const QImage& rendered, const QString& name,
                                                int tolerance = 2)
{
    const QImage actual = rendered.convertToFormat(QImage::Format_RGBA8888);
    if (qEnvironmentVariable("QUILLORY_UPDATE_GOLDEN") == "1") {
        actual.save(goldenPath(name));
        return ::testing::AssertionSuccess();
    }
    const QImage golden = QImage(goldenPath(name)).convertToFormat(QImage::Format_RGBA8888);
    if (golden.isNull()) {
        return ::testing::AssertionFailure() << "no golden image " << goldenPath(name).toStdString()
                                             << "; rendered image: " << keep(actual, name).toStdString();
    }
    if (golden.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << " x " << actual.height() << ", golden " << golden.width()
               << " x " << golden.height() << "; rendered image: " << keep(actual, name).toStdString();
    }
    const int worst = largestDifference(actual, golden);
    if (worst > tolerance) {
        return ::testing::AssertionFailure()
               << "differs by up to " << worst << " levels from " << goldenPath(name).toStdString()
               << "; rendered image: " << keep(actual, name).toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace RenderedImages
