/*
 * Checks LibraryService against a real store and real files: adding, flagging, editing, reverting,
 * deleting, adopting stray pictures and finishing interrupted work. The checks compare the record
 * in memory with the files on disk and with a second store opened on the same database, so a
 * change that was not persisted shows up. Background work completes through the event loop, so
 * those tests wait by running it. The kill tests run themselves again in child processes that
 * share a home folder, with an environment variable choosing the step. Interrupted edits are also
 * built by hand from two finished saves and run through one table of cases.
 */
#include "Tarnel/Storage/LibraryService.h"

#include "InjectedFaults.h"
#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/QuilloryError.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Support/SampleEdit.h"
#include "Support/StoredThumbnail.h"
#include "Support/TestInChild.h"
#include "Support/TestLibrary.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LeftoverAdoption.h"
#include "Tarnel/Storage/PictureCompaction.h"
#include "Tarnel/Storage/PictureDigest.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace {

// Creates the parent folder when needed and replaces an existing file's content. The default
// content suits tests that care whether a file exists, not what it holds. The file is flushed and
// closed when the function returns, so the next read sees all of it.
void writeFile(const QString& path, const QByteArray& bytes = "bytes")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion returns from this helper alone, which is why it must return void; the
    // calling test is marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Two missing files therefore compare equal; where existence matters, tests list the folder or ask
// for the file as well.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The background picture the screenshot's document names; empty when it names none.
QString namedBackground(const Screenshot& screenshot)
{
    // A document that is missing reaches the decoder as empty bytes, so callers first save an edit
    // for the screenshot.
    const EditDocument document =
        EditDocument::decode(contentOf(EditSideFiles::documentPath(screenshot.id())));
    return EditSideFiles::backgroundPath(screenshot.id(), document).value_or(QString());
}

// The document a save writes: with the digest of the picture written after it.
EditDocument savedDocument(EditDocument document, const QString& picture)
{
    // The digest covers the bytes of the file on disk, not its pixels, so the save under test must
    // have finished before this is called.
    document.pictureDigest = PictureDigest::of(contentOf(picture));
    return document;
}

// Colours each pixel from its own position, so a shifted, mirrored or cropped picture compares as
// different: pixel (20, 15) is red 20, green 15 and blue 300 % 256 = 44. Two calls with one size
// give equal pictures, which is why tests tell their edits apart by size.
QImage testImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return image;
}

// The outcome of a background save, once `done`.
struct PendingSave
{
    // Becomes true after the other two fields are set, so a waiter that sees it can read both.
    bool done = false;
    bool applied = false;
    std::optional<QuilloryError> error;
};

// Starts the save and returns at once. The callback holds its own share of the result, so a test
// that ends early on a failed assertion leaves it nothing dangling to write to. The fields have no
// lock: the callback has to run on the thread that waits for them.
std::shared_ptr<PendingSave> startBackgroundSave(Screenshot& screenshot, const QImage& base,
                                                 const QSizeF& size, std::vector<AnyAnnotationLayer> layers,
                                                 BeautifyOptions look)
{
    auto pending = std::make_shared<PendingSave>();
    LibraryService::saveEditsInBackground(screenshot, base, size, std::move(layers), std::move(look),
                                          [pending](const LibraryService::SaveOutcome& outcome) {
                                              pending->applied = outcome.applied;
                                              pending->error = outcome.error;
                                              // Set last, because waitFor polls this flag alone
                                              // and the test then reads the error and the applied
                                              // flag.
                                              pending->done = true;
                                          });
    return pending;
}

// Runs the event loop until every save has completed.
void waitFor(const std::vector<std::shared_ptr<PendingSave>>& saves)
{
    // Waiting runs the event loop, without which the completions would not arrive. An empty list
    // counts as done at once. After 60 seconds the assertion fails and returns from this helper,
    // so the caller's own checks still run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(saves.begin(), saves.end(), [](const auto& save) { return save->done; }); },
        60'000));
}

// QImage's comparison also looks at the pixel format, and a decoded PNG may have another format
// than a painted image. Bringing both sides to one format leaves a comparison of the pixels, alpha
// included.
QImage pixelsOf(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Every test starts from an empty library in the shared store and the test's own home.
class LibraryServiceTest : public ::testing::Test
{
protected:
    // The library is emptied before a test as well as after it, so files left by a run that ended
    // abruptly do not count in the next test's listings.
    void SetUp() override { emptyTestLibrary(); }
    void TearDown() override { emptyTestLibrary(); }

    static ScreenshotContext& context() { return ScreenshotStore::shared().mainContext(); }
    static QString pictureFolder() { return FileService::shared().saveDirectory(); }
    static QStringList picturesOnDisk()
    {
        // Hidden files are listed too, so a temporary file left under a dotted name would break
        // the counts. A folder that does not exist gives an empty list, and names come sorted.
        return QDir(pictureFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    static QStringList sideFilesOnDisk()
    {
        return QDir(EditSideFiles::folder()).entryList(QDir::Files | QDir::Hidden);
    }
    // Opens a second store on the same database and reads the record from there, so unsaved
    // changes in the shared context do not show. The thumbnail is filled in, which lets the result
    // be compared whole with the fields of the record in memory.
    static Screenshot::Fields storedFields(const Screenshot& screenshot)
    {
        ScreenshotStore reopened(testStorePath());
        for (const Screenshot* stored : reopened.mainContext().fetchAll()) {
            // Records are matched by id, since the second store makes its own objects for the same
            // rows.
            if (stored->id() == screenshot.id())
                return withStoredThumbnail(*stored);
        }
        // A record that is not in the store gives default fields, which a comparison with a real
        // record reports as a mismatch.
        return {};
    }
};

} // namespace

TEST_F(LibraryServiceTest, AddWritesThePictureThumbnailAndSavedRecord)
{
    const QImage image = testImage(1280, 800);

    const Screenshot* screenshot = LibraryService::add(image);

    ASSERT_EQ(picturesOnDisk().size(), 1);
    EXPECT_EQ(screenshot->filePath(), pictureFolder() + QLatin1Char('/') + picturesOnDisk().first());
    EXPECT_EQ(QImage(screenshot->filePath()).convertToFormat(QImage::Format_RGB32), image);
    // The thumbnail is 480 wide with the proportions kept: 1280 goes to 480, a factor of 0.375, so
    // 800 becomes 300.
    EXPECT_EQ(QImage::fromData(screenshot->thumbnailData().value()).size(), QSize(480, 300));
    EXPECT_EQ(screenshot->originalWidth(), 1280);
    EXPECT_EQ(screenshot->originalHeight(), 800);
    EXPECT_FALSE(screenshot->isFavorite());
    EXPECT_FALSE(screenshot->isTrashed());
    EXPECT_EQ(screenshot->originalBackupPath(), std::nullopt);
    EXPECT_EQ(screenshot->editedAt(), std::nullopt);
    ScreenshotStore reopened(testStorePath());
    const auto stored = reopened.mainContext().fetchAll();
    ASSERT_EQ(stored.size(), 1u);
    // Comparing all the fields at once also covers those without a check of their own above, such
    // as the id and the creation date.
    EXPECT_EQ(withStoredThumbnail(*stored.front()), screenshot->fields());
}

TEST_F(LibraryServiceTest, AddKeepsThePictureAndPendingRecordWhenTheStoreFails)
{
    // The trigger needs the Screenshot table to be there, so the store is read before the trigger
    // is put on it.
    context().fetchAll();
    // RAISE(ABORT) undoes the insert and hands its text on as the database error, which is where
    // the end of the expected message comes from.
    executeOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Screenshot "
                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));

    try {
        LibraryService::add(testImage(40, 30));
        // Records a failure without leaving the test, so the checks after the block still run.
        ADD_FAILURE() << "the store save should have failed";
    } catch (const QuilloryError& error) {
        // Asserted rather than expected, because the message below is built from the first entry
        // of this list.
        ASSERT_EQ(picturesOnDisk().size(), 1);
        EXPECT_EQ(error.description(),
                  QStringLiteral("The picture was written to \"%1/%2\" but couldn't be added to the library: "
                                 "disk is full")
                      .arg(pictureFolder(), picturesOnDisk().first()));
    }

    EXPECT_EQ(picturesOnDisk().size(), 1);
    // The failed save leaves the new record in the context. Once the trigger is gone, a plain save
    // writes it, so the picture already on disk gets its record without a second add.
    ASSERT_EQ(context().fetchAll().size(), 1u);
    executeOnStore(QStringLiteral("DROP TRIGGER refuse"));
    context().save();
    EXPECT_EQ(ScreenshotStore(testStorePath()).mainContext().fetchAll().size(), 1u);
}

TEST_F(LibraryServiceTest, AddOfAnUnencodableImageWritesNothing)
{
    // A null image cannot be encoded, and encoding comes before anything else is kept: neither a
    // file nor a pending record may remain.
    EXPECT_THROW(LibraryService::add(QImage()), FileService::FileServiceError);

    EXPECT_TRUE(picturesOnDisk().isEmpty());
    EXPECT_TRUE(context().fetchAll().empty());
}

TEST_F(LibraryServiceTest, LoadImageReadsThePictureOrGivesNothing)
{
    const QImage image = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(image);

    EXPECT_EQ(LibraryService::loadImage(*screenshot)->convertToFormat(QImage::Format_RGB32), image);
    QFile::remove(screenshot->filePath());
    // A file that vanished behind the record's back gives an empty result, not an exception.
    EXPECT_EQ(LibraryService::loadImage(*screenshot), std::nullopt);
}

TEST_F(LibraryServiceTest, APictureAtHandStandsForTheFileOnlyOfAnUneditedScreenshot)
{
    const QImage captured = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(captured);
    // Copies of a QImage share a cache key, so an equal key shows that the image passed in was
    // used as it is and the file was not decoded again.
    EXPECT_EQ(LibraryService::openForEditing(*screenshot, captured).original.cacheKey(), captured.cacheKey());

    LibraryService::saveEdits(*screenshot, testImage(100, 20), {rectangle()}, solidLook());
    // After an edit, the image at hand shows the rendered result (100 x 20), so it must not be
    // taken for the original. The kept 64 x 48 capture has to be read from its side file, together
    // with the layers.
    const LibraryService::EditState edited = LibraryService::openForEditing(*screenshot, testImage(100, 20));
    EXPECT_EQ(edited.original.convertToFormat(QImage::Format_RGB32), captured);
    EXPECT_EQ(edited.layers.size(), 1U);
}

TEST_F(LibraryServiceTest, FlagChangesAreSavedAtOnce)
{
    Screenshot* screenshot = LibraryService::add(testImage(8, 8));

    LibraryService::setTrashed(*screenshot, true);
    LibraryService::toggleFavorite(*screenshot);
    // No save is called here: the values read back from the database show that the two calls above
    // wrote their changes themselves.
    EXPECT_TRUE(storedFields(*screenshot).isFavorite);
    EXPECT_TRUE(storedFields(*screenshot).isTrashed);

    LibraryService::setFavorite(*screenshot, false);
    LibraryService::restore(*screenshot);
    EXPECT_FALSE(storedFields(*screenshot).isFavorite);
    EXPECT_FALSE(storedFields(*screenshot).isTrashed);
}

