#include "Tarnel/Storage/PdfReader.h"

#include "NestedFormsPdf.h"
#include "QuilloryCore/Plugins/PluginLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The renderer's own peak of resident memory while it draws the file.
qint64 rendererPeakBytes(const QString& pdf)
{
    QByteArray program = QFile::encodeName(PluginLibrary::program(PdfReader::programName));
    QByteArray path = QFile::encodeName(pdf);
    char* arguments[] = {program.data(), path.data(), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t renderer = 0;
    const int spawned = posix_spawn(&renderer, program.constData(), &output, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&output);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(renderer, &status, 0, &usage) != renderer)
        return -1;
    return qint64(usage.ru_maxrss) * 1024;
}

class PdfReaderTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& pdf)
    {
        const QString path = m_folder.filePath(QStringLiteral("document.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(PdfReaderTest, NestedFormsRenderWithinTheLimit)
{
    const std::optional<QImage> page = PdfReader::readFirstPage(write(nestedFormsPdf(3, 2)));

    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), QSize(60, 40));
    EXPECT_EQ(page->pixelColor(20, 20), QColor(Qt::blue));
}

// A text document paints no paper: its text shows dark on a page that stays transparent around it.
TEST_F(PdfReaderTest, WhatThePageDoesNotPaintStaysTransparent)
{
    const std::optional<QImage> page = PdfReader::readFirstPage(
        write(onePagePdf(200, 100, "0 g 10 10 30 30 re f BT /F1 40 Tf 60 40 Td (Hi) Tj ET")));

    ASSERT_TRUE(page);
    EXPECT_EQ(page->pixelColor(25, 75), QColor(Qt::black)) << "the drawn square";
    EXPECT_EQ(page->pixelColor(190, 5).alpha(), 0) << "the paper";
    int darkTextPixels = 0;
    for (int y = 20; y < 70; ++y) {
        for (int x = 55; x < 130; ++x) {
            const QColor pixel = page->pixelColor(x, y);
            darkTextPixels += pixel.alpha() == 255 && pixel.lightness() < 64;
        }
    }
    EXPECT_GT(darkTextPixels, 50) << "the text";
}

// Drawn to the end, the page would fill 5^10 squares, for most of a minute: its renderer is killed.
TEST_F(PdfReaderTest, APageThatDrawsForTooLongIsAbandonedAfterItsTimeLimit)
{
    const QByteArray pdf = nestedFormsPdf(10, 5);
    ASSERT_LT(pdf.size(), 3000);

    EXPECT_EQ(PdfReader::readFirstPage(write(pdf), 2s), std::nullopt);
}

// A blank page of 14400 × 14400 points, within the import limits, takes longer to draw and hand over
// than loading the document may: it has the time its size needs. The limit still leaves a renderer
// started among a full set of parallel tests the seconds it may take to send the page's size.
TEST_F(PdfReaderTest, ALargePageIsGivenTheTimeItsSizeNeeds)
{
    const std::optional<QImage> page = PdfReader::readFirstPage(write(onePagePdf(14400, 14400, {})), 5s);

    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), QSize(14400, 14400));
    EXPECT_EQ(page->pixelColor(7200, 7200).alpha(), 0);
}

// Dashes a hundredth of a point long along a few long lines: drawn to the end, they would take
// gigabytes from a file of a few hundred bytes. The renderer's memory stays within the bound its
// page size gives: what asks for more is left out of the page, or the renderer ends.
TEST_F(PdfReaderTest, TheRendererStaysWithinTheMemoryItsPageNeeds)
{
    const QSize size(200, 200);
    const QString pdf =
        write(onePagePdf(size.width(), size.height(),
                         "0.001 w [0.01 0.01] 0 d 0 0 m 100000 100000 l 0 200 m 100000 -99800 l S"));

    const qint64 peak = rendererPeakBytes(pdf);
    constexpr qint64 programBytes = qint64(512) << 20;
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, PdfReader::addressSpaceFor(size) + programBytes);
}
