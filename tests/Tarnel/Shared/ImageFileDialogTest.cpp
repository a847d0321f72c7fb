/*
 * Takes the name filter of the image dialog apart and counts its patterns. "Images (*.png *.jpg)"
 * would give the two patterns "*.png" and "*.jpg".
 */
#include "Tarnel/Shared/ImageFileDialog.h"

#include <gtest/gtest.h>

namespace {

// The patterns between "Images (" and ")".
QStringList patterns(const QString& filter)
{
    const QString prefix = QStringLiteral("Images (");
    EXPECT_TRUE(filter.startsWith(prefix) && filter.endsWith(QLatin1Char(')'))) << filter.toStdString();
    // The 1 stands for the closing bracket.
    return filter.mid(prefix.size(), filter.size() - prefix.size() - 1).split(QLatin1Char(' '));
}

} // namespace

TEST(ImageFileDialog, OneFilterListsEveryPatternOnceAndTheMoreFormatsLast)
{
    const QStringList images = patterns(ImageFileDialog::nameFilter());
    // "png" is already in the basic list and must not appear twice; only "pdf" is new and goes to
    // the end.
    const QStringList withPdf =
        patterns(ImageFileDialog::nameFilter({QStringLiteral("pdf"), QStringLiteral("png")}));

    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.heic", "*.heif"})
        EXPECT_EQ(images.count(QLatin1String(pattern)), 1) << pattern;
    EXPECT_EQ(images.count(QStringLiteral("*.pdf")), 0);
    EXPECT_EQ(withPdf, images + QStringList{QStringLiteral("*.pdf")});
}
