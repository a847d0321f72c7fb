/*
 * Checks a placeholder view made of a symbol, a title and a description, by looking at its child
 * labels. Parts with nothing to show must be hidden, texts must stay plain, and wrapped lines must
 * fit at several window sizes.
 */
#include "Tarnel/Shared/ContentUnavailableView.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Tells the symbol's label from the text labels by its pixmap. Returns null when no label has one,
// as with an unknown symbol name.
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
    // isHidden asks whether the label itself was hidden, so it works although the view is never
    // shown; isVisible would be false here.
    EXPECT_FALSE(symbol->isHidden());
}

TEST(ContentUnavailableView, UnknownSymbolAndEmptyDescriptionTakeNoRoom)
{
    ContentUnavailableView view(QStringLiteral("Title"), QStringLiteral("no.such.symbol"), QString());

    EXPECT_EQ(symbolLabel(view), nullptr);
    // The title is the one label that may stay: a label must be hidden exactly when its text is
    // not "Title".
    for (const QLabel* label : view.findChildren<QLabel*>())
        EXPECT_EQ(label->isHidden(), label->text() != QStringLiteral("Title")) << label->text().toStdString();
}

TEST(ContentUnavailableView, TextsChangeAndStayPlainText)
{
    ContentUnavailableView view(QStringLiteral("Title"), QStringLiteral("star"), QString());

    // The tags would turn into bold text if the label guessed its format, so a search text typed
    // by the user has to be shown as written.
    view.setTitle(QStringLiteral("No Results for “<b>x</b>”"));
    view.setDescription(QStringLiteral("Check the spelling."));

    EXPECT_EQ(view.title(), QStringLiteral("No Results for “<b>x</b>”"));
    EXPECT_EQ(view.description(), QStringLiteral("Check the spelling."));
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        // The view began with an empty description, so setting one must also bring its label back.
        EXPECT_FALSE(label->isHidden());
    }
}

// Wrapped texts get the height their lines need at the width they get, whatever the view's size.
TEST(ContentUnavailableView, EveryLineShowsWholeAtAnySize)
{
    ContentUnavailableView view(
        QStringLiteral("No Results for “a search text long enough to need a second line somewhere”"),
        QStringLiteral("trash"),
        QStringLiteral("Screenshots you delete show up here until you empty the trash."));
    // Goes narrower and then wider, so a height kept from an earlier width would show up.
    for (const QSize size : {QSize(750, 500), QSize(520, 400), QSize(300, 400), QSize(1600, 900)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.show();
        // Delivers the pending layout requests now, so that the geometry below belongs to the new
        // size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        for (const QLabel* label : view.findChildren<QLabel*>()) {
            if (label->isHidden() || !label->wordWrap())
                continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            EXPECT_LE(label->geometry().right(), view.width()) << label->text().toStdString();
        }
    }
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == view.description()) {
            // Runs after the last size, 1600 wide, where the label has room to grow past 360.
            EXPECT_EQ(label->contentsRect().width(), 360) << "the description keeps to its width";
        }
    }
}