TEST_F(LibraryServiceTest, AFlagChangeThatCannotBeSavedIsPutBackAndReported)
{
    // One way of changing a flag, with the flags the screenshot has beforehand.
    struct Case
    {
        const char* name;
        bool favorite;
        bool trashed;
        std::function<void(Screenshot&)> change;
    };
    // Each starting state is one that its change really alters, since a change to the value
    // already held would give the store nothing to refuse. The toggle starts from a favorite and
    // restore from a trashed screenshot.
    const std::vector<Case> cases = {
        {"setFavorite", false, false, [](Screenshot& s) { LibraryService::setFavorite(s, true); }},
        {"toggleFavorite", true, false, [](Screenshot& s) { LibraryService::toggleFavorite(s); }},
        {"setTrashed", false, false, [](Screenshot& s) { LibraryService::setTrashed(s, true); }},
        {"restore", false, true, [](Screenshot& s) { LibraryService::restore(s); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Screenshot* screenshot = LibraryService::add(testImage(8, 8));
        screenshot->setIsFavorite(test.favorite);
        screenshot->setIsTrashed(test.trashed);
        // The starting flags are saved while the store still accepts updates, so that the change
        // under test is the one refused.
        context().save();
        const Screenshot::Fields before = screenshot->fields();

        {
            // The refusal ends with this scope, so the save further down reaches a working store.
            StoreRefusingUpdates refusing;
            try {
                test.change(*screenshot);
                ADD_FAILURE() << "the store save should have failed";
            } catch (const QuilloryError& error) {
                EXPECT_EQ(error.description(), "disk is full");
            }
        }

        EXPECT_EQ(screenshot->fields(), before);
        // If the refused change were still pending in the context, this save would write it now
        // that the store accepts updates again, and the next check would see it.
        context().save();
        EXPECT_EQ(storedFields(*screenshot), before);
    }
}

TEST_F(LibraryServiceTest, ARecordTheStoreRefusesKeepsOnlyItsEarlierChangesPending)
{
    Screenshot* refused = LibraryService::add(testImage(8, 8));
    Screenshot* other = LibraryService::add(testImage(8, 8));
    {
        // Refuses updates of this one record. The change of the other screenshot must still go
        // through, which it could not if the failed change stayed pending and were sent again with
        // it.
        StoreRefusingUpdates refusing(refused);
        EXPECT_THROW(LibraryService::setFavorite(*refused, true), QuilloryError);
        LibraryService::setFavorite(*other, true);
    }
    EXPECT_TRUE(storedFields(*other).isFavorite);
    EXPECT_FALSE(storedFields(*refused).isFavorite);

    // Set directly on the record and left unsaved. The failed favorite change below may take back
    // its own flag but not this earlier one, which the later save must still write.
    refused->setIsTrashed(true);
    {
        StoreRefusingUpdates refusing(refused);
        EXPECT_THROW(LibraryService::setFavorite(*refused, true), QuilloryError);
    }
    context().save();
    EXPECT_TRUE(storedFields(*refused).isTrashed);
    EXPECT_FALSE(storedFields(*refused).isFavorite);
}

TEST_F(LibraryServiceTest, DeletionRemovesEverySideFileAndTheRecordWhenThePictureIsGone)
{
    Screenshot* screenshot = LibraryService::add(testImage(8, 8));
    const QUuid id = screenshot->id();
    writeFile(EditSideFiles::originalPath(id));
    writeFile(EditSideFiles::documentPath(id));
    // The second argument stands for the background picture's bytes, from which the file name is
    // derived; what the file holds does not matter to a deletion.
    writeFile(EditSideFiles::backgroundPath(id, "png"));
    // Belongs to no screenshot in the library, so it shows that the deletion goes by the
    // screenshot's id and does not clear the folder.
    writeFile(EditSideFiles::folder() + QStringLiteral("/other.png"));
    screenshot->setOriginalBackupPath(EditSideFiles::originalPath(id));
    // With the picture already missing, the deletion must still remove the side files and the
    // record, not stop at the first file it cannot find.
    QFile::remove(screenshot->filePath());

    LibraryService::deletePermanently(*screenshot);

    EXPECT_EQ(sideFilesOnDisk(), QStringList{QStringLiteral("other.png")});
    EXPECT_TRUE(context().fetchAll().empty());
    EXPECT_TRUE(ScreenshotStore(testStorePath()).mainContext().fetchAll().empty());
}

TEST_F(LibraryServiceTest, DeletionRemovesOnlyRegularFilesInTheLibraryFolders)
{
    const QString outside = QDir::homePath() + QStringLiteral("/Documents/keep.png");
    const QString linked = pictureFolder() + QStringLiteral("/link.png");
    writeFile(outside);
    // Three ways for a record to lead out of the library folders: a plain path elsewhere, a path
    // that begins with the library folder but climbs out of it through "..", and a symbolic link
    // inside the folder whose target is outside. A comparison of path beginnings alone would let
    // the second one through.
    const struct
    {
        QString picture;
        QString original;
    } cases[] = {
        {outside, outside},
        {pictureFolder() + QStringLiteral("/../../Documents/keep.png"),
         EditSideFiles::folder() + QStringLiteral("/../../../../Documents/keep.png")},
        {linked, linked},
    };
    // The link is created directly, not through writeFile, so its folder has to exist first.
    QDir().mkpath(pictureFolder());
    ASSERT_TRUE(QFile::link(outside, linked));
    for (const auto& paths : cases) {
        auto* screenshot = new Screenshot(paths.picture, {}, 1, 1);
        screenshot->setOriginalBackupPath(paths.original);
        context().insert(screenshot);

        LibraryService::deletePermanently(*screenshot);

        EXPECT_TRUE(QFileInfo::exists(outside)) << paths.picture.toStdString();
        // Checks the link itself, not its target: the entry in the picture folder is not a regular
        // file and so stays as well.
        EXPECT_TRUE(QFileInfo(linked).isSymLink()) << paths.picture.toStdString();
    }
    // Refusing to remove the files does not keep the records: all three are gone from the context.
    EXPECT_TRUE(context().fetchAll().empty());
}

TEST_F(LibraryServiceTest, FirstSaveKeepsTheOriginalAndWritesTheDocumentAndPicture)
{
    Screenshot* screenshot = LibraryService::add(testImage(64, 48));
    const QUuid id = screenshot->id();
    const QByteArray originalBytes = contentOf(screenshot->filePath());
    const QImage edited = testImage(100, 20);
    const BeautifyOptions look = solidLook();
    // Taken before the save as a lower bound for the edit date, which is not known exactly.
    const QDateTime before = QDateTime::currentDateTimeUtc();

    LibraryService::saveEdits(*screenshot, edited, {rectangle()}, look);

    EXPECT_EQ(contentOf(EditSideFiles::originalPath(id)), originalBytes);
    // The names come sorted, so the document (.json) stands before the original (.png) of the same
    // id. A solid look has no background picture, hence two files and not three.
    EXPECT_EQ(sideFilesOnDisk(), (QStringList{fileName(EditSideFiles::documentPath(id)),
                                              fileName(EditSideFiles::originalPath(id))}));
    const EditDocument document = EditDocument::fromJson(contentOf(EditSideFiles::documentPath(id)));
    // The document is compared as a whole, with the digest of the picture file that the save has
    // just written.
    EXPECT_EQ(document, savedDocument(EditDocument({rectangle()}, look), screenshot->filePath()));
    EXPECT_EQ(QImage(screenshot->filePath()).convertToFormat(QImage::Format_RGB32), edited);
    const Screenshot::Fields stored = storedFields(*screenshot);
    EXPECT_EQ(stored, screenshot->fields());
    EXPECT_EQ(stored.originalBackupPath, EditSideFiles::originalPath(id));
    EXPECT_GE(stored.editedAt, before);
    // Despite their names, the width and height fields follow the edited picture: 64 x 48 before
    // the save, 100 x 20 after it.
    EXPECT_EQ(stored.originalWidth, 100);
    EXPECT_EQ(stored.originalHeight, 20);
    // The edited picture is narrower than 480, so its thumbnail keeps the picture's size and is
    // not scaled up.
    EXPECT_EQ(QImage::fromData(stored.thumbnailData.value()).size(), QSize(100, 20));
}

TEST_F(LibraryServiceTest, LaterSavesKeepTheOriginalAndFollowTheLooksBackgroundPicture)
{
    const QImage original = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(original);
    const QUuid id = screenshot->id();
    const QByteArray originalBytes = contentOf(screenshot->filePath());
    BeautifyOptions pictureLook;
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    pictureLook.padding = 0.1;

    LibraryService::saveEdits(*screenshot, testImage(70, 50), {}, pictureLook);
    // Read between the two saves, while the background file exists. The checks below come after
    // the second save has removed that file, so the state must hold the picture itself.
    const std::optional<LibraryService::EditState> state = LibraryService::loadEditState(*screenshot);
    LibraryService::saveEdits(*screenshot, testImage(80, 60), {rectangle()}, solidLook());

    // The second save must not keep the result of the first as the original; these are still the
    // bytes of the capture.
    EXPECT_EQ(contentOf(EditSideFiles::originalPath(id)), originalBytes);
    EXPECT_EQ(EditSideFiles::backgroundPaths(id), QStringList());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->original.convertToFormat(QImage::Format_RGB32), original);
    EXPECT_TRUE(state->layers.empty());
    ASSERT_TRUE(state->beautify.background.picture());
    EXPECT_EQ(state->beautify.background.picture()->convertToFormat(QImage::Format_RGB32), testImage(30, 10));
    EXPECT_EQ(state->beautify.padding, 0.1);
    EXPECT_EQ(LibraryService::loadEditState(*screenshot)->beautify, solidLook());
}

TEST_F(LibraryServiceTest, SaveKeepsLayerEntriesThisVersionCannotRead)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QString documentPath = EditSideFiles::documentPath(screenshot->id());
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, solidLook());
    // The space inside the array is deliberate for the check below: the entry has to come back
    // byte for byte, not parsed and written again.
    const QByteArray unknown = R"({"kind":"hologram","depth":[1, 2]})";
    QByteArray document = contentOf(documentPath);
    // Replacing text that is not found changes nothing and reports nothing, so the place for the
    // unknown entry is checked first.
    ASSERT_TRUE(document.contains(R"("layers":[)"));
    // The entry goes to the head of the list, which then reads "layers":[{unknown},{rectangle}];
    // the comma is needed because a rectangle follows.
    writeFile(documentPath, document.replace(R"("layers":[)", R"("layers":[)" + unknown + ','));

    // No knowledge of the earlier edit is passed in, so the save has to find the unknown entry in
    // the document on disk.
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle(), rectangle()}, solidLook());

    const EditDocument saved = EditDocument::decode(contentOf(documentPath));
    EXPECT_EQ(saved.layers.size(), 2u);
    EXPECT_EQ(saved.unknownLayers, std::vector<QByteArray>{unknown});
}

