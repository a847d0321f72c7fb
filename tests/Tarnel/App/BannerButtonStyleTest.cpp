/*
 * Sends mouse clicks to a banner button near its edges and renders it in each combination of
 * prominent and pressed. The click test relies on the button refusing points that lie in its
 * rectangle but outside its rounded shape. The fill test works out the expected grey from an
 * opacity and compares it with a pixel of the rendered button.
 */
#include "Tarnel/App/BannerButtonStyle.h"

#include "Support/RenderedImages.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(BannerButtonStyle, ClicksCountInsideTheRoundedRectangleOnly)
{
    BannerButtonStyle button(QStringLiteral("Relaunch"), true);
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    const int middle = button.height() / 2;

    // This point and the one diagonally opposite are inside the widget's rectangle but cut off by
    // the rounded corners.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier,
                      QPoint(button.width() - 2, button.height() - 2));
    EXPECT_EQ(clicked.size(), 0);
    // Just as close to the edge, but on the straight part of the left side and then of the top, so
    // both count.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(1, middle));
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(7, 1));
    EXPECT_EQ(clicked.size(), 2);
}

TEST(BannerButtonStyle, PressingDarkensTheFill)
{
    struct Row
    {
        bool prominent;
        bool pressed;
        double opacity;
    };
    const Row rows[] = {{true, false, 0.8}, {true, true, 0.6}, {false, false, 0.08}, {false, true, 0.16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.prominent << " " << row.pressed);
        BannerButtonStyle button(QStringLiteral("Continue"), row.prominent);
        button.resize(button.sizeHint());
        button.setDown(row.pressed);

        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Without DrawWindowBackground the white stays under the fill and shows at the corner.
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

        // Black at the given opacity over white: 0.8 gives 51, 0.6 gives 102, 0.08 gives 235 and
        // 0.16 gives 214.
        const int level = qRound(255 * (1 - row.opacity));
        RenderedImages::expectProbes(image, {{QPoint(2, button.height() / 2), QColor(level, level, level)},
                                             {QPoint(0, 0), Qt::white}});
        RenderedImages::keepIfFailed(image, QStringLiteral("BannerButtonStyle"));
    }
}
