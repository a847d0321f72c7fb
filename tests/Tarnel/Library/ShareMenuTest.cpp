/*
 * Builds share menus over real PNG files in a temporary folder, triggers their items by title and
 * checks what comes out. Requests to the desktop are read back from a recording fake, which takes
 * effect by existing in the fixture: the menus are given only paths. Copies are read back from the
 * application's clipboard, either through the menu item or by calling the clipboard service
 * directly. The last test shows a menu on screen and compares its place with that of its toolbar
 * button.
 */
#include "Tarnel/Library/ShareMenu.h"

#include "Support/FakeDesktopServices.h"
#include "Support/RecordingPreview.h"
#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Storage/ClipboardService.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QStringList titlesOf(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << action->text();
    return titles;
}

// Null when no action has exactly this title, the single ellipsis character included. Callers
// dereference the result at once, so they ask only for items the menu must have.
QAction* item(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// The data belongs to the clipboard and the next copy may replace it, so use the reference at once
// and don't keep it across a trigger.
const QMimeData& clipboard()
{
    return *QGuiApplication::clipboard()->mimeData();
}

class ShareMenuTest : public ::testing::Test
{
protected:
    // A PNG picture of one colour; its bytes as written.
    QString picture(const QString& name, QColor colour)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The file exists and opens but doesn't decode, so a picture is told by its content and not by
    // its name's ending.
    QString unreadable(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        return path;
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each test gets a new fixture and so a new folder, which lets the tests reuse names such as
    // a.png.
    QTemporaryDir folder;
    FakeDesktopServices desktop;
};

} // namespace

// The whole lists are compared, so the order of the items counts and an extra one fails the test.
TEST_F(ShareMenuTest, OneFileCanBeOpenedWithAProgramSeveralCannot)
{
    const ShareMenu one({picture("a.png", Qt::red)});
    EXPECT_EQ(titlesOf(one), (QStringList{"Copy", "Open With…", "Send by Email…", "Show in File Manager"}));

    const ShareMenu three(
        {picture("a.png", Qt::red), picture("b.png", Qt::green), picture("c.png", Qt::blue)});
    EXPECT_EQ(titlesOf(three), (QStringList{"Copy", "Send by Email…", "Show in File Manager"}));
}

TEST_F(ShareMenuTest, ItemsHandTheFilesToTheDesktop)
{
    // The space in the second name shows that paths arrive whole, neither split nor
    // percent-encoded.
    const QStringList paths{picture("a.png", Qt::red), picture("b b.png", Qt::green)};
    const ShareMenu several(paths);
    item(several, "Send by Email…")->trigger();
    item(several, "Show in File Manager")->trigger();
    const ShareMenu one({paths.first()});
    item(one, "Open With…")->trigger();

    // One inner list for each trigger: both files go out in one request, not in a request for
    // each.
    EXPECT_EQ(desktop.emailed, QList<QStringList>{paths});
    EXPECT_EQ(desktop.revealed, QList<QStringList>{paths});
    EXPECT_EQ(desktop.openedWith, QStringList{paths.first()});
}

// The mail program fails (or none is set up): the menu says so and copies the pictures' paths.
TEST_F(ShareMenuTest, SendByEmailWithoutAMailProgramSaysWhyAndCopiesThePaths)
{
    desktop.opens = false;
    CallLog log;
    RecordingPreview preview(log);
    QuickPreview::setShared(&preview);
    // The shared preview points to a local of this test. Declared after it, the guard runs before
    // the preview is destroyed, also when an exception leaves the test.
    const auto uninstall = qScopeGuard([] { QuickPreview::setShared(nullptr); });
    const QString a = picture("a.png", Qt::red);
    const QString b = picture("b.png", Qt::green);
    // The wording depends on the count: one picture is told with its path, several only with their
    // number.
    const struct
    {
        QStringList paths;
        QString told;
    } cases[] = {
        {{a}, QStringLiteral("The picture's path is on the clipboard: ") + a},
        {{a, b}, QStringLiteral("The paths of the 2 pictures are on the clipboard.")},
    };
    for (const auto& [paths, told] : cases) {
        SCOPED_TRACE(told.toStdString());
        log.clear();
        const ShareMenu menu(paths);

        item(menu, "Send by Email…")->trigger();

        EXPECT_EQ(log, QStringList{QStringLiteral("message Couldn't open a mail program. ") + told});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), paths.join(QLatin1Char('\n')));
    }
}