TEST_F(LibraryServiceTest, ASaveThatKnowsThePreviousEditReadsNoDocumentAndKeepsAnUnchangedBackground)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QString documentPath = EditSideFiles::documentPath(screenshot->id());
    BeautifyOptions pictureLook;
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, pictureLook);
    const QString backgroundPath = namedBackground(*screenshot);
    const QByteArray unknown = R"({"kind":"hologram"})";
    writeFile(documentPath,
              contentOf(documentPath).replace(R"("layers":[)", R"("layers":[)" + unknown + ','));
    const std::optional<LibraryService::EditState> state = LibraryService::loadEditState(*screenshot);
    // The files member carries what the state knows about the side files it was loaded from.
    // Passing it to the next save spares that save the reading of the document.
    ASSERT_TRUE(state && state->files);
    ASSERT_EQ(state->files->unknownLayers, std::vector<QByteArray>{unknown});
    // Changed behind the editor's back, the files show what the next save reads and writes.
    writeFile(documentPath, "not read");
    // With both files overwritten, the unknown entry can only come from the state, and a
    // background written again would replace this text.
    writeFile(backgroundPath, "not written");

    const LibraryService::WrittenEdit written = LibraryService::saveEdits(
        *screenshot, testImage(16, 16), {rectangle()}, state->beautify, state->files);

    EXPECT_EQ(EditDocument::decode(contentOf(documentPath)).unknownLayers, std::vector<QByteArray>{unknown});
    // The new document still names the same background file, which is right because the look's
    // picture has not changed.
    EXPECT_TRUE(contentOf(documentPath).contains(fileName(backgroundPath).toUtf8()));
    EXPECT_EQ(contentOf(backgroundPath), "not written");
    // The save hands back the bytes it wrote as the picture, so a caller can use them without
    // reading the file.
    EXPECT_EQ(written.picturePng, contentOf(screenshot->filePath()));

    BeautifyOptions newPicture = state->beautify;
    newPicture.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(20, 20)));
    // The knowledge returned by the save before is passed on, so successive saves form a chain.
    // Now the picture differs: a new file is written and the one it replaces is removed.
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, newPicture, written.files);

    EXPECT_EQ(EditSideFiles::backgroundPaths(screenshot->id()), QStringList(namedBackground(*screenshot)));
    EXPECT_EQ(QImage::fromData(contentOf(namedBackground(*screenshot))).size(), QSize(20, 20));
}

// Earlier versions wrote the background picture under one fixed name, which their documents name:
// the launch leaves it, the editor loads it, and the next change of the picture replaces it.
TEST_F(LibraryServiceTest, TheFixedBackgroundFileOfEarlierVersionsStillLoads)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QString documentPath = EditSideFiles::documentPath(screenshot->id());
    BeautifyOptions pictureLook;
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, pictureLook);
    // The old fixed name is built by hand: the id in upper case without braces, followed by a
    // fixed ending, where newer names depend on the picture.
    const QString fixed = EditSideFiles::folder() + QLatin1Char('/') +
                          screenshot->id().toString(QUuid::WithoutBraces).toUpper() +
                          QStringLiteral("-background.png");
    const QString named = namedBackground(*screenshot);
    ASSERT_TRUE(QFile::rename(named, fixed));
    // The file and its name in the document change together, because the document's entry is what
    // leads to the background picture.
    writeFile(documentPath,
              contentOf(documentPath).replace(fileName(named).toUtf8(), fileName(fixed).toUtf8()));
    // The launch's repairs must neither take the fixed name for a leftover nor rename it.
    const QFuture<void> repairs = LibraryService::repairEdits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return repairs.isFinished(); }, 60'000));

    const std::optional<LibraryService::EditState> state = LibraryService::loadEditState(*screenshot);

    EXPECT_EQ(EditSideFiles::backgroundPaths(screenshot->id()), QStringList(fixed));
    ASSERT_TRUE(state && state->beautify.background.picture());
    EXPECT_EQ(pixelsOf(*state->beautify.background.picture()), pixelsOf(testImage(30, 10)));
    BeautifyOptions newPicture = state->beautify;
    newPicture.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(20, 20)));
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, newPicture, state->files);
    EXPECT_EQ(EditSideFiles::backgroundPaths(screenshot->id()), QStringList(namedBackground(*screenshot)));
    // The replacement goes to a name of the newer kind, and the check before this one shows that
    // the fixed file is gone.
    EXPECT_NE(namedBackground(*screenshot), fixed);
}

TEST_F(LibraryServiceTest, ASaveWhoseKnowledgeAnotherSaveOutdatedReadsTheDocumentAndWritesTheBackground)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QString documentPath = EditSideFiles::documentPath(screenshot->id());
    BeautifyOptions pictureLook;
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, pictureLook);
    // This state's knowledge of the files goes out of date with the next save, yet it is what the
    // last save of the test is given.
    const std::optional<LibraryService::EditState> state = LibraryService::loadEditState(*screenshot);
    ASSERT_TRUE(state && state->files);
    // Another editor of the same screenshot saves its own picture, and a newer version its entries.
    BeautifyOptions otherLook = state->beautify;
    otherLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(20, 20)));
    // Saves without layers and with another background picture, which removes the file that the
    // state above still knows.
    LibraryService::saveEdits(*screenshot, testImage(16, 16), {}, otherLook);
    const QByteArray unknown = R"({"kind":"hologram"})";
    // The layer list is empty here, so the entry goes in without a comma:
    // "layers":[{"kind":"hologram"}].
    writeFile(documentPath, contentOf(documentPath).replace(R"("layers":[)", R"("layers":[)" + unknown));

    LibraryService::saveEdits(*screenshot, testImage(16, 16), {rectangle()}, state->beautify, state->files);

    // Trusting the outdated knowledge would leave a document naming a file that is gone. The 30 x
    // 10 picture has to be written again, and the unknown entry read from the document on disk.
    EXPECT_EQ(QImage::fromData(contentOf(namedBackground(*screenshot))).size(), QSize(30, 10));
    EXPECT_EQ(EditDocument::decode(contentOf(documentPath)).unknownLayers, std::vector<QByteArray>{unknown});
}

TEST_F(LibraryServiceTest, SaveWithAnUnencodableImageOrBackgroundThrowsAndWritesNothing)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const Screenshot::Fields before = screenshot->fields();
    const QByteArray picture = contentOf(screenshot->filePath());
    BeautifyOptions unencodable;
    // A null image as background cannot be encoded. This direct save reports it by throwing, while
    // a background save leaves such a picture out and goes on.
    unencodable.background = BeautifyBackground::image(std::make_shared<const QImage>());

    EXPECT_THROW(LibraryService::saveEdits(*screenshot, testImage(8, 8), {}, unencodable),
                 FileService::FileServiceError);
    EXPECT_THROW(LibraryService::saveEdits(*screenshot, QImage(), {}, solidLook()),
                 FileService::FileServiceError);

    EXPECT_EQ(contentOf(screenshot->filePath()), picture);
    // An empty folder shows that the pictures are encoded before any file is touched: not even the
    // original has been kept when the save gives up.
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    EXPECT_EQ(screenshot->fields(), before);
}

TEST_F(LibraryServiceTest, SaveOfADeletedScreenshotWritesNothing)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));

    LibraryService::deletePermanently(*screenshot);
    // The record object is still used after its deletion. The save returns without an error and
    // must not bring back any of the removed files.
    LibraryService::saveEdits(*screenshot, testImage(8, 8), {rectangle()}, solidLook());

    EXPECT_TRUE(picturesOnDisk().isEmpty());
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    EXPECT_EQ(screenshot->originalBackupPath(), std::nullopt);
}

TEST_F(LibraryServiceTest, LoadEditStateNeedsTheOriginalAndAReadableDocument)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QUuid id = screenshot->id();
    // A screenshot that has not been edited has no edit state, which is an ordinary result and not
    // an error.
    EXPECT_EQ(LibraryService::loadEditState(*screenshot), std::nullopt);
    LibraryService::saveEdits(*screenshot, testImage(8, 8), {rectangle()}, solidLook());
    ASSERT_TRUE(LibraryService::loadEditState(*screenshot));
    const QByteArray document = contentOf(EditSideFiles::documentPath(id));

    writeFile(EditSideFiles::documentPath(id), "{not json");
    EXPECT_EQ(LibraryService::loadEditState(*screenshot), std::nullopt);
    QFile::remove(EditSideFiles::documentPath(id));
    EXPECT_EQ(LibraryService::loadEditState(*screenshot), std::nullopt);
    // The document is put back so that the missing original is the one thing wrong in the last
    // check.
    writeFile(EditSideFiles::documentPath(id), document);
    QFile::remove(EditSideFiles::originalPath(id));
    EXPECT_EQ(LibraryService::loadEditState(*screenshot), std::nullopt);
}

TEST_F(LibraryServiceTest, RevertPutsTheOriginalBackAndRemovesTheSideFiles)
{
    const QImage original = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(original);
    BeautifyOptions pictureLook;
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(*screenshot, testImage(100, 20), {rectangle()}, pictureLook);
    // The original, the document and the background picture. The revert has to remove all three,
    // so the test first makes sure they are there.
    ASSERT_EQ(sideFilesOnDisk().size(), 3);

    LibraryService::revert(*screenshot);

    EXPECT_EQ(QImage(screenshot->filePath()).convertToFormat(QImage::Format_RGB32), original);
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    const Screenshot::Fields stored = storedFields(*screenshot);
    EXPECT_EQ(stored, screenshot->fields());
    EXPECT_EQ(stored.originalBackupPath, std::nullopt);
    EXPECT_EQ(stored.editedAt, std::nullopt);
    EXPECT_EQ(stored.originalWidth, 64);
    EXPECT_EQ(stored.originalHeight, 48);
    EXPECT_EQ(QImage::fromData(stored.thumbnailData.value()).size(), QSize(64, 48));
}

// Decoding and encoding again would give other bytes for an original that our encoder did not
// write (here: one with a text chunk, made by Qt's writer).
TEST_F(LibraryServiceTest, RevertedPictureIsTheKeptOriginalByteForByte)
{
    Screenshot* screenshot = LibraryService::add(testImage(40, 30));
    LibraryService::saveEdits(*screenshot, testImage(50, 20), {rectangle()}, BeautifyOptions());
    QImage kept = testImage(40, 30);
    kept.setText(QStringLiteral("Comment"), QStringLiteral("kept as it was"));
    // Overwrites the kept original after the save, so the revert has these bytes to put back and
    // not those of the capture.
    ASSERT_TRUE(kept.save(*screenshot->originalBackupPath(), "PNG", 0));
    const QByteArray original = contentOf(*screenshot->originalBackupPath());

    LibraryService::revert(*screenshot);

    EXPECT_EQ(contentOf(screenshot->filePath()), original);
}

