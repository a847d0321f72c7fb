/*
 * Checks that the list model keeps its rows equal to the records of a ScreenshotContext, newest
 * first, and tells its views about changes in small steps instead of resets. A change to a
 * record's field is announced at once, while inserts, removals and moves wait for a comparison
 * queued on the event loop, so tests call settle before they look at rows. The last two tests
 * reopen a large store from disk and follow its records arriving in the background, with fetchAll
 * as the measure of the right content and order.
 */
#include "Tarnel/Library/ScreenshotListModel.h"

#include "Tarnel/Library/LibraryTestStore.h"
#include "Tarnel/Storage/LaunchRepairs.h"
#include "Tarnel/Storage/PendingDeletion.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <random>

namespace {

// What the model told its views, in order.
class ModelEvents
{
public:
    // Logs events as row numbers that hold at the moment of each signal, so an expected log has to
    // be read as a sequence: an earlier insert shifts the rows named after it.
    explicit ModelEvents(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             log << QStringLiteral("insert %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             log << QStringLiteral("remove %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             log << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { log << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged,
                         [this] { log << QStringLiteral("layout"); });
    }

    // The events since the last take, joined by ", ".
    std::string take() { return std::exchange(log, {}).join(QStringLiteral(", ")).toStdString(); }

    QStringList log;
};

// Runs the queued comparison and any deletion that is due.
void settle()
{
    // The order matters. The first pass runs the queued comparison, the second call delivers the
    // deferred deletes that processEvents leaves waiting when it is called outside a loop, and the
    // last pass runs whatever those deletions queued.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class ScreenshotListModelTest : public ::testing::Test
{
protected:
    LibraryTestStore library;
};

// Runs the event loop until the list has read every stored record, or 30 s have passed.
bool finishesLoading(ScreenshotListModel& list)
{
    bool finished = false;
    QObject::connect(&list, &ScreenshotListModel::loadingFinished, [&finished] { finished = true; });
    // Waiting for events avoids spinning, and the 50 ms limit brings control back to check the
    // deadline even if nothing arrives.
    for (QDeadlineTimer deadline(30'000); !finished && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    settle();
    return finished;
}

} // namespace

TEST_F(ScreenshotListModelTest, RowsAreTheRecordsNewestFirst)
{
    Screenshot* older = library.add({.createdAt = utc(2025, 3, 1)});
    Screenshot* newer = library.add({.createdAt = utc(2025, 3, 2)});

    // Neither record has been saved: the model shows what the context holds, including records not
    // yet written.
    ScreenshotListModel model(library.context(), library.thumbnails);

    EXPECT_EQ(rowsOf(model), (std::vector{newer, older}));
}

TEST_F(ScreenshotListModelTest, RowsFollowInsertsAssignmentsAndDeletionsWithoutAReset)
{
    Screenshot* first = library.add({.createdAt = utc(2025, 3, 1)});
    Screenshot* third = library.add({.createdAt = utc(2025, 3, 3)});
    library.context().save();
    ScreenshotListModel model(library.context(), library.thumbnails);
    // The tester listens to the model's signals and checks its consistency at each one, so a wrong
    // row range is caught even where the final rows are right.
    QAbstractItemModelTester tester(&model);
    ModelEvents events(model);

    Screenshot* second = library.add({.createdAt = utc(2025, 3, 2)});
    Screenshot* fourth = library.add({.createdAt = utc(2025, 3, 4)});
    EXPECT_EQ(events.take(), "") << "the comparison waits for the event loop";
    settle();
    // Starting from third, first: the fourth record goes in at row 0, giving fourth, third, first,
    // and then the second goes in at row 2.
    EXPECT_EQ(events.take(), "insert 0-0, insert 2-2");
    EXPECT_EQ(rowsOf(model), (std::vector{fourth, third, second, first}));

    second->setIsFavorite(true);
    // The change is reported without the event loop having run. The comparison that follows finds
    // the same records in the same order and adds no event.
    EXPECT_EQ(events.take(), "change 2-2");
    settle();
    EXPECT_EQ(events.take(), "");

    library.context().remove(third);
    library.context().save();
    settle();
    EXPECT_EQ(events.take(), "remove 1-1");
    EXPECT_EQ(rowsOf(model), (std::vector{fourth, second, first}));
}

TEST_F(ScreenshotListModelTest, ARecordWhoseDateMovesItIsRemovedAndInsertedAgain)
{
    Screenshot* a = library.add({.createdAt = utc(2025, 3, 1)});
    Screenshot* b = library.add({.createdAt = utc(2025, 3, 2)});
    Screenshot* c = library.add({.createdAt = utc(2025, 3, 3)});
    ScreenshotListModel model(library.context(), library.thumbnails);
    QAbstractItemModelTester tester(&model);
    ModelEvents events(model);

    a->setCreatedAt(utc(2025, 3, 9));
    settle();

    // The rows start as c, b, a. Setting the date reports row 2 at once; the comparison then takes
    // a out of row 2 and puts it in at row 0, giving a, c, b.
    EXPECT_EQ(events.take(), "change 2-2, remove 2-2, insert 0-0");
    EXPECT_EQ(rowsOf(model), (std::vector{a, c, b}));
}

TEST_F(ScreenshotListModelTest, RowsMatchTheStoreAfterEveryTurnOfRandomChanges)
{
    // A fixed seed makes each run repeat the same changes, so a failing turn can be reproduced.
    std::mt19937 random(7);
    std::vector<Screenshot*> records;
    // Only 40 different days are possible, so records often share a creation time and the order
    // among equals is tested too.
    const auto day = [&] { return utc(2025, 1, 1).addSecs(qint64(random() % 40) * 86400); };
    for (int i = 0; i < 20; ++i)
        records.push_back(library.add({.createdAt = day()}));
    library.context().save();
    ScreenshotListModel model(library.context(), library.thumbnails);
    QAbstractItemModelTester tester(&model);
    ModelEvents events(model);

    for (int turn = 0; turn < 60; ++turn) {
        // Starts at 0 to 3 and counts down through 0, so a turn makes one to four changes before
        // the model compares.
        for (int change = int(random() % 4); change >= 0; --change) {
            switch (random() % 4) {
            case 0:
                records.push_back(library.add({.createdAt = day()}));
                break;
            case 1:
                // The last record is kept, because the other cases take a remainder by the size,
                // which must not be zero.
                if (records.size() > 1) {
                    const auto gone = records.begin() + qsizetype(random() % records.size());
                    library.context().remove(*gone);
                    // Dropped from the list at once, so that no later change touches a removed
                    // record.
                    records.erase(gone);
                }
                break;
            case 2:
                records[random() % records.size()]->setCreatedAt(day());
                break;
            default:
                records[random() % records.size()]->setIsTrashed(random() % 2);
            }
        }
        // Saving on every fifth turn only lets the comparison meet both saved and unsaved changes.
        if (turn % 5 == 0)
            library.context().save();
        settle();

        ASSERT_EQ(rowsOf(model), library.context().fetchAll()) << "turn " << turn;
    }
    EXPECT_EQ(events.take().find("reset"), std::string::npos);
}

TEST_F(ScreenshotListModelTest, ADeletedRecordLeavesANullRowUntilTheComparison)
{
    Screenshot* record = library.add({.createdAt = utc(2025, 3, 1)});
    ScreenshotListModel model(library.context(), library.thumbnails);

    library.context().remove(record);
    // Delivers deferred deletes and nothing else, so the record is destroyed while the comparison
    // is still queued. Views can ask for the row in that gap and must accept a null record.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(ScreenshotListModel::screenshot(model.index(0, 0)), nullptr);
    settle();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ScreenshotListModelTest, ADragCarriesThePictureFileOnlyWhenItCanBeRead)
{
    const QString picture = library.folder.filePath(QStringLiteral("Quillory 1.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    Screenshot* readable = library.add({.createdAt = utc(2025, 3, 3), .filePath = picture});
    library.add(
        {.createdAt = utc(2025, 3, 2), .filePath = library.folder.filePath(QStringLiteral("gone.png"))});
    // The path is a folder: it exists, but it is no picture file, so row 2 must carry nothing,
    // just like the missing file in row 1.
    library.add({.createdAt = utc(2025, 3, 1), .filePath = library.folder.path()});
    ScreenshotListModel model(library.context(), library.thumbnails);

    // mimeData hands its result over to the caller, hence the unique_ptr.
    const std::unique_ptr<QMimeData> first(model.mimeData({model.index(0, 0)}));
    EXPECT_EQ(first->urls(), QList<QUrl>{QUrl::fromLocalFile(readable->filePath())});
    for (int row : {1, 2}) {
        const std::unique_ptr<QMimeData> nothing(model.mimeData({model.index(row, 0)}));
        EXPECT_TRUE(nothing->formats().isEmpty()) << "row " << row;
    }
    EXPECT_EQ(model.supportedDragActions(), Qt::CopyAction);
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
}

// A library opened anew reads its records in the background: the model starts with what is in memory
// and takes the stored records in as they arrive, newest first, in the order a full fetch gives
// (records of the same creation time too), whatever was inserted meanwhile.
TEST_F(ScreenshotListModelTest, TakesInStoredRecordsAsTheyArrive)
{
    const QString path = library.folder.filePath(QStringLiteral("Streamed.sqlite"));
    constexpr int stored = 4500;
    {
        ScreenshotStore store(path);
        // Dividing by 10 gives records 0 to 9 the same time, 10 to 19 a time one minute earlier,
        // and so on down to 449 minutes earlier for the last ten.
        for (int i = 0; i < stored; ++i)
            store.mainContext().insert(new Screenshot(
                Screenshot::Fields{// Runs of ten records share a creation time.
                                   .createdAt = utc(2025, 3, 28).addSecs(-60 * qint64(i / 10)),
                                   .filePath = library.folder.filePath(QStringLiteral("%1.png").arg(i))}));
        store.mainContext().save();
    }
    ScreenshotStore store(path);
    // Dated a day after the newest stored record, so it is row 0 from the start and stays there as
    // the others arrive below it.
    Screenshot* captured = new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 3, 29)});
    store.mainContext().insert(captured);
    ScreenshotListModel list(store.mainContext(), library.thumbnails);
    QAbstractItemModelTester tester(&list);
    EXPECT_TRUE(list.isLoading());
    EXPECT_EQ(rowsOf(list), std::vector{captured});

    // Adopted while the rest arrives: a picture from the middle of the library's time, with the
    // creation time of stored records.
    bool adopted = false;
    // Inserts once, at the first arrival. Its time, 300 minutes back, is that of stored records
    // 3000 to 3009, so its place among equals has to match fetchAll as well.
    QObject::connect(&store.mainContext(), &ScreenshotContext::storedRecordsArrived, &list, [&] {
        if (std::exchange(adopted, true))
            return;
        store.mainContext().insert(
            new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 3, 28).addSecs(-60 * 300)}));
    });
    ASSERT_TRUE(finishesLoading(list));
    EXPECT_FALSE(list.isLoading());
    EXPECT_EQ(list.rowCount(), stored + 2);
    EXPECT_EQ(rowsOf(list), store.mainContext().fetchAll());