TEST_F(ShareMenuTest, SendByEmailIsDisabledWhenTheDesktopCannotSendIt)
{
    desktop.emailAvailable = false;
    const ShareMenu menu({picture("a.png", Qt::red)});
    // The item must still be in the menu, only greyed out; had it been left out, item() would give
    // null.
    EXPECT_FALSE(item(menu, "Send by Email…")->isEnabled());
}

TEST_F(ShareMenuTest, CopyOfOneFileIsItsImageWithItsOwnBytes)
{
    const QString path = picture("a.png", Qt::red);
    const ShareMenu menu({path});
    item(menu, "Copy")->trigger();

    // The file's bytes are offered as they are, not encoded again. A single picture carries no
    // URL, so a paste takes it as an image and not as a file.
    EXPECT_EQ(clipboard().data("image/png"), bytesOf(path));
    EXPECT_FALSE(clipboard().hasUrls());
}

TEST_F(ShareMenuTest, CopyOfSeveralFilesIsTheReadableFilesAndTheFirstImage)
{
    const QString first = picture("a.png", Qt::red);
    const QString broken = unreadable("b.png");
    const QString third = picture("c.png", Qt::blue);

    // The broken file comes first on purpose: the image must come from the first file that can be
    // read, not from the first path. The result counts the copied files, here 2 of 3.
    EXPECT_EQ(ClipboardService::shared().copyFiles({broken, first, third}), 2);

    const QList<QUrl> urls{QUrl::fromLocalFile(first), QUrl::fromLocalFile(third)};
    EXPECT_EQ(clipboard().urls(), urls);
    // The format of GNOME's file manager: the action on the first line, then one encoded URL on
    // each line, with no line break at the end.
    EXPECT_EQ(clipboard().data("x-special/gnome-copied-files"),
              "copy\n" + urls[0].toEncoded() + '\n' + urls[1].toEncoded());
    EXPECT_EQ(clipboard().data("image/png"), bytesOf(first));
    EXPECT_EQ(clipboard().imageData().value<QImage>().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ShareMenuTest, CopyOfThreeFilesOffersAllThree)
{
    const QStringList paths{picture("a.png", Qt::red), picture("b.png", Qt::green),
                            picture("c.png", Qt::blue)};
    const ShareMenu menu(paths);
    item(menu, "Copy")->trigger();

    EXPECT_EQ(clipboard().urls().size(), 3);
    EXPECT_EQ(clipboard().data("image/png"), bytesOf(paths.first()));
}

TEST_F(ShareMenuTest, CopyOfUnreadableFilesLeavesTheClipboardAlone)
{
    // Known text put there first shows that a copy of nothing neither clears nor replaces what the
    // user had.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    EXPECT_EQ(ClipboardService::shared().copyFiles({unreadable("a.png"), folder.filePath("missing.png")}), 0);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(ShareMenuTest, OpensUnderItsToolbarButtonOrAboveItAtTheFootOfTheScreen)
{
    const QString path = picture(QStringLiteral("a.png"), Qt::red);
    QToolBar bar;
    QAction share(QStringLiteral("Share"));
    bar.addAction(&share);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QRect available = bar.screen()->availableGeometry();

    // First at the top, where there is room below, then with the bar's last row on the screen's
    // last. QRect's bottom() is top + height - 1, hence the + 1: in an area 1080 high starting at
    // 0, a bar 40 high goes to 1079 + 1 - 40 = 1040 and covers rows 1040 to 1079.
    for (const int top : {available.top(), available.bottom() + 1 - bar.height()}) {
        SCOPED_TRACE(top);
        bar.move(available.left(), top);
        // Lets the move be handled before the menu works out its place from the button.
        QCoreApplication::processEvents();
        ShareMenu menu({path});
        menu.popupFrom(share);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QWidget* button = bar.widgetForAction(&share);
        // Mapped to the screen because the geometry of the menu, a window of its own, is in screen
        // coordinates too.
        const QRect buttonRect(button->mapToGlobal(QPoint()), button->size());

        EXPECT_TRUE(available.contains(menu.geometry()));
        EXPECT_FALSE(menu.geometry().intersects(buttonRect));
        EXPECT_EQ(menu.geometry().left(), buttonRect.left());
        menu.close();
    }
}