TEST_F(LibraryServiceTest, RevertWithoutAnOriginalThatLoadsChangesNothingAndThrowsWhenOneWasRecorded)
{
    Screenshot* screenshot = LibraryService::add(testImage(16, 16));
    const QByteArray picture = contentOf(screenshot->filePath());
    // Gives the screenshot one side file that a revert might remove. The count at the end of each
    // round shows that it stays.
    writeFile(EditSideFiles::documentPath(screenshot->id()));
    // Two rounds: first no original is recorded, as for an unedited screenshot, and the revert
    // quietly does nothing. Then a path is recorded whose file does not exist, and the revert must
    // throw, since an edit cannot be undone without it.
    for (const std::optional<QString>& original :
         {std::optional<QString>(), std::optional(EditSideFiles::originalPath(screenshot->id()))}) {
        screenshot->setOriginalBackupPath(original);
        context().save();
        const Screenshot::Fields before = screenshot->fields();

        if (original) {
            try {
                LibraryService::revert(*screenshot);
                ADD_FAILURE() << "reverted without the recorded original";
            } catch (const QuilloryError& error) {
                EXPECT_EQ(error.description(), "Couldn't read the original screenshot.");
            }
        } else {
            LibraryService::revert(*screenshot);
        }

        EXPECT_EQ(screenshot->fields(), before);
        EXPECT_EQ(storedFields(*screenshot), before);
        EXPECT_EQ(contentOf(screenshot->filePath()), picture);
        EXPECT_EQ(sideFilesOnDisk().size(), 1);
    }
}

TEST_F(LibraryServiceTest, BackgroundSaveWritesTheRenderedResultAndSavesTheRecordBeforeCompleting)
{
    const QImage base = testImage(64, 48);
    Screenshot* screenshot = LibraryService::add(base);
    const QUuid id = screenshot->id();
    const QByteArray originalBytes = contentOf(screenshot->filePath());
    // The expected picture comes from the same compositor and the same inputs as the save. It is
    // compared by pixels below, so the test does not depend on how the file is encoded.
    const QImage rendered = ImageCompositor::composite(base, QSizeF(64, 48), {rectangle()}, solidLook());
    std::optional<Screenshot::Fields> storedAtCompletion;
    bool done = false;

    LibraryService::saveEditsInBackground(*screenshot, base, QSizeF(64, 48), {rectangle()}, solidLook(),
                                          [&](const LibraryService::SaveOutcome& outcome) {
                                              EXPECT_EQ(outcome.error, std::nullopt);
                                              EXPECT_TRUE(outcome.applied);
                                              // Read from the database inside the callback. A
                                              // record saved only after the callback would still
                                              // show its old fields here.
                                              storedAtCompletion = storedFields(*screenshot);
                                              done = true;
                                          });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60'000));

    EXPECT_EQ(pixelsOf(QImage(screenshot->filePath())), pixelsOf(rendered));
    EXPECT_EQ(contentOf(EditSideFiles::originalPath(id)), originalBytes);
    EXPECT_EQ(EditDocument::fromJson(contentOf(EditSideFiles::documentPath(id))),
              savedDocument(EditDocument({rectangle()}, solidLook()), screenshot->filePath()));
    ASSERT_TRUE(storedAtCompletion);
    EXPECT_EQ(*storedAtCompletion, screenshot->fields());
    EXPECT_EQ(screenshot->originalBackupPath(), EditSideFiles::originalPath(id));
    EXPECT_TRUE(screenshot->editedAt());
    EXPECT_EQ(QSize(screenshot->originalWidth(), screenshot->originalHeight()), rendered.size());
    // Thumbnails are at most 480 wide, and a narrower picture keeps its own width.
    EXPECT_EQ(QImage::fromData(screenshot->thumbnailData().value()).width(), std::min(480, rendered.width()));
}

TEST_F(LibraryServiceTest, BackgroundSaveWithoutASizeWritesTheBaseAndLeavesAnUnencodableBackgroundOut)
{
    const QImage base = testImage(64, 48);
    // The capture differs in size from the base, so the checks can tell the written base from the
    // picture that was there before.
    Screenshot* screenshot = LibraryService::add(testImage(10, 10));
    BeautifyOptions unencodable;
    unencodable.background = BeautifyBackground::image(std::make_shared<const QImage>());
    unencodable.padding = 0.2;
    // A width of 0 makes the size empty, so there is nothing to render on: the base is written as
    // it is, although a layer and padding are given.
    const auto save = startBackgroundSave(*screenshot, base, QSizeF(0, 48), {rectangle()}, unencodable);

    waitFor({save});

    EXPECT_EQ(save->error, std::nullopt);
    EXPECT_EQ(pixelsOf(QImage(screenshot->filePath())), pixelsOf(base));
    EXPECT_EQ(screenshot->originalWidth(), 64);
    EXPECT_EQ(EditSideFiles::backgroundPaths(screenshot->id()), QStringList());
    // The rest of the look survives: the stored look equals the given one, padding 0.2 included,
    // with just the background replaced by none.
    BeautifyOptions withoutBackground = unencodable;
    withoutBackground.background = BeautifyBackground::none();
    EXPECT_EQ(LibraryService::loadEditState(*screenshot)->beautify, withoutBackground);
}

TEST_F(LibraryServiceTest, FailedBackgroundSaveReportsItsErrorAndLeavesTheRecord)
{
    Screenshot* screenshot = LibraryService::add(testImage(10, 10));
    const Screenshot::Fields before = screenshot->fields();

    // The size is empty, so the null base itself would be the picture, and that cannot be encoded.
    // The error arrives in the outcome, since the call has returned by then.
    const auto save = startBackgroundSave(*screenshot, QImage(), QSizeF(), {}, solidLook());
    waitFor({save});

    ASSERT_TRUE(save->error);
    EXPECT_EQ(save->error->description(), "The image couldn't be encoded as PNG.");
    EXPECT_FALSE(save->applied);
    EXPECT_EQ(screenshot->fields(), before);
    // The failure comes before the original is kept, so the screenshot still counts as unedited.
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
}

TEST_F(LibraryServiceTest, BackgroundSaveUpdatesTheRecordWithoutAnyoneWaiting)
{
    Screenshot* screenshot = LibraryService::add(testImage(10, 10));

    // Passes an empty callback: the record has to be updated and saved even when nobody asked to
    // hear of it.
    LibraryService::saveEditsInBackground(*screenshot, testImage(20, 20), QSizeF(20, 20), {}, {}, {});

    // Each poll opens the database anew, and between polls the event loop runs, which lets the
    // save finish.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedFields(*screenshot).editedAt.has_value(); }, 60'000));
    EXPECT_EQ(storedFields(*screenshot).originalBackupPath, EditSideFiles::originalPath(screenshot->id()));
}

TEST_F(LibraryServiceTest, SavesThatMeetKeepTheTrueOriginalAndTheRecordFollowsThePicture)
{
    Screenshot* screenshot = LibraryService::add(testImage(40, 30));
    const QByteArray originalBytes = contentOf(screenshot->filePath());

    // Three saves of one screenshot overlap, told apart by widths of 50, 60 and 70. The test does
    // not settle which of them ends up on disk, just that the record and its thumbnail match
    // whichever did.
    const auto first = startBackgroundSave(*screenshot, testImage(50, 30), QSizeF(50, 30), {}, {});
    const auto second = startBackgroundSave(*screenshot, testImage(60, 30), QSizeF(60, 30), {}, {});
    LibraryService::saveEdits(*screenshot, testImage(70, 30), {}, {});
    waitFor({first, second});

    EXPECT_EQ(first->error, std::nullopt);
    EXPECT_EQ(second->error, std::nullopt);
    // None of the saves may take another's result for the original: the kept bytes are those of
    // the 40 x 30 capture.
    EXPECT_EQ(contentOf(EditSideFiles::originalPath(screenshot->id())), originalBytes);
    const QImage picture(screenshot->filePath());
    EXPECT_EQ(QSize(screenshot->originalWidth(), screenshot->originalHeight()), picture.size());
    EXPECT_EQ(QImage::fromData(screenshot->thumbnailData().value()).size(), picture.size());
    EXPECT_EQ(storedFields(*screenshot), screenshot->fields());
}

TEST_F(LibraryServiceTest, SaveRacingADeletionLeavesNoFiles)
{
    Screenshot* screenshot = LibraryService::add(testImage(40, 30));

    // Started before the deletion but finished after it. Losing this race is no error: the outcome
    // has none and says that the save was not applied.
    const auto save = startBackgroundSave(*screenshot, testImage(50, 30), QSizeF(50, 30), {rectangle()}, {});
    LibraryService::deletePermanently(*screenshot);
    waitFor({save});

    EXPECT_EQ(save->error, std::nullopt);
    EXPECT_FALSE(save->applied);
    EXPECT_TRUE(picturesOnDisk().isEmpty());
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    EXPECT_TRUE(context().fetchAll().empty());
}

TEST_F(LibraryServiceTest, SaveOvertakenByARevertLeavesTheOriginal)
{
    const QImage original = testImage(40, 30);
    Screenshot* screenshot = LibraryService::add(original);
    // A finished first edit gives the revert an original to put back while the next save is under
    // way.
    LibraryService::saveEdits(*screenshot, testImage(50, 30), {}, {});

    const auto save = startBackgroundSave(*screenshot, testImage(60, 30), QSizeF(60, 30), {rectangle()}, {});
    LibraryService::revert(*screenshot);
    waitFor({save});

    EXPECT_EQ(save->error, std::nullopt);
    // The revert came after the save was started, so its result stands and the save must not put
    // the edit back over it.
    EXPECT_FALSE(save->applied);
    EXPECT_EQ(pixelsOf(QImage(screenshot->filePath())), pixelsOf(original));
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    EXPECT_EQ(screenshot->originalBackupPath(), std::nullopt);
    EXPECT_EQ(screenshot->editedAt(), std::nullopt);
    EXPECT_EQ(screenshot->originalWidth(), 40);
}

