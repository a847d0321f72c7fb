#include "Tarnel/Storage/PdfReader.h"

#include "NestedFormsPdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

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

// Drawn to the end, the page would fill 5^10 squares, for most of a minute: its renderer is killed.
TEST_F(PdfReaderTest, APageThatDrawsForTooLongIsAbandonedAfterItsTimeLimit)
{
    const QByteArray pdf = nestedFormsPdf(10, 5);
    ASSERT_LT(pdf.size(), 3000);

    EXPECT_EQ(PdfReader::readFirstPage(write(pdf), 2s), std::nullopt);
}