    // The same order once the library is read again at once.
    std::vector<QString> paths;
    // Compared by path because the reopened store makes record objects of its own, whose pointers
    // cannot match.
    for (const Screenshot* record : rowsOf(list))
        paths.push_back(record->filePath());
    // The captured and the adopted record exist only in memory until this save; without it the
    // reopened store would lack both.
    store.mainContext().save();
    ScreenshotStore reopened(path);
    std::vector<QString> reread;
    for (const Screenshot* record : reopened.mainContext().fetchAll())
        reread.push_back(record->filePath());
    EXPECT_EQ(reread, paths);
}

// A library opened anew whose store holds a record of a deletion a kill interrupted after renaming
// its picture, and one whose deletion got no further than a side file. The launch finishes both
// before the list exists, reading no other record: the first never becomes a row, the second is
// read ahead and shown once, and the rest arrive in the background.
TEST_F(ScreenshotListModelTest, ARecordWhoseDeletionTheLaunchFinishesNeverBecomesARow)
{
    const QString path = library.folder.filePath(QStringLiteral("Launch.sqlite"));
    const QString pictures = library.folder.filePath(QStringLiteral("Pictures"));
    const QString side = library.folder.filePath(QStringLiteral("Originals"));
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(side));
    constexpr int stored = 4500;
    QUuid deleted;
    QUuid unreached;
    QString sideFile;
    // Creates an empty file. A failed assertion in a lambda leaves only the lambda, so the test
    // itself would go on.
    const auto touch = [](const QString& file) {
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)) << file.toStdString();
    };
    {
        ScreenshotStore store(path);
        // The times fall by a minute per record, so position i in the newest-first fetch is the
        // record whose picture is i.png.
        for (int i = 0; i < stored; ++i)
            store.mainContext().insert(
                new Screenshot(Screenshot::Fields{.createdAt = utc(2025, 3, 28).addSecs(-60 * qint64(i)),
                                                  .filePath = pictures + QStringLiteral("/%1.png").arg(i)}));
        store.mainContext().save();
        const std::vector<Screenshot*> records = store.mainContext().fetchAll();
        deleted = records[3000]->id();
        // Only the pending name is created, which is the state after the picture was renamed.
        touch(PendingDeletion::pendingPath(records[3000]->filePath(), deleted));
        unreached = records[4000]->id();
        // Here the picture has its own name and just the side file has the pending one, so the
        // record must survive and its side file must return.
        touch(records[4000]->filePath());
        sideFile = side + QLatin1Char('/') + unreached.toString(QUuid::WithoutBraces).toUpper() +
                   QStringLiteral(".json");
        touch(PendingDeletion::pendingPath(sideFile, unreached));
    }
    ScreenshotStore store(path);

    LaunchRepairs::finishPendingDeletions(pictures, side, store.mainContext());
    ScreenshotListModel list(store.mainContext(), library.thumbnails);
    QAbstractItemModelTester tester(&list);
    EXPECT_TRUE(list.isLoading());
    // Gathers the ids of the first rows and of each later insert. A deleted record that appeared
    // briefly and was removed again would still be counted, which a look at the final rows would
    // miss.
    QList<QUuid> shown;
    for (const Screenshot* record : rowsOf(list))
        shown << record->id();
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            shown << ScreenshotListModel::screenshot(list.index(row, 0))->id();
    });

    ASSERT_TRUE(finishesLoading(list));
    EXPECT_EQ(shown.count(deleted), 0);
    EXPECT_EQ(shown.count(unreached), 1);
    EXPECT_EQ(list.rowCount(), stored - 1);
    EXPECT_EQ(rowsOf(list), store.mainContext().fetchAll());
    EXPECT_TRUE(QFile::exists(sideFile));
    // Pictures were made for two of the records only. The deleted one's must be gone under its
    // pending name too, so hidden files are listed as well and 4000.png alone remains.
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("4000.png")});
    // A store opened afresh on the same path reads 4499 records, so the deletion has reached the
    // disk and not just the context in memory.
    EXPECT_EQ(ScreenshotStore(path).mainContext().fetchAll().size(), std::size_t(stored - 1));
}