TEST_F(LibraryServiceTest, LaunchAdoptsAPictureThatNoRecordNamesOnce)
{
    const Screenshot* recorded = LibraryService::add(testImage(40, 30));
    // A picture written straight into the folder, without a record, as an add leaves it when its
    // store save fails and the pending record is lost.
    const QString orphan = pictureFolder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02.png");
    ASSERT_TRUE(testImage(64, 48).save(orphan));
    const QDateTime written = QFileInfo(orphan).lastModified();

    // The second round stands for another launch. The picture has its record by then, so it must
    // not be adopted again and the count stays at two.
    for (int launch = 0; launch < 2; ++launch) {
        const QFuture<void> adoption = LibraryService::adoptLeftovers();
        ASSERT_TRUE(QTest::qWaitFor([&] { return adoption.isFinished(); }, 60'000));
    }

    ScreenshotStore reopened(testStorePath());
    const std::vector<Screenshot*> stored = reopened.mainContext().fetchAll();
    ASSERT_EQ(stored.size(), 2u);
    // The order of the records is not relied on: the adopted one is whichever does not have the
    // first screenshot's id.
    const Screenshot* adopted = stored[0]->id() == recorded->id() ? stored[1] : stored[0];
    EXPECT_EQ(adopted->filePath(), orphan);
    // With no record to tell when the picture was taken, the file's modification time serves as
    // the creation date.
    EXPECT_EQ(adopted->createdAt(), written);
    EXPECT_EQ(QSize(adopted->originalWidth(), adopted->originalHeight()), QSize(64, 48));
    EXPECT_EQ(QImage::fromData(withStoredThumbnail(*adopted).thumbnailData.value()).size(), QSize(64, 48));
    EXPECT_EQ(adopted->originalBackupPath(), std::nullopt);
}

// A file too large to read, or one that is no picture, is left where it is.
TEST_F(LibraryServiceTest, LaunchAdoptsThePicturesBesideOnesItCannotRead)
{
    const QString huge = pictureFolder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.01.png");
    writeFile(huge, QByteArray("\x89PNG\r\n\x1A\n"));
    // Extends the file to 10 x 2^30 = 10,737,418,240 bytes. The cast matters: shifted as a 32-bit
    // int, the value would overflow.
    ASSERT_TRUE(QFile::resize(huge, qint64(10) << 30));
    const QString broken = pictureFolder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.02.png");
    writeFile(broken, "not a picture");
    const QString orphan = pictureFolder() + QStringLiteral("/Quillory 2025-03-07 at 09.15.03.png");
    ASSERT_TRUE(testImage(64, 48).save(orphan));

    const QFuture<void> adoption = LibraryService::adoptLeftovers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return adoption.isFinished(); }, 60'000));

    ScreenshotStore reopened(testStorePath());
    const std::vector<Screenshot*> stored = reopened.mainContext().fetchAll();
    // One record for three files: the two that cannot be read come first by name and must not stop
    // the adoption of the third.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->filePath(), orphan);
    EXPECT_TRUE(QFileInfo::exists(huge));
}

// A folder of pictures comes in batches as they are read, not all at once after the last.
TEST_F(LibraryServiceTest, LaunchAdoptsAFolderOfPicturesInBatchesAsTheyAreRead)
{
    // Three batches' worth, so that there are moments when some pictures are in and others are
    // not.
    constexpr int pictureCount = 3 * LeftoverAdoption::batchSize;
    ASSERT_TRUE(QDir().mkpath(pictureFolder()));
    for (int i = 0; i < pictureCount; ++i) {
        // Minutes and seconds come from the index, which keeps the names distinct: index 75
        // becomes "09.01.15".
        const QString name = QStringLiteral("/Quillory 2025-03-07 at 09.%1.%2.png")
                                 .arg(i / 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(testImage(8, 6).save(pictureFolder() + name));
    }
    // Starts at a count that cannot occur, so a callback that was never called differs from one
    // that reported no pictures.
    qsizetype found = -1;
    // What the library holds at each turn of the event loop while the adoption runs.
    std::set<std::size_t> seenWhileRunning;
    QTimer everyTurn;
    // An interval of 0 fires each time the event loop has handled its other events, so the library
    // is sampled as often as this thread gets a turn.
    everyTurn.setInterval(0);

    const QFuture<void> adoption =
        LibraryService::adoptLeftovers([&](qsizetype pictures) { found = pictures; });
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        // Samples taken after the end are left out, as they would just show the full count.
        if (!adoption.isFinished())
            seenWhileRunning.insert(context().fetchAll().size());
    });
    everyTurn.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return adoption.isFinished(); }, 60'000));

    EXPECT_EQ(found, pictureCount);
    EXPECT_EQ(context().fetchAll().size(), std::size_t(pictureCount));
    // At least one sample lies strictly between none and all. Adoption in one go after the last
    // picture would give samples of 0 alone.
    EXPECT_TRUE(std::any_of(seenWhileRunning.begin(), seenWhileRunning.end(), [](std::size_t count) {
        return count > 0 && count < std::size_t(pictureCount);
    })) << "some pictures were in while others were still on their way";
}

namespace {

// Everything a failed save or revert must leave as it was.
struct LibraryFiles
{
    QByteArray picture;
    std::map<QString, QByteArray> sideFiles;
    // The names in the picture's folder, kept so that a temporary file left beside the picture
    // counts as a change.
    QStringList pictureFolder;
    Screenshot::Fields fields;

    // Takes everything by value, so the snapshot stays as it was while the operation under test
    // changes the files and the record.
    static LibraryFiles of(const Screenshot& screenshot)
    {
        LibraryFiles files{contentOf(screenshot.filePath()), {}, {}, screenshot.fields()};
        const QDir side(EditSideFiles::folder());
        for (const QString& name : side.entryList(QDir::Files | QDir::Hidden))
            files.sideFiles[name] = contentOf(side.filePath(name));
        files.pictureFolder =
            QDir(QFileInfo(screenshot.filePath()).path()).entryList(QDir::Files | QDir::Hidden);
        return files;
    }
    bool operator==(const LibraryFiles&) const = default;
};

} // namespace

// Runs five operations under two faults, ten combinations in all. Whatever step the fault hits,
// the operation must report it and leave the files, the record in memory and the stored record as
// they were.
TEST_F(LibraryServiceTest, SavesAndRevertsOnAFullDiskOrWithAFailingSyncChangeNothing)
{
    struct Fault
    {
        const char* name;
        std::function<void(InjectedFaults&)> inject;
        // The system's own text for the error, which the reported description has to contain.
        const char* reason;
    };
    const Fault faults[] = {
        {"disk full after 1000 bytes", [](InjectedFaults& f) { f.fillDiskAfter(1000); },
         "No space left on device"},
        {"sync fails", [](InjectedFaults& f) { f.failFileSyncs(EIO); }, "Input/output error"},
    };
    struct Operation
    {
        const char* name;
        // Whether an edit is saved before the fault begins. It makes the difference between having
        // an original to keep first and having one already, and a revert needs one.
        bool editedBefore;
        std::function<std::optional<QuilloryError>(Screenshot&)> run;
    };
    // Turns a thrown error into a value, so operations that throw and background saves that report
    // through their outcome are checked in the same way. Exceptions of another type pass through
    // and fail the test.
    const auto thrown = [](const std::function<void()>& run) -> std::optional<QuilloryError> {
        try {
            run();
        } catch (const QuilloryError& error) {
            return error;
        }
        return std::nullopt;
    };
    const auto saveEdits = [&](Screenshot& screenshot) {
        return thrown(
            [&] { LibraryService::saveEdits(screenshot, testImage(300, 200), {rectangle()}, solidLook()); });
    };
    const auto saveInBackground = [](Screenshot& screenshot) {
        const auto save =
            startBackgroundSave(screenshot, testImage(300, 200), QSizeF(300, 200), {rectangle()}, {});
        waitFor({save});
        return save->error;
    };
    const Operation operations[] = {
        {"first save", false, saveEdits},
        {"later save", true, saveEdits},
        {"first background save", false, saveInBackground},
        {"later background save", true, saveInBackground},
        {"revert", true, [&](Screenshot& s) { return thrown([&] { LibraryService::revert(s); }); }},
    };
    for (const Fault& fault : faults) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(fault.name) + ", " + operation.name);
            // The capture (320 x 240), the earlier edit (310 x 230) and the failing one (300 x
            // 200) differ in size, so a picture or record changed by the wrong step shows.
            Screenshot* screenshot = LibraryService::add(testImage(320, 240));
            if (operation.editedBefore)
                LibraryService::saveEdits(*screenshot, testImage(310, 230), {}, solidLook());
            // Taken after the preparing save and before the fault begins, so it holds exactly what
            // the operation must leave.
            const LibraryFiles before = LibraryFiles::of(*screenshot);
            const Screenshot::Fields stored = storedFields(*screenshot);
            std::optional<QuilloryError> error;
            {
                // The faults end with this scope. The reads, the deletion and the next round run
                // on a working disk.
                InjectedFaults injected;
                fault.inject(injected);
                error = operation.run(*screenshot);
            }

            ASSERT_TRUE(error);
            EXPECT_TRUE(error->description().contains(QLatin1String(fault.reason))) << error->what();
            EXPECT_TRUE(LibraryFiles::of(*screenshot) == before);
            EXPECT_EQ(storedFields(*screenshot), stored);
            // Removes this round's files, so the listings of the next round hold nothing but its
            // own.
            LibraryService::deletePermanently(*screenshot);
        }
    }
}

