#include "Tarnel/Shared/ContentUnavailableView.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

QLabel* symbolLabel(const ContentUnavailableView& view)
{
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull())
            return label;
    }
    return nullptr;
}

} // namespace

TEST(ContentUnavailableView, ShowsItsSymbolTitleAndDescription)
{
    ContentUnavailableView view(QStringLiteral("Trash is empty"), QStringLiteral("star"),
                                QStringLiteral("Nothing here."));

    EXPECT_EQ(view.title(), QStringLiteral("Trash is empty"));
    EXPECT_EQ(view.description(), QStringLiteral("Nothing here."));
    const QLabel* symbol = symbolLabel(view);
    ASSERT_NE(symbol, nullptr);
    EXPECT_FALSE(symbol->isHidden());
}

TEST(ContentUnavailableView, UnknownSymbolAndEmptyDescriptionTakeNoRoom)
{
    ContentUnavailableView view(QStringLiteral("Title"), QStringLiteral("no.such.symbol"), QString());

    EXPECT_EQ(symbolLabel(view), nullptr);
    for (const QLabel* label : view.findChildren<QLabel*>())
        EXPECT_EQ(label->isHidden(), label->text() != QStringLiteral("Title")) << label->text().toStdString();
}

TEST(ContentUnavailableView, TextsChangeAndStayPlainText)
{
    ContentUnavailableView view(QStringLiteral("Title"), QStringLiteral("star"), QString());

    view.setTitle(QStringLiteral("No Results for “<b>x</b>”"));
    view.setDescription(QStringLiteral("Check the spelling."));

    EXPECT_EQ(view.title(), QStringLiteral("No Results for “<b>x</b>”"));
    EXPECT_EQ(view.description(), QStringLiteral("Check the spelling."));
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        EXPECT_FALSE(label->isHidden());
    }
}
