// The road a new user takes through the real program: a capture from the hot key, its card, the
// editor page in the main window, an edit written to the picture file and its thumbnail, the move
// to the Trash from the page and back out of the Trash.
#include "Support/ApplicationSettings.h"
#include "Support/QuilloryProcess.h"
#include "Support/X11TestClient.h"
#include "Support/Xdotool.h"
#include "Tarnel/Storage/FileService.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr int timeoutMs = 20000;
// The card is this wide; its last button, "Show in Quillory", sits at the right end of the row
// under the picture, 12 px from the edge.
constexpr int cardWidth = 300;

bool movePointer(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool click(QPoint global)
{
    return movePointer(global) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// A press, a few moves and the release, as a hand draws.
bool drag(QPoint from, QPoint to)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
    }
    arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
              << QStringLiteral("1");
    return xdotool(arguments);
}

QStringList pictures()
{
    QDir folder(FileService::shared().saveDirectory());
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

// The one record of the program's store, read from the file as it lies on disk.
struct StoredRecord
{
    QByteArray thumbnail;
    bool trashed = false;
};

std::optional<StoredRecord> storedRecord()
{
    std::optional<StoredRecord> record;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        database.setDatabaseName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                 QStringLiteral("/Quillory/Library.sqlite"));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (database.open()) {
            QSqlQuery query(QStringLiteral("SELECT thumbnailData, isTrashed FROM Screenshot"), database);
            if (query.next())
                record = StoredRecord{query.value(0).toByteArray(), query.value(1).toBool()};
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return record;
}

class MainRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.waitForWindowManager());
        useApplicationSettings();
        QSettings().setValue(QStringLiteral("hasCompletedOnboarding"), true);
    }

    // Where the card stands once its entrance has ended: the same place twice in a row.
    std::optional<QRect> settledCard()
    {
        std::optional<QRect> previous;
        std::optional<QRect> settled;
        const bool found = QTest::qWaitFor(
            [&] {
                const std::vector<QRect> shown = m_display.unmanagedWindows();
                const auto card = std::find_if(shown.begin(), shown.end(),
                                               [](const QRect& rect) { return rect.width() == cardWidth; });
                const std::optional<QRect> now =
                    card == shown.end() ? std::nullopt : std::optional<QRect>(*card);
                if (now && now == previous)
                    settled = now;
                previous = now;
                QTest::qWait(200);
                return settled.has_value();
            },
            timeoutMs);
        return found ? settled : std::nullopt;
    }

    bool waitForTitle(quint32 window, auto&& accepts)
    {
        return QTest::qWaitFor([&] { return accepts(m_display.title(window)); }, timeoutMs);
    }

    X11TestClient m_display;
};

} // namespace

TEST_F(MainRoadTest, ACaptureIsEditedOnItsPageWrittenToItsFileMovedToTheTrashAndRestored)
{
    QuilloryProcess quillory;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_display.managedWindows("Quillory").size() == 1; }, timeoutMs));
    const quint32 window = m_display.managedWindows("Quillory").front();

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures().size() == 1 && storedRecord(); }, timeoutMs));
    const QString picture = pictures().front();
    const QImage captured(picture);
    ASSERT_EQ(captured.size(), QSize(1920, 1080));
    const QByteArray capturedThumbnail = storedRecord()->thumbnail;

    const std::optional<QRect> card = settledCard();
    ASSERT_TRUE(card.has_value());
    // A 16:9 picture fills the card's width (276 px), 155 px high, under the 12 px padding; the
    // 28 px high row follows 10 px below.
    ASSERT_TRUE(click(card->topLeft() + QPoint(cardWidth - 12 - 16, 12 + 155 + 10 + 14)));
    ASSERT_TRUE(waitForTitle(window, [](const QByteArray& title) { return title != "Quillory"; }));

    // The picture fills the middle of the page, right of the sidebar.
    const QRect area = m_display.geometry(window);
    const QPoint middle(area.left() + 230 + (area.width() - 230) / 2, area.center().y());
    // The page may still be loading the picture, which takes no strokes: draw until one is saved.
    // Compared in one format: a saved edit is written with an alpha channel, which alone would make
    // the images differ although a mark the page placed while loading may show nothing.
    const auto edited = [&] {
        const QImage now = QImage(picture).convertToFormat(QImage::Format_RGB32);
        return now.size() == captured.size() && now != captured.convertToFormat(QImage::Format_RGB32);
    };
    bool saved = false;
    for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
        ASSERT_TRUE(drag(middle - QPoint(120, 80), middle + QPoint(120, 80)));
        saved = QTest::qWaitFor(edited, 5000);
    }
    EXPECT_TRUE(saved);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    ASSERT_TRUE(waitForTitle(window, [](const QByteArray& title) { return title == "Quillory"; }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<StoredRecord> record = storedRecord();
            return record && !record->thumbnail.isEmpty() && record->thumbnail != capturedThumbnail;
        },
        timeoutMs));

    // The first card of the grid, under the toolbar and the grid's padding.
    const QPoint firstCard = area.topLeft() + QPoint(230 + 20 + 80, 60 + 20 + 80);
    ASSERT_TRUE(click(firstCard));
    ASSERT_TRUE(waitForTitle(window, [](const QByteArray& title) { return title != "Quillory"; }));
    const std::size_t windows = m_display.managedWindowCount();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Delete")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_display.managedWindowCount() > windows; }, timeoutMs));
    EXPECT_FALSE(storedRecord()->trashed);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));

    EXPECT_TRUE(QTest::qWaitFor([&] { return storedRecord()->trashed; }, timeoutMs));
    EXPECT_TRUE(waitForTitle(window, [](const QByteArray& title) { return title == "Quillory"; }));
    EXPECT_TRUE(QFile::exists(picture));

    // The Trash row of the sidebar (under the menu bar, the toolbar, "Add", the "Library" header and
    // three sections), then the Restore item of the card's menu.
    ASSERT_TRUE(click(area.topLeft() + QPoint(60, 209)));
    const std::size_t popups = m_display.unmanagedWindows().size();
    ASSERT_TRUE(movePointer(firstCard));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_display.unmanagedWindows().size() > popups; }, timeoutMs));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storedRecord()->trashed; }, timeoutMs));
    EXPECT_TRUE(quillory.isRunning());
}