// A first save killed right after the picture was replaced, before the record learnt of the kept
// original; then, in a fresh process, the edit reopens, a new save keeps the true original and a
// revert brings it back. Each step runs in a child sharing one home folder.
TEST(LibraryServiceAfterAKill, FirstSaveKilledBeforeTheRecordWasSavedLosesNeitherOriginalNorEdit)
{
    // Empty in the parent process, which then skips both steps and starts the children at the end
    // of the test.
    const QString step = qEnvironmentVariable("QUILLORY_TEST_STEP");
    const QString firstPicture = QDir::homePath() + QStringLiteral("/first-picture.png");
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    if (step == QLatin1String("killed save")) {
        Screenshot* screenshot = LibraryService::add(testImage(64, 48));
        // A copy outside the library lets the next process compare with the capture after this one
        // has been killed.
        ASSERT_TRUE(QFile::copy(screenshot->filePath(), firstPicture));
        InjectedFaults faults;
        // Acts once the picture file has got its name, which comes after the document and before
        // the record is saved. SIGKILL cannot be caught, so nothing in the process gets to clean
        // up.
        faults.afterNaming(screenshot->filePath(), [] { ::raise(SIGKILL); });
        LibraryService::saveEditsInBackground(*screenshot, testImage(64, 48), QSizeF(64, 48), {rectangle()},
                                              solidLook(), {});
        // Keeps the event loop going until the kill. Getting past this line means that the save
        // did not reach the chosen point.
        QTest::qWait(60'000);
        FAIL() << "the save was not killed";
    }
    if (step == QLatin1String("next save")) {
        const std::vector<Screenshot*> records = context.fetchAll();
        ASSERT_EQ(records.size(), 1u);
        Screenshot& screenshot = *records.front();
        // The record must not know of the kept original yet; otherwise the kill hit a finished
        // save and the rest would test nothing.
        ASSERT_EQ(screenshot.originalBackupPath(), std::nullopt) << "the kill came too late";
        const QImage first(firstPicture);

        // The record names no original, so the state has to be found through the side files of the
        // screenshot's id.
        const std::optional<LibraryService::EditState> reopened = LibraryService::loadEditState(screenshot);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(pixelsOf(reopened->original), pixelsOf(first));
        EXPECT_EQ(reopened->layers.size(), 1u);
        LibraryService::saveEdits(screenshot, testImage(50, 30), {rectangle(), rectangle()}, solidLook());
        ASSERT_TRUE(screenshot.originalBackupPath());
        // The second save must not keep the first edit's picture as the original just because the
        // record names none.
        EXPECT_EQ(contentOf(*screenshot.originalBackupPath()), contentOf(firstPicture));
        LibraryService::revert(screenshot);
        EXPECT_EQ(pixelsOf(QImage(screenshot.filePath())), pixelsOf(first));
        // Ends the child's part. Without it the child would go on to the parent's code and start
        // children of its own.
        return;
    }

    const QTemporaryDir home;
    const ChildRun killed =
        runCurrentTestInChild({{"QUILLORY_TEST_HOME", home.path()}, {"QUILLORY_TEST_STEP", "killed save"}});
    // QProcess reports a process ended by a signal as a crash. A normal exit would mean that the
    // child left the test some other way, so the second step would have nothing to check.
    ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
    const ChildRun next =
        runCurrentTestInChild({{"QUILLORY_TEST_HOME", home.path()}, {"QUILLORY_TEST_STEP", "next save"}});
    EXPECT_EQ(next.status, QProcess::NormalExit) << next.output.toStdString();
    EXPECT_EQ(next.code, 0) << next.output.toStdString();
}

// A save that changes the look's background picture is killed as its new background picture, then
// its document, gets its name. The next launch leaves one look: the picture, the document and its
// one background picture agree, as before the save or after it.
TEST(LibraryServiceAfterAKill, BackgroundSaveKilledAtItsSideFilesLeavesOneLook)
{
    const QString step = qEnvironmentVariable("QUILLORY_TEST_STEP");
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    const QImage backgrounds[2] = {testImage(30, 10), testImage(10, 30).mirrored()};
    // Look 0 has padding 0.1 and look 1 has 0.2, so the padding alone tells later which of the two
    // a document holds.
    const auto look = [&](int i) {
        BeautifyOptions look;
        look.background = BeautifyBackground::image(std::make_shared<const QImage>(backgrounds[i]));
        look.padding = 0.1 + 0.1 * i;
        return look;
    };
    if (step == QLatin1String("killed save")) {
        Screenshot* screenshot = LibraryService::add(testImage(40, 30));
        LibraryService::saveEdits(*screenshot, ImageCompositor::composite(testImage(40, 30), {}, look(0)), {},
                                  look(0));
        // The name is derived from the encoded picture, so encoding it here the way the service
        // does gives the path before the save has written it.
        const QString newBackground =
            EditSideFiles::backgroundPath(screenshot->id(), *FileService::encodePNG(backgrounds[1]));
        const QString killedAt = qEnvironmentVariable("QUILLORY_TEST_KILL_AT") == QLatin1String("background")
                                     ? newBackground
                                     : EditSideFiles::documentPath(screenshot->id());
        InjectedFaults faults;
        // Killed at the background, the new file exists but the document still names the old one.
        // Killed at the document, the document has changed but the picture still shows the old
        // look.
        faults.afterNaming(killedAt, [] { ::raise(SIGKILL); });
        LibraryService::saveEditsInBackground(*screenshot, testImage(40, 30), QSizeF(40, 30), {}, look(1),
                                              {});
        QTest::qWait(60'000);
        FAIL() << "the save was not killed";
    }
    if (step == QLatin1String("next launch")) {
        const QFuture<void> repairs = LibraryService::repairEdits();
        ASSERT_TRUE(QTest::qWaitFor([&] { return repairs.isFinished(); }, 60'000));
        // Lets events still queued for this thread run before the records are read.
        QCoreApplication::processEvents();
        const std::vector<Screenshot*> records = context.fetchAll();
        ASSERT_EQ(records.size(), 1u);
        const Screenshot& screenshot = *records.front();

        // One background file remains, the one the document names. Whichever of the two is no
        // longer named must be gone.
        EXPECT_EQ(EditSideFiles::backgroundPaths(screenshot.id()), QStringList(namedBackground(screenshot)));
        const std::optional<LibraryService::EditState> reopened = LibraryService::loadEditState(screenshot);
        ASSERT_TRUE(reopened && reopened->beautify.background.picture());
        // The test accepts either look: 0.15 lies between the two paddings, so 0.2 means the new
        // look and 0.1 the old one. What counts is that the background picture and the rendered
        // picture belong to the same look.
        const int shown = reopened->beautify.padding > 0.15 ? 1 : 0;
        EXPECT_EQ(pixelsOf(*reopened->beautify.background.picture()), pixelsOf(backgrounds[shown]));
        EXPECT_EQ(pixelsOf(QImage(screenshot.filePath())),
                  pixelsOf(ImageCompositor::composite(reopened->original, {}, reopened->beautify)));
        return;
    }

    for (const char* killedAt : {"background", "document"}) {
        SCOPED_TRACE(killedAt);
        // A fresh home for each kill point, shared by its two children, so the second finds what
        // the first left and nothing from the other round.
        const QTemporaryDir home;
        const ChildRun killed = runCurrentTestInChild({{"QUILLORY_TEST_HOME", home.path()},
                                                       {"QUILLORY_TEST_STEP", "killed save"},
                                                       {"QUILLORY_TEST_KILL_AT", killedAt}});
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        const ChildRun next = runCurrentTestInChild(
            {{"QUILLORY_TEST_HOME", home.path()}, {"QUILLORY_TEST_STEP", "next launch"}});
        EXPECT_EQ(next.status, QProcess::NormalExit) << next.output.toStdString();
        EXPECT_EQ(next.code, 0) << next.output.toStdString();
    }
}

TEST_F(LibraryServiceTest, ADeletionTheStoreRefusesIsReportedAndRemovesNothing)
{
    Screenshot* screenshot = LibraryService::add(testImage(32, 24));
    BeautifyOptions pictureLook;
    pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
    LibraryService::saveEdits(*screenshot, testImage(40, 30), {rectangle()}, pictureLook);
    // Changed but not saved. The refused deletion must keep this pending change too, and the later
    // save writes it.
    screenshot->setIsTrashed(true);
    const LibraryFiles before = LibraryFiles::of(*screenshot);

    {
        StoreRefusingDeletions refusing;
        try {
            LibraryService::deletePermanently(*screenshot);
            FAIL() << "the deletion was not refused";
        } catch (const QuilloryError& error) {
            EXPECT_TRUE(error.description().contains(QLatin1String("disk is full"))) << error.what();
        }
    }

    EXPECT_TRUE(LibraryFiles::of(*screenshot) == before);
    // Compares pointers: the context must still hold this very object, not a copy read again from
    // the store.
    EXPECT_EQ(context().fetchAll(), std::vector<Screenshot*>{screenshot});
    context().save();
    EXPECT_EQ(storedFields(*screenshot), screenshot->fields());

    // The same deletion goes through once the store accepts it, so the refusal has left nothing
    // behind that stands in its way.
    LibraryService::deletePermanently(*screenshot);

    EXPECT_TRUE(picturesOnDisk().isEmpty());
    EXPECT_TRUE(sideFilesOnDisk().isEmpty());
    EXPECT_TRUE(ScreenshotStore(testStorePath()).mainContext().fetchAll().empty());
}

// A screenshot with its original, document and background picture is deleted permanently from the
// Trash, and the process is killed after each of its steps. The next launch leaves neither the
// record nor any of its files, and the other screenshot as it was.
TEST(LibraryServiceAfterAKill, DeletionKilledAtAnyStepIsFinishedAtTheNextLaunch)
{
    // The kill points tried, counted from 1. A number above the steps the deletion takes would let
    // the child run on to its failure below; a number below would leave the last steps untried, so
    // keep this in line with the deletion.
    constexpr int steps = 8;
    const QString step = qEnvironmentVariable("QUILLORY_TEST_STEP");
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    const QString pictureFolder = FileService::shared().saveDirectory();
    if (step == QLatin1String("killed deletion")) {
        // An edited screenshot that is not deleted, with side files in the same folder, to show
        // that finishing the deletion touches nothing of its neighbour.
        Screenshot* kept = LibraryService::add(testImage(20, 20));
        LibraryService::saveEdits(*kept, testImage(30, 20), {rectangle()}, solidLook());
        Screenshot* deleted = LibraryService::add(testImage(40, 30));
        BeautifyOptions pictureLook;
        pictureLook.background = BeautifyBackground::image(std::make_shared<const QImage>(testImage(30, 10)));
        LibraryService::saveEdits(*deleted, testImage(50, 30), {rectangle()}, pictureLook);
        LibraryService::setTrashed(*deleted, true);
        InjectedFaults faults;
        faults.killAtDeletionStep(qEnvironmentVariableIntValue("QUILLORY_TEST_KILL_AT"));
        LibraryService::deletePermanently(*deleted);
        FAIL() << "the deletion was not killed";
    }
    if (step == QLatin1String("next launch")) {
        // Comes before the adoption. A killed deletion can leave a picture that no record names,
        // which the adoption would otherwise bring back as a new screenshot.
        LibraryService::finishPendingDeletions();
        const QFuture<void> adoption = LibraryService::adoptLeftovers();
        ASSERT_TRUE(QTest::qWaitFor([&] { return adoption.isFinished(); }, 60'000));

        ScreenshotStore reopened(testStorePath());
        const std::vector<Screenshot*> records = reopened.mainContext().fetchAll();
        ASSERT_EQ(records.size(), 1u);
        const Screenshot& kept = *records.front();
        // 30 x 20 is the edit of the screenshot that stays; the deleted one was 50 x 30.
        EXPECT_EQ(QSize(QImage(kept.filePath()).size()), QSize(30, 20));
        EXPECT_EQ(QDir(pictureFolder).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(kept.filePath()).fileName()});
        const QString id = kept.id().toString(QUuid::WithoutBraces).toUpper();
        // The kept screenshot's document and original. Its look is solid, so a third file here
        // would belong to the deleted one.
        EXPECT_EQ(QDir(EditSideFiles::folder()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{id + QStringLiteral(".json"), id + QStringLiteral(".png")}));
        EXPECT_EQ(context.fetchAll().size(), 1u);
        return;
    }

    for (int killAt = 1; killAt <= steps; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        const QTemporaryDir home;
        const QString at = QString::number(killAt);
        const ChildRun killed = runCurrentTestInChild({{"QUILLORY_TEST_HOME", home.path()},
                                                       {"QUILLORY_TEST_STEP", "killed deletion"},
                                                       {"QUILLORY_TEST_KILL_AT", at}});
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        const ChildRun next = runCurrentTestInChild(
            {{"QUILLORY_TEST_HOME", home.path()}, {"QUILLORY_TEST_STEP", "next launch"}});
        EXPECT_EQ(next.status, QProcess::NormalExit) << next.output.toStdString();
        EXPECT_EQ(next.code, 0) << next.output.toStdString();
    }
}

namespace {

// The files of one edited screenshot as a save or a revert leaves them at each of its steps, made
// by hand from two saved edits: A (one rectangle) and B (two rectangles and a solid look).
struct HalfDoneEdit
{
    // Belongs to the shared context, not to this struct. Copies refer to the same record, so the
    // pointer is of no use once the library has been emptied.
    Screenshot* screenshot = nullptr;
    QString original;
    QString document;
    // A path belonging to this screenshot at which neither edit writes a file. One of the revert
    // cases puts a leftover there.
    QString background;
    // The picture file's bytes as the original, and as saved with A and with B.
    QByteArray originalPicture;
    QByteArray picture[2];
    // The document's bytes as saved with A and with B.
    QByteArray savedDocument[2];
    // The record after each save, at the same index as the pictures and documents: 0 for A and 1
    // for B.
    Screenshot::Fields fields[2];
    Screenshot::Fields uneditedFields;

    // Saves A and then B and notes the files and the record after each. It ends with B complete on
    // disk and in the store, so a case just has to undo what its interrupted step had not reached.
    static HalfDoneEdit make()
    {
        HalfDoneEdit edit;
        edit.screenshot = LibraryService::add(testImage(64, 48));
        Screenshot& screenshot = *edit.screenshot;
        edit.original = EditSideFiles::originalPath(screenshot.id());
        edit.document = EditSideFiles::documentPath(screenshot.id());
        edit.background = EditSideFiles::backgroundPath(screenshot.id(), "left by a revert");
        edit.originalPicture = contentOf(screenshot.filePath());
        edit.uneditedFields = screenshot.fields();
        const std::vector<AnyAnnotationLayer> layers[2] = {{rectangle()}, {rectangle(), rectangle()}};
        const BeautifyOptions looks[2] = {BeautifyOptions(), solidLook()};
        for (int i = 0; i < 2; ++i) {
            // Both edits are rendered from the capture, B not on top of A, because a repair
            // renders a document from the kept original.
            const QImage base = QImage::fromData(edit.originalPicture);
            LibraryService::saveEdits(screenshot, ImageCompositor::composite(base, layers[i], looks[i]), layers[i],
                                      looks[i]);
            edit.picture[i] = contentOf(screenshot.filePath());
            edit.savedDocument[i] = contentOf(edit.document);
            edit.fields[i] = screenshot.fields();
        }
        return edit;
    }

    // Puts the record back to an earlier moment and saves it, so memory and store agree as they
    // would after an interruption. The flags and the path are left alone, since the saves made
    // here do not change them.
    void setRecord(const Screenshot::Fields& recorded) const
    {
        screenshot->setOriginalBackupPath(recorded.originalBackupPath);
        screenshot->setEditedAt(recorded.editedAt);
        // The setter takes plain bytes, so a missing thumbnail is written as empty.
        screenshot->setThumbnailData(recorded.thumbnailData.value_or(QByteArray()));
        screenshot->setOriginalWidth(recorded.originalWidth);
        screenshot->setOriginalHeight(recorded.originalHeight);
        ScreenshotStore::shared().mainContext().save();
    }
};

// The picture as the document renders it from the original.
QImage renderOfDocument(const QString& original, const QString& document)
{
    const EditDocument edit = EditDocument::decode(contentOf(document));
    return pixelsOf(ImageCompositor::composite(QImage(original), edit.annotationLayers(), edit.beautifyOptions()));
}

// One consistent state: the picture is the render of its document, which knows its digest, and the
// record says so; or there is no document, no kept original and no background picture, and the
// record says the screenshot is its original. The record's size is the picture's.
void expectConsistent(const HalfDoneEdit& edit)
{
    const Screenshot& screenshot = *edit.screenshot;
    const QImage picture(screenshot.filePath());
    EXPECT_EQ(QSize(screenshot.originalWidth(), screenshot.originalHeight()), picture.size());
    // The document decides which of the two states applies: with it the screenshot is an edit,
    // without it an original.
    if (QFile::exists(edit.document)) {
        ASSERT_TRUE(QFile::exists(edit.original));
        EXPECT_EQ(pixelsOf(picture), renderOfDocument(edit.original, edit.document));
        // The digest is worked out here from the file's bytes as lower-case SHA-256 hex,
        // independently of the helper that the other tests use.
        EXPECT_EQ(EditDocument::decode(contentOf(edit.document)).pictureDigest,
                  QString::fromLatin1(QCryptographicHash::hash(contentOf(screenshot.filePath()),
                                                               QCryptographicHash::Sha256)
                                          .toHex()));
        EXPECT_EQ(screenshot.originalBackupPath(), edit.original);
        ASSERT_TRUE(screenshot.editedAt());
        // A record dated before its document was written still describes the edit before it, so a
        // repair has to bring the date forward.
        EXPECT_GE(*screenshot.editedAt(), QFileInfo(edit.document).lastModified());
    } else {
        EXPECT_FALSE(QFile::exists(edit.original));
        EXPECT_EQ(EditSideFiles::backgroundPaths(screenshot.id()), QStringList());
        EXPECT_EQ(screenshot.originalBackupPath(), std::nullopt);
        EXPECT_EQ(screenshot.editedAt(), std::nullopt);
    }
}

// Sets the first file's modification time 60 seconds before the second's. Files written right
// after each other can carry equal times, and the gap makes the order certain. Opening for reading
// and writing keeps the content.
void touchOlder(const QString& path, const QString& than)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QFileInfo(than).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
}

// Each intermediate state of a first save, a later save and a revert, written by hand.
struct HalfDoneCase
{
    const char* name;
    // Turns the finished edit B into the state that the interrupted step would have left.
    std::function<void(const HalfDoneEdit&)> make;
    // What the screenshot shows once repaired: the edit of A (0), of B (1), or its original (-1).
    int shows;
};

// The cases follow the order of the steps: a save keeps the original, then names the document, the
// picture and last the record. A revert removes the document first. So the document's presence
// tells which way to finish. The list is built once and keeps its order, which lets tests pair its
// entries with their edits by index.
const std::vector<HalfDoneCase>& halfDoneCases()
{
    static const std::vector<HalfDoneCase> cases{
        {"first save: only the original kept",
         [](const HalfDoneEdit& e) {
             // The original is kept but no document tells of an edit, so there is nothing to
             // render: the original is dropped again and the screenshot counts as unedited.
             QFile::remove(e.document);
             writeFile(e.screenshot->filePath(), e.originalPicture);
             e.setRecord(e.uneditedFields);
         },
         -1},
        {"first save: document named, picture still the original",
         [](const HalfDoneEdit& e) {
             // The document is complete, so the edit can be finished: the picture is rendered from
             // the original, and the record, still the unedited one, learns of it.
             writeFile(e.document, e.savedDocument[0]);
             writeFile(e.screenshot->filePath(), e.originalPicture);
             e.setRecord(e.uneditedFields);
         },
         0},
        {"first save: picture named, record not saved",
         [](const HalfDoneEdit& e) {
             // The files already agree, so just the record has to catch up with them.
             writeFile(e.document, e.savedDocument[0]);
             writeFile(e.screenshot->filePath(), e.picture[0]);
             e.setRecord(e.uneditedFields);
         },
         0},
        {"later save: document named, picture of the earlier edit",
         [](const HalfDoneEdit& e) { writeFile(e.screenshot->filePath(), e.picture[0]); }, 1},
        {"later save: picture named, record of the earlier edit",
         [](const HalfDoneEdit& e) {
             // Saved well before the document was written.
             Screenshot::Fields earlier = e.fields[0];
             // A and B are saved moments apart, so A's date is moved back a minute to make it
             // clearly older than B's document.
             earlier.editedAt = earlier.editedAt->addSecs(-60);
             e.setRecord(earlier);
         },
         1},
        {"document from before digests, picture older than it",
         [](const HalfDoneEdit& e) {
             EditDocument legacy = EditDocument::decode(e.savedDocument[1]);
             legacy.pictureDigest.reset();
             writeFile(e.document, legacy.encoded());
             writeFile(e.screenshot->filePath(), e.picture[0]);
             // Without a digest, the age is what tells that the picture does not belong to the
             // document: a picture older than its document was left by the save before it.
             touchOlder(e.screenshot->filePath(), e.document);
         },
         1},
        {"revert: document removed, picture still the edit",
         [](const HalfDoneEdit& e) { QFile::remove(e.document); }, -1},
        {"revert: original back over the picture",
         [](const HalfDoneEdit& e) {
             // The document is gone and the picture is already the original, so what remains is to
             // remove the kept original and update the record.
             QFile::remove(e.document);
             writeFile(e.screenshot->filePath(), e.originalPicture);
         },
         -1},
        {"revert: side files removed, record not saved",
         [](const HalfDoneEdit& e) {
             // Leaves a background picture behind with no document to name it. The repair must
             // remove this file too, and the record still describes B.
             writeFile(e.background, e.originalPicture);
             QFile::remove(e.document);
             QFile::remove(e.original);
             writeFile(e.screenshot->filePath(), e.originalPicture);
         },
         -1},
        {"revert of an earlier version: original removed before the document",
         [](const HalfDoneEdit& e) {
             // The document is still there but its original is gone, so the edit cannot be
             // rendered again. The picture already is the original, and the document has to go.
             QFile::remove(e.original);
             writeFile(e.screenshot->filePath(), e.originalPicture);
         },
         -1},
    };
    return cases;
}

void expectShows(const HalfDoneEdit& edit, int shows)
{
    const QImage picture(edit.screenshot->filePath());
    if (shows < 0) {
        // An original must come back byte for byte. An edit is compared by pixels instead, since a
        // repair may have rendered and encoded it again.
        EXPECT_EQ(contentOf(edit.screenshot->filePath()), edit.originalPicture);
        return;
    }
    EXPECT_EQ(pixelsOf(picture), pixelsOf(QImage::fromData(edit.picture[shows])));
    // A has one rectangle and B has two, so the number of layers is the index plus one.
    EXPECT_EQ(EditDocument::decode(contentOf(edit.document)).annotationLayers().size(), std::size_t(shows + 1));
}

} // namespace

TEST_F(LibraryServiceTest, AnEditOrRevertLeftHalfDoneIsFinishedWhenTheScreenshotIsOpened)
{
    for (const HalfDoneCase& c : halfDoneCases()) {
        SCOPED_TRACE(c.name);
        const HalfDoneEdit edit = HalfDoneEdit::make();
        c.make(edit);

        // A picture in memory from before the repair never stands for its outcome.
        const QImage stale = testImage(9, 9);
        const LibraryService::EditState opened = LibraryService::openForEditing(*edit.screenshot, stale);
        ASSERT_TRUE(opened.repaired);
        // The image passed in is 9 x 9, a size no case uses, so getting it back would show that it
        // was taken for the repaired original.
        EXPECT_NE(opened.original.size(), stale.size());
        // Opening hands over the outcome of the repair, and this call brings it into the record.
        // The consistency checks include the record, so they come after it.
        LibraryService::applyRepair(*edit.screenshot, *opened.repaired);

        expectConsistent(edit);
        expectShows(edit, c.shows);
        // The same count as in the document, and for a screenshot that went back to its original
        // (-1) it gives 0 layers.
        EXPECT_EQ(opened.layers.size(), std::size_t(c.shows + 1));
        EXPECT_EQ(storedFields(*edit.screenshot), edit.screenshot->fields());
        EXPECT_FALSE(LibraryService::openForEditing(*edit.screenshot).repaired) << "repaired twice";
        // Every later revert works.
        LibraryService::revert(*edit.screenshot);
        EXPECT_EQ(contentOf(edit.screenshot->filePath()), edit.originalPicture);
        // The next case starts with an empty library. The record of this one is gone from here on,
        // so nothing below may use it.
        emptyTestLibrary();
    }
}

TEST_F(LibraryServiceTest, TheLaunchFinishesEveryHalfDoneEditAwayFromTheGuiThread)
{
    // All the cases lie in one library at once, so a repair that mixed up the files of two
    // screenshots would show.
    std::vector<HalfDoneEdit> edits;
    for (const HalfDoneCase& c : halfDoneCases()) {
        edits.push_back(HalfDoneEdit::make());
        c.make(edits.back());
    }
    // A complete edit among the broken ones. Its record must not change, and the date of its
    // picture shows that the file was not written again.
    const HalfDoneEdit untouched = HalfDoneEdit::make();
    const QDateTime pictureDate = QFileInfo(untouched.screenshot->filePath()).lastModified();

    const QFuture<void> repairs = LibraryService::repairEdits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return repairs.isFinished(); }, 60'000));
    QCoreApplication::processEvents();

    // The edits were added in the order of the cases, so one index serves both lists.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(halfDoneCases()[i].name);
        expectConsistent(edits[i]);
        expectShows(edits[i], halfDoneCases()[i].shows);
        EXPECT_EQ(storedFields(*edits[i].screenshot), edits[i].screenshot->fields());
    }
    // B was saved last, so its fields are what an untouched record holds.
    EXPECT_EQ(untouched.screenshot->fields(), untouched.fields[1]);
    EXPECT_EQ(QFileInfo(untouched.screenshot->filePath()).lastModified(), pictureDate);
}

// Every half-done edit and revert, among screenshots with nothing to repair, in a library that the
// next launch has not read yet: each record the repairs change is read for them alone, learns what
// its files hold, and the store keeps it.
TEST(LibraryServiceAfterAKill, HalfDoneEditsOfRecordsNotReadYetAreRepairedAtTheNextLaunch)
{
    const QString step = qEnvironmentVariable("QUILLORY_TEST_STEP");
    ScreenshotContext& context = ScreenshotStore::shared().mainContext();
    if (step == QLatin1String("half done")) {
        for (const HalfDoneCase& c : halfDoneCases()) {
            // An unedited screenshot beside each case, to give the launch records with nothing to
            // repair.
            LibraryService::add(testImage(20, 20));
            c.make(HalfDoneEdit::make());
        }
        return;
    }
    if (step == QLatin1String("next launch")) {
        const QFuture<void> repairs = LibraryService::repairEdits();
        ASSERT_TRUE(QTest::qWaitFor([&] { return repairs.isFinished(); }, 60'000));
        QCoreApplication::processEvents();
        // Has to be checked before the next line, since fetching the records loads the library. It
        // shows that the repairs read just the records they needed.
        EXPECT_FALSE(context.isLoaded());

        const std::vector<Screenshot*> records = context.fetchAll();
        // Two records for each case: the unedited one and the half-done one.
        ASSERT_EQ(records.size(), 2 * halfDoneCases().size());
        ScreenshotStore reopened(testStorePath());
        const std::vector<Screenshot*> stored = reopened.mainContext().fetchAll();
        ASSERT_EQ(stored.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The bytes saved in the first process are not known here, so the edit is filled with
            // the paths and the record alone. That is enough for the consistency check but not for
            // the one that compares with A and B.
            HalfDoneEdit edit;
            edit.screenshot = records[i];
            edit.original = EditSideFiles::originalPath(records[i]->id());
            edit.document = EditSideFiles::documentPath(records[i]->id());
            edit.background = EditSideFiles::backgroundPath(records[i]->id(), "left by a revert");
            SCOPED_TRACE(records[i]->filePath().toStdString());
            expectConsistent(edit);
            // Pairs the two lists by position, so both stores have to return the records in the
            // same order.
            EXPECT_EQ(withStoredThumbnail(*stored[i]), withStoredThumbnail(*records[i]));
        }
        return;
    }

    const QTemporaryDir home;
    // The order matters: the second child works on what the first has left in the shared home.
    for (const char* next : {"half done", "next launch"}) {
        const ChildRun run =
            runCurrentTestInChild({{"QUILLORY_TEST_HOME", home.path()}, {"QUILLORY_TEST_STEP", next}});
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.code, 0) << next << run.output.toStdString();
    }
}

// What cannot be told apart is left as it is: a document that cannot be read, a picture that is
// missing, and a document from before digests whose picture was written after it.
TEST_F(LibraryServiceTest, EditFilesThatCannotBeCheckedAreLeftAlone)
{
    const HalfDoneEdit unreadable = HalfDoneEdit::make();
    writeFile(unreadable.document, "{not json");
    // The picture is no longer the one B saved, but with the document unreadable nothing tells
    // what it should be, so it must not be overwritten.
    writeFile(unreadable.screenshot->filePath(), unreadable.originalPicture);
    const HalfDoneEdit missing = HalfDoneEdit::make();
    QFile::remove(missing.screenshot->filePath());
    const HalfDoneEdit legacy = HalfDoneEdit::make();
    EditDocument withoutDigest = EditDocument::decode(legacy.savedDocument[1]);
    withoutDigest.pictureDigest.reset();
    writeFile(legacy.document, withoutDigest.encoded());
    // This is B's picture and it fits the document. Without a digest, the order of the file dates
    // is the one hint, and a picture newer than its document gives no reason for a repair.
    writeFile(legacy.screenshot->filePath(), legacy.picture[1]);
    // As that version wrote them: the document before the picture and the record.
    touchOlder(legacy.document, legacy.screenshot->filePath());

    for (const HalfDoneEdit* edit : {&unreadable, &missing, &legacy}) {
        SCOPED_TRACE(edit == &legacy ? "legacy" : edit == &missing ? "missing" : "unreadable");
        const QStringList sideFiles = QDir(EditSideFiles::folder()).entryList(QDir::Files);
        // For the missing picture this is empty before and after, so the comparison below shows
        // that the file was not rendered anew.
        const QByteArray picture = contentOf(edit->screenshot->filePath());
        const QByteArray document = contentOf(edit->document);
        EXPECT_FALSE(LibraryService::openForEditing(*edit->screenshot).repaired);
        EXPECT_EQ(contentOf(edit->screenshot->filePath()), picture);
        EXPECT_EQ(contentOf(edit->document), document);
        EXPECT_EQ(QDir(EditSideFiles::folder()).entryList(QDir::Files), sideFiles);
    }
    // A document without a digest still opens for editing, with B's two rectangles.
    const std::optional<LibraryService::EditState> reopened = LibraryService::loadEditState(*legacy.screenshot);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->layers.size(), 2u);
}

// Lines of text over a gradient, which the small encoding makes smaller than the fast one.
QImage windowImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 240));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, QColor(20, 60, 200));
    gradient.setColorAt(1, QColor(240, 160, 40));
    painter.fillRect(QRect(0, 0, width, 40), gradient);
    // Rows of text 18 apart from y = 60 down to the bottom edge: a height of 240 gets 10 rows, the
    // last at 222, and a height of 250 gets 11.
    for (int line = 0; 60 + 18 * line < height; ++line)
        painter.drawText(10, 60 + 18 * line,
                         QStringLiteral("Line %1 of the window's text, with words").arg(line));
    return image;
}

