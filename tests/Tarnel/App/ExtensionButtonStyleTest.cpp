/*
 * Compares the icons handed out by ExtensionButtonStyle with those of a plain style of the same
 * name. Each icon is looked up for both text directions, then painted or turned into a pixmap at
 * several sizes, and the images must be equal. Both styles live through the whole comparison.
 */
#include "Tarnel/App/ExtensionButtonStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage painted(const QIcon& icon, int side, QIcon::Mode mode)
{
    // A new QImage holds uninitialised memory; without the fill two equal icons could give
    // different images.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    return image;
}

} // namespace

// Made when first drawn, the extension buttons' icons look exactly as the style's own, whichever
// way the text runs; the other standard icons are the style's own at once.
TEST(ExtensionButtonStyle, StandardIconsDrawAsTheStylesOwn)
{
    // A separate instance made by name, so the expected icons do not pass through the style under
    // test.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    ExtensionButtonStyle style(*QApplication::style());
    for (const auto icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_LineEditClearButton, QStyle::SP_MessageBoxWarning}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << icon << " " << direction);
            QStyleOption option;
            option.direction = direction;
            const QIcon expected = plain->standardIcon(icon, &option);
            const QIcon deferred = style.standardIcon(icon, &option);
            // Two null icons would paint equally empty images and pass every comparison below.
            EXPECT_FALSE(deferred.isNull());
            for (const int side : {8, 16, 32}) {
                EXPECT_EQ(deferred.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
                EXPECT_EQ(painted(deferred, side, QIcon::Normal), painted(expected, side, QIcon::Normal));
                EXPECT_EQ(painted(deferred, side, QIcon::Disabled), painted(expected, side, QIcon::Disabled));
                // An icon engine produces pixmaps and paints through separate functions, so
                // painting alone would not cover this.
                EXPECT_EQ(deferred.pixmap(side).toImage(), expected.pixmap(side).toImage());
            }
        }
    }
}