// Making an edited screenshot's files small changes no picture and leaves nothing to repair: the
// edit reopens as it was saved, and a later save and a revert work as before.
TEST_F(LibraryServiceTest, CompactedEditFilesKeepTheirPicturesAndNeedNoRepair)
{
    using PictureCompaction::Kind;
    // The capture and the edit differ in size and in their rows of text, so one cannot pass for
    // the other after the files have been replaced.
    const QImage captured = windowImage(320, 240);
    Screenshot* screenshot = LibraryService::add(captured);
    const QUuid id = screenshot->id();
    const QImage edited = windowImage(360, 250);
    const LibraryService::WrittenEdit written =
        LibraryService::saveEdits(*screenshot, edited, {rectangle()}, solidLook());
    const QString picture = screenshot->filePath();
    const QString original = screenshot->originalBackupPath().value();
    const QByteArray fastPicture = contentOf(picture);
    const QByteArray fastOriginal = contentOf(original);

    // Requires that the files were really replaced; a compaction that skipped them would leave the
    // remaining checks with nothing to show.
    EXPECT_EQ(PictureCompaction::compact(PictureCompaction::target(id, picture)),
              PictureCompaction::Result::Replaced);
    EXPECT_EQ(PictureCompaction::compact(PictureCompaction::target(id, original, Kind::SideFile)),
              PictureCompaction::Result::Replaced);

    EXPECT_LT(contentOf(picture).size(), fastPicture.size());
    EXPECT_LT(contentOf(original).size(), fastOriginal.size());
    EXPECT_EQ(pixelsOf(QImage(picture)), pixelsOf(edited));
    const LibraryService::EditState reopened = LibraryService::openForEditing(*screenshot);
    // The document was saved with the digest of the larger file. The compacted picture has other
    // bytes, yet it must still count as the picture of that document.
    EXPECT_FALSE(reopened.repaired);
    EXPECT_EQ(pixelsOf(reopened.original), pixelsOf(captured));
    EXPECT_EQ(reopened.layers.size(), 1u);

    const QImage editedAgain = testImage(200, 100);
    // The knowledge passed in dates from before the compaction and must still serve for a save
    // after it.
    LibraryService::saveEdits(*screenshot, editedAgain, {rectangle(), rectangle()}, solidLook(),
                              written.files);
    EXPECT_EQ(pixelsOf(QImage(picture)), pixelsOf(editedAgain));
    EXPECT_FALSE(LibraryService::openForEditing(*screenshot).repaired);
    // Read after the compaction, as these smaller bytes are the kept original from now on and the
    // revert has to put back exactly them.
    const QByteArray smallOriginal = contentOf(original);
    LibraryService::revert(*screenshot);
    EXPECT_EQ(contentOf(picture), smallOriginal);
    EXPECT_FALSE(LibraryService::openForEditing(*screenshot).repaired);
}
