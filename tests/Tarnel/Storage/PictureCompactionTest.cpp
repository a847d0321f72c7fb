/*
 * Checks that a picture in the fast PNG encoding is swapped for a smaller file of the same pixels,
 * and that the swap gives way when the picture changes first. The direct tests write a picture,
 * take a Target for it, call PictureCompaction::compact with the same gate, then compare the
 * Result and the bytes on disk. A Target stands for the file as it was when taken, so it has to be
 * taken before the change under test. Changes in the middle of a compaction come from a replaced
 * write in the shared FileOperations::systemCalls(), which has to be put back afterwards. The
 * PictureCompactor tests work through a queue file and the compacted signal, and so need a running
 * event loop.
 */
#include "Tarnel/Storage/PictureCompaction.h"

#include "InjectedFaults.h"
#include "QuilloryCore/Document/EditDocument.h"
#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/PictureCompactor.h"
#include "Tarnel/Storage/PictureDigest.h"
#include "Tarnel/Storage/PngEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

using Result = PictureCompaction::Result;

// Interface colours, text and a gradient: the small encoding beats the fast one clearly.
QImage screenshot(bool withAlpha = false)
{
    // The flag decides the format, not how opaque the result is. The gradient is blended over an
    // opaque fill, so pixels keep alpha 255 even in ARGB32; at the left edge red becomes about 20
    // × 120/255 + 236 × 135/255 = 134. The two variants therefore differ in their colours as well
    // as in their format.
    QImage image(700, 300, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor(236, 236, 240));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 700, 0);
    gradient.setColorAt(0, QColor(20, 60, 200, withAlpha ? 120 : 255));
    gradient.setColorAt(1, QColor(240, 160, 40));
    painter.fillRect(QRect(0, 0, 700, 60), gradient);
    // The y given to drawText is the baseline: the twelve lines run from 90 to 90 + 18 × 11 = 288,
    // inside the height of 300.
    for (int line = 0; line < 12; ++line)
        painter.drawText(20, 90 + 18 * line, QStringLiteral("Line %1 of the window's text, with words").arg(line));
    return image;
}

// A valid PNG from Qt's own writer, for the cases where a readable picture must still not count as
// the fast encoding.
QByteArray qtPng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A file that is missing or can't be opened gives empty bytes, the same as an empty file. Tests
// that allow a deletion therefore check for existence as well.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rewrites the file in place, past the gate, and closes it on return, so its bytes can be read
// straight away. ASSERT_TRUE needs a void function, and its failure leaves only this helper: the
// calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test gets a fresh folder and gate. The same m_gate has to go to target() and compact(), or
// a save made through it would not be seen by the compaction. Edit documents go to
// EditSideFiles::folder() instead of m_folder, so TearDown's check does not look there.
class PictureCompactionTest : public ::testing::Test
{
protected:
    // The default name is the same on each call, so a second capture without a name overwrites the
    // first. Tests that keep several pictures at once pass their own names.
    static QString pictureName() { return QStringLiteral("Quillory 2025-03-07 at 09.15.02.png"); }
    // A new picture written with the fast encoding, as a capture writes it.
    PictureCompaction::Target capture(const QImage& image = screenshot(), const QString& name = pictureName())
    {
        return written(*PngEncoder::encode(image, PngEncoder::Effort::Fast), name);
    }
    // The bytes are written before the target is taken, so the target matches the file. The new id
    // on each call keeps one picture's saves in the gate apart from another's.
    PictureCompaction::Target written(const QByteArray& bytes, const QString& name = pictureName())
    {
        const QString path = m_folder.filePath(name);
        writeFile(path, bytes);
        return PictureCompaction::target(QUuid::createUuid(), path, PictureCompaction::Kind::Picture, m_gate);
    }
    // The edit document of the target's screenshot, naming `picture` by its digest, written an hour
    // ago as a save wrote it.
    static QByteArray editDocument(const QUuid& id, const std::optional<QByteArray>& picture)
    {
        // A layer kept as raw JSON gives the document content besides the digest, so that a
        // rewrite which disturbs anything else shows up in a comparison of bytes.
        EditDocument document(std::vector<AnyAnnotationLayer>{}, BeautifyOptions());
        document.unknownLayers = {R"({"kind":"sticker","size":3})"};
        // With no picture given, the document carries no digest at all, which is a case of its own
        // and not the same as a wrong digest.
        if (picture)
            document.pictureDigest = PictureDigest::of(*picture);
        const QByteArray bytes = document.encoded();
        QDir().mkpath(EditSideFiles::folder());
        writeFile(EditSideFiles::documentPath(id), bytes);
        QFile file(EditSideFiles::documentPath(id));
        // ReadWrite opens without truncating, so the bytes just written stay. The time is set
        // after writeFile has closed the file, as a later write would move it to now.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(anHourAgo(), QFileDevice::FileModificationTime);
        return bytes;
    }
    static QDateTime anHourAgo()
    {
        // Static, so that the time set on the document and the time a test later expects are the
        // same instant, however long the test took.
        static const QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-3600);
        return time;
    }
    // Whatever the case, no temporary file is left beside the picture.
    void TearDown() override
    {
        // Hidden is needed to list names that begin with a dot. The folder still exists here, as
        // members are destroyed only after TearDown.
        for (const QString& name : QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(FileOperations::isTemporaryName(name)) << name.toStdString();
    }

    QTemporaryDir m_folder;
    EditSaveGate m_gate;
};

// QImage's comparison also compares formats, so both sides are brought to ARGB32 first. That hides
// a lost alpha channel, which has to be checked separately.
QImage picture(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST_F(PictureCompactionTest, UntouchedPictureIsReplacedBySmallerFileOfTheSamePixels)
{
    for (const bool withAlpha : {false, true}) {
        const QImage image = screenshot(withAlpha);
        const PictureCompaction::Target target = capture(image);
        const qint64 fastSize = QFileInfo(target.path).size();

        EXPECT_EQ(PictureCompaction::compact(target, m_gate), Result::Replaced);

        EXPECT_LT(QFileInfo(target.path).size(), fastSize);
        EXPECT_EQ(picture(target.path), image.convertToFormat(QImage::Format_ARGB32));
        // Reads the file's own format, because the comparison above converts both images to ARGB32
        // and would pass even if the channel had been dropped or added.
        EXPECT_EQ(QImage(target.path).hasAlphaChannel(), withAlpha);
        // The file it wrote is a new version: the old target no longer names it, and a second pass
        // leaves it, as it is no longer the fast encoding's.
        const QByteArray small = fileBytes(target.path);
        // The file is now both a different version and no longer in the fast encoding. The
        // expected Changed shows that the stale target is what gets reported; only a fresh target
        // reaches NotFastEncoded.
        EXPECT_EQ(PictureCompaction::compact(target, m_gate), Result::Changed);
        const PictureCompaction::Target again =
            PictureCompaction::target(target.id, target.path, PictureCompaction::Kind::Picture, m_gate);
        EXPECT_EQ(PictureCompaction::compact(again, m_gate), Result::NotFastEncoded);
        EXPECT_EQ(fileBytes(target.path), small);
    }
}

// Whatever happened to the screenshot before the compaction began, the file stays as it is now.
TEST_F(PictureCompactionTest, PictureChangedBeforeCompactionStays)
{
    // `change` runs after the target is taken and before compact, and `name` labels the failures
    // of that row.
    struct Case
    {
        const char* name;
        std::function<void(EditSaveGate&, const PictureCompaction::Target&)> change;
        Result result;
    };
    // Also in the fast encoding, but with other bytes than the captured picture, so a refusal has
    // to come from noticing the change and not from the encoding.
    const QByteArray edited = *PngEncoder::encode(screenshot(true), PngEncoder::Effort::Fast);
    const Case cases[] = {
        {"edit save", [&](EditSaveGate& gate, const PictureCompaction::Target& target) {
             // The ticket is taken and used at once, so it is current and the write goes through,
             // as for a save that nothing overtook.
             gate.writeIfCurrent(gate.ticket(target.id), [&](auto&, quint64) { writeFile(target.path, edited); });
         }, Result::Changed},
        {"revert to the same file", [](EditSaveGate& gate, const PictureCompaction::Target& target) {
             // The callback is empty and the file keeps its very bytes, so only the gate can tell
             // that something happened.
             gate.invalidate(target.id, [] {});
         }, Result::Changed},
        {"deletion", [](EditSaveGate& gate, const PictureCompaction::Target& target) {
             gate.retire(target.id, [&] { QFile::remove(target.path); });
         }, Result::Changed},
        {"another program's rewrite", [&](EditSaveGate&, const PictureCompaction::Target& target) {
             // The opposite case: the gate hears nothing, and only the file itself shows the
             // change.
             writeFile(target.path, edited);
         }, Result::Changed},
        {"a link in its place", [&](EditSaveGate&, const PictureCompaction::Target& target) {
             // The picture moves aside and a link to it takes its name, so reading the path still
             // gives the same bytes. Replacing it would put a plain file where the link was.
             const QString elsewhere = target.path + QStringLiteral(".elsewhere");
             QFile::rename(target.path, elsewhere);
             QFile::link(elsewhere, target.path);
         }, Result::Changed},
    };
    for (const Case& c : cases) {
        const PictureCompaction::Target target = capture();
        c.change(m_gate, target);
        // Read after the change, because what must survive is the state the change left, which for
        // the deletion is empty bytes.
        const QByteArray before = fileBytes(target.path);

        const Result result = PictureCompaction::compact(target, m_gate);

        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(fileBytes(target.path), before) << c.name;
        // Empty bytes alone can't tell a missing file from an empty one; this makes sure that a
        // deleted picture was not brought back.
        EXPECT_EQ(QFileInfo(target.path).exists(), !before.isEmpty()) << c.name;
        // Only the link case leaves this file; in the others the removal finds nothing and does no
        // harm. Both names are cleared for the next case.
        QFile::remove(target.path + QStringLiteral(".elsewhere"));
        QFile::remove(target.path);
    }
}

// The change comes while the smaller file is being written, after the picture was read: the
// compaction must see it when it is about to replace the file.
TEST_F(PictureCompactionTest, PictureChangedDuringCompactionStays)
{
    const QByteArray edited = *PngEncoder::encode(screenshot(true), PngEncoder::Effort::Fast);
    // Failures print the index into this list: 0 is an edit save, 1 an invalidation that leaves
    // the bytes alone, 2 a deletion and 3 a rewrite that goes past the gate.
    const std::function<void(EditSaveGate&, const QString&, const QUuid&)> changes[] = {
        [&](EditSaveGate& gate, const QString& path, const QUuid& id) {
            gate.writeIfCurrent(gate.ticket(id), [&](auto&, quint64) { writeFile(path, edited); });
        },
        [](EditSaveGate& gate, const QString&, const QUuid& id) { gate.invalidate(id, [] {}); },
        [](EditSaveGate& gate, const QString& path, const QUuid& id) {
            gate.retire(id, [&] { QFile::remove(path); });
        },
        [&](EditSaveGate&, const QString& path, const QUuid&) { writeFile(path, edited); },
    };
    int number = 0;
    for (const auto& change : changes) {
        const PictureCompaction::Target target = capture();
        // A copy of the real calls. The replacement holds references to locals of this loop turn,
        // so it has to be gone before the turn ends.
        const FileOperations::SystemCalls real = FileOperations::systemCalls();
        std::optional<QByteArray> afterChange;
        FileOperations::systemCalls().write = [&](int descriptor, const void* data, size_t size) {
            // The change is made on the first write only, however many writes the compaction
            // needs. The helpers write through QFile and not through these calls, so the change
            // does not come back into this function.
            if (!afterChange) {
                change(m_gate, target.path, target.id);
                afterChange = fileBytes(target.path);
            }
            // The data is still written, so the compaction goes on to the point where it would
            // replace the picture instead of stopping at a failed write.
            return ::write(descriptor, data, size);
        };

        const Result result = PictureCompaction::compact(target, m_gate);
        FileOperations::systemCalls() = real;

        // Proves that the compaction got as far as writing. Without that the change never
        // happened, and the optional read below would be empty.
        ASSERT_TRUE(afterChange) << number;
        EXPECT_EQ(result, Result::Changed) << number;
        EXPECT_EQ(fileBytes(target.path), *afterChange) << number;
        QFile::remove(target.path);
        ++number;
    }
}

TEST_F(PictureCompactionTest, FileThatIsNoFastPictureStays)
{
    const QByteArray fast = *PngEncoder::encode(screenshot(), PngEncoder::Effort::Fast);
    // Chunks as the fast encoding writes them, with data that does not decompress.
    QByteArray corrupt = fast;
    // Swaps 64 bytes for 64 others just past the mark, so the file keeps its length and still
    // passes as the fast encoding. It must then fail at decoding, giving Unreadable and not
    // NotFastEncoded.
    corrupt.replace(PngEncoder::fastEncodingMarkSize, 64, QByteArray(64, 'x'));
    const struct
    {
        const char* name;
        QByteArray bytes;
        Result result;
    } cases[] = {
        {"not a PNG", "not a PNG", Result::NotFastEncoded},
        {"Qt's PNG", qtPng(screenshot()), Result::NotFastEncoded},
        {"fast start, corrupt data", corrupt, Result::Unreadable},
    };
    for (const auto& c : cases) {
        const PictureCompaction::Target target = written(c.bytes);

        EXPECT_EQ(PictureCompaction::compact(target, m_gate), c.result) << c.name;
        EXPECT_EQ(fileBytes(target.path), c.bytes) << c.name;
    }
}

TEST_F(PictureCompactionTest, FailedWriteLeavesThePicture)
{
    const PictureCompaction::Target target = capture();
    const QByteArray fast = fileBytes(target.path);
    const FileOperations::SystemCalls real = FileOperations::systemCalls();
    // Fails each write from the first one on, with errno set as a full disk sets it, so no byte of
    // the smaller file is written. TearDown then also checks that no temporary file stayed behind
    // after the failure.
    FileOperations::systemCalls().write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };

    const Result result = PictureCompaction::compact(target, m_gate);
    FileOperations::systemCalls() = real;

    EXPECT_EQ(result, Result::Failed);
    EXPECT_EQ(fileBytes(target.path), fast);
}

TEST_F(PictureCompactionTest, CompactorWorksOnlyWhenTurnedOnAndReportsEachPicture)
{
    const PictureCompaction::Target target = capture();
    const QByteArray fast = fileBytes(target.path);
    // The test never makes the data folder, so the compactor has to create it when it first lists
    // a file.
    const QString queue = m_folder.filePath(QStringLiteral("data/CompactionQueue.txt"));
    PictureCompactor compactor(std::chrono::milliseconds(0), queue);
    QSignalSpy compacted(&compactor, &PictureCompactor::compacted);

    compactor.schedule(target.id, target.path);
    // The delay is zero, so a compactor that ignored being turned off would have time to report
    // within these 300 ms. wait returns false when no signal came.
    EXPECT_FALSE(compacted.wait(300));
    EXPECT_EQ(fileBytes(target.path), fast);
    EXPECT_FALSE(QFile::exists(queue));

    compactor.setEnabled(true);
    // Scheduled again, because the call made while the compactor was off left nothing in the queue
    // file.
    compactor.schedule(target.id, target.path);
    ASSERT_TRUE(compacted.wait(20000));
    EXPECT_EQ(compacted.front().at(0).toString(), target.path);
    EXPECT_EQ(compacted.front().at(1).value<PictureCompaction::Result>(), Result::Replaced);
    EXPECT_LT(fileBytes(target.path).size(), fast.size());
    EXPECT_FALSE(QFile::exists(queue));
}

TEST_F(PictureCompactionTest, EditedPictureIsReplacedAndItsDocumentNamesTheNewFile)
{
    const QImage image = screenshot(true);
    const PictureCompaction::Target target = capture(image);
    const QByteArray fast = fileBytes(target.path);
    const QByteArray document = editDocument(target.id, fast);
    const QString documentPath = EditSideFiles::documentPath(target.id);

    EXPECT_EQ(PictureCompaction::compact(target, m_gate), Result::Replaced);

    const QByteArray small = fileBytes(target.path);
    EXPECT_LT(small.size(), fast.size());
    EXPECT_EQ(picture(target.path), image.convertToFormat(QImage::Format_ARGB32));
    // The document is the same but for the digest, which names the new file, and it is no newer
    // than the record's edit time knows.
    EXPECT_EQ(fileBytes(documentPath),
              *EditDocument::withPictureDigest(document, PictureDigest::of(fast), PictureDigest::of(small)));
    // The comparison above takes its expected bytes from withPictureDigest; decoding the file
    // checks the digest without relying on that function.
    EXPECT_EQ(EditDocument::decode(fileBytes(documentPath)).pictureDigest, PictureDigest::of(small));
    EXPECT_EQ(QFileInfo(documentPath).lastModified().toUTC(), anHourAgo());
    // TearDown looks only beside the picture, so the documents' folder is checked here.
    for (const QString& name : QDir(EditSideFiles::folder()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(FileOperations::isTemporaryName(name)) << name.toStdString();
}

// A document that does not name the picture belongs to a save or a repair left half done: the
// picture and the document stay for the repair. A side file's bytes are named by nothing, so a
// document beside it stays as it is.
TEST_F(PictureCompactionTest, DocumentDecidesWhetherAnEditedPictureIsReplaced)
{
    using PictureCompaction::Kind;
    const struct
    {
        const char* name;
        Kind kind;
        bool namesThePicture;
        bool hasDigest;
        Result result;
    } cases[] = {
        {"document of another picture", Kind::Picture, false, true, Result::Changed},
        {"document without a digest", Kind::Picture, false, false, Result::Changed},
        {"kept original beside its document", Kind::SideFile, true, true, Result::Replaced},
    };
    for (const auto& c : cases) {
        PictureCompaction::Target target = capture();
        // written() makes targets of Kind::Picture, so the kind is set afterwards, before compact
        // sees the target.
        target.kind = c.kind;
        const QByteArray fast = fileBytes(target.path);
        // Gives the digest of the picture, the digest of the unrelated bytes "other", or none.
        // When hasDigest is false, namesThePicture has no effect.
        const std::optional<QByteArray> named =
            c.hasDigest ? std::optional(c.namesThePicture ? fast : QByteArray("other")) : std::nullopt;
        const QByteArray document = editDocument(target.id, named);

        EXPECT_EQ(PictureCompaction::compact(target, m_gate), c.result) << c.name;

        // Compares two truths: the bytes are still the fast ones exactly when the result is
        // anything but Replaced.
        EXPECT_EQ(fileBytes(target.path) == fast, c.result != Result::Replaced) << c.name;
        // Holds for the replaced side file too: its document still carries the digest of the old
        // bytes, and that is left alone.
        EXPECT_EQ(fileBytes(EditSideFiles::documentPath(target.id)), document) << c.name;
    }
}

// An edit saved while the smaller file is being written wins: its picture and its document stay.
TEST_F(PictureCompactionTest, EditSavedDuringCompactionOfAnEditedPictureWins)
{
    const PictureCompaction::Target target = capture();
    // The document names the picture as it stands, so the compaction accepts the pair and gets as
    // far as writing, where the edit comes in.
    editDocument(target.id, fileBytes(target.path));
    const QByteArray edited = *PngEncoder::encode(screenshot(true), PngEncoder::Effort::Fast);
    QByteArray editedDocument;
    const FileOperations::SystemCalls real = FileOperations::systemCalls();
    FileOperations::systemCalls().write = [&](int descriptor, const void* data, size_t size) {
        // Empty until the edit is saved, so this saves it once, during the first write. If no
        // write came, it would stay empty and the comparison with the document at the end would
        // fail.
        if (editedDocument.isEmpty()) {
            m_gate.writeIfCurrent(m_gate.ticket(target.id), [&](auto&, quint64) {
                editedDocument = editDocument(target.id, edited);
                writeFile(target.path, edited);
            });
        }
        return ::write(descriptor, data, size);
    };

    const Result result = PictureCompaction::compact(target, m_gate);
    FileOperations::systemCalls() = real;

    EXPECT_EQ(result, Result::Changed);
    EXPECT_EQ(fileBytes(target.path), edited);
    EXPECT_EQ(fileBytes(EditSideFiles::documentPath(target.id)), editedDocument);
}

// Quitting leaves the scheduled files listed; the next run takes them up, tells a file made small
// already (a kill came before the list was removed) by its bytes, and removes the list when done.
TEST_F(PictureCompactionTest, CompactionsLeftAtQuitAreDoneAfterTheNextLaunch)
{
    const QString queue = m_folder.filePath(QStringLiteral("data/CompactionQueue.txt"));
    const QImage image = screenshot();
    const PictureCompaction::Target picture = capture(image, QStringLiteral("first.png"));
    const PictureCompaction::Target original = capture(image, QStringLiteral("first original.png"));
    const PictureCompaction::Target small =
        written(*PngEncoder::encode(image, PngEncoder::Effort::Small), QStringLiteral("small.png"));
    const QByteArray fast = fileBytes(picture.path);
    {
        // With a delay of an hour nothing starts before the closing brace destroys the compactor,
        // so the whole list is left for the next one.
        PictureCompactor quitting(std::chrono::hours(1), queue);
        quitting.setEnabled(true);
        quitting.schedule(picture.id, picture.path);
        quitting.schedule(original.id, original.path, PictureCompaction::Kind::SideFile);
        quitting.schedule(small.id, small.path);
        quitting.schedule(picture.id, picture.path);
    }
    EXPECT_EQ(fileBytes(picture.path), fast);
    // Four calls give three lines: the second schedule of the same waiting picture adds none.
    EXPECT_EQ(fileBytes(queue).count('\n'), 3);

    PictureCompactor relaunched(std::chrono::milliseconds(0), queue);
    relaunched.setEnabled(true);
    // Connected before resume(), so that no report can be missed.
    QSignalSpy compacted(&relaunched, &PictureCompactor::compacted);
    relaunched.resume();

    ASSERT_TRUE(QTest::qWaitFor([&] { return compacted.size() == 3; }, 60000));
    // Keyed by path, so the test does not depend on the order of the reports. Three signals that
    // fill three keys also mean that no file was reported twice.
    std::map<QString, Result> results;
    for (const QList<QVariant>& signal : compacted)
        results[signal.at(0).toString()] = signal.at(1).value<Result>();
    EXPECT_EQ(results, (std::map<QString, Result>{{picture.path, Result::Replaced},
                                                   {original.path, Result::Replaced},
                                                   {small.path, Result::NotFastEncoded}}));
    EXPECT_EQ(QImage(picture.path).convertToFormat(QImage::Format_ARGB32),
              image.convertToFormat(QImage::Format_ARGB32));
    EXPECT_LT(fileBytes(picture.path).size(), fast.size());
    EXPECT_FALSE(QFile::exists(queue));
}

TEST(PngEncoderMark, TellsTheFastEncodingApart)
{
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    const QByteArray fast = *PngEncoder::encode(image, PngEncoder::Effort::Fast);
    // Encoded without naming an effort; the row "fast RGB" below expects true, so it also holds
    // the default to the fast encoding.
    const QByteArray opaqueFast = *PngEncoder::encode(image.convertToFormat(QImage::Format_RGB32));
    // A text chunk after the header: another writer's file, whose text the rewrite would drop.
    QByteArray withText = fast;
    // A chunk is its data length, its type, its data and a four-byte CRC field. The length 3
    // counts only "a=b", and the whole chunk takes 4 + 4 + 3 + 4 = 15 bytes.
    const QByteArray text = QByteArray::fromHex("00000003") + "tEXta=b" + QByteArray::fromHex("00000000");
    // The PNG signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, so offset 33 is the
    // first place after the header.
    withText.insert(33, text);
    // The rows "its first bytes" and "fewer bytes" fix the boundary: a prefix of exactly
    // fastEncodingMarkSize bytes is enough to decide, and one byte less is refused. A caller needs
    // to read no more of the file than that.
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool fast;
    } cases[] = {
        {"fast RGBA", fast, true},
        {"fast RGB", opaqueFast, true},
        {"its first bytes", fast.first(PngEncoder::fastEncodingMarkSize), true},
        {"fewer bytes", fast.first(PngEncoder::fastEncodingMarkSize - 1), false},
        {"small", *PngEncoder::encode(image, PngEncoder::Effort::Small), false},
        {"Qt's", qtPng(image), false},
        {"16 bits per sample", qtPng(image.convertToFormat(QImage::Format_RGBA64)), false},
        {"an ancillary chunk", withText, false},
        {"not a PNG", QByteArray(100, 'x'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PngEncoder::isFastEncoded(c.bytes), c.fast) << c.name;
}

namespace {

// Takes the second argument of each signal, in the order they came, and drops the path.
std::vector<Result> resultsOf(const QSignalSpy& compacted)
{
    std::vector<Result> results;
    for (const QList<QVariant>& signal : compacted)
        results.push_back(signal.at(1).value<Result>());
    return results;
}

} // namespace

// A full disk fails the first try; the file stays listed, and is made small once space returns:
// later in the same run, or at the next launch when the run ended first.
TEST_F(PictureCompactionTest, ACompactionThatFailedIsTriedAgainAfterSpaceReturns)
{
    // Both turns use the same picture path and queue file, so the first has to end with the list
    // gone; otherwise the second would count its lines as well.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "at the next launch" : "in the same run");
        const QString queue = m_folder.filePath(QStringLiteral("data/CompactionQueue.txt"));
        const PictureCompaction::Target target = capture(screenshot().copy(0, 0, 200, 100));
        const QByteArray fast = fileBytes(target.path);
        // The last argument is the wait before another try. An hour keeps the first compactor from
        // retrying before the restart, while 100 ms lets it retry in the same run.
        auto compactor = std::make_unique<PictureCompactor>(std::chrono::milliseconds(0), queue,
                                                            restarted ? std::chrono::hours(1)
                                                                      : std::chrono::milliseconds(100));
        compactor->setEnabled(true);
        auto compacted = std::make_unique<QSignalSpy>(compactor.get(), &PictureCompactor::compacted);
        {
            // The disk is full only inside this block, which lasts until the first try has
            // reported.
            InjectedFaults fullDisk;
            fullDisk.fillDiskAfter(0);
            compactor->schedule(target.id, target.path);
            ASSERT_TRUE(compacted->wait(60000));
        }
        EXPECT_EQ(resultsOf(*compacted), std::vector<Result>{Result::Failed});
        EXPECT_EQ(fileBytes(target.path), fast);
        EXPECT_EQ(fileBytes(queue).count('\n'), 2) << "listed for each try";
        if (restarted) {
            // The spy goes before the compactor it watches. The new compactor is built before the
            // assignment destroys the old one, so it is enabled and resumed only after that line.
            compacted.reset();
            compactor = std::make_unique<PictureCompactor>(std::chrono::milliseconds(0), queue);
            compactor->setEnabled(true);
            compacted = std::make_unique<QSignalSpy>(compactor.get(), &PictureCompactor::compacted);
            compactor->resume();
        }

        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // In the same run the spy still holds the first Failed, so only the last result
                // counts. After a restart the spy starts empty, and back() must not be called on
                // an empty vector.
                return !resultsOf(*compacted).empty() && resultsOf(*compacted).back() == Result::Replaced;
            },
            60000));
        EXPECT_LT(fileBytes(target.path).size(), fast.size());
        EXPECT_FALSE(QFile::exists(queue));
    }
}

// A disk that stays full: the file is given up after its tries, counted over restarts.
TEST_F(PictureCompactionTest, ACompactionThatKeepsFailingIsGivenUpAfterItsTries)
{
    const QString queue = m_folder.filePath(QStringLiteral("data/CompactionQueue.txt"));
    const PictureCompaction::Target target = capture(screenshot().copy(0, 0, 200, 100));
    // Stays in force to the end of the test and, being declared first, outlives both compactors,
    // so no try in either run can succeed.
    InjectedFaults fullDisk;
    fullDisk.fillDiskAfter(0);
    int tries = 0;
    {
        // The hour before a retry limits this run to a single try; the rest are left to the next
        // compactor.
        PictureCompactor quitting(std::chrono::milliseconds(0), queue, std::chrono::hours(1));
        quitting.setEnabled(true);
        QSignalSpy compacted(&quitting, &PictureCompactor::compacted);
        quitting.schedule(target.id, target.path);
        ASSERT_TRUE(compacted.wait(60000));
        tries += int(compacted.size());
    }

    PictureCompactor relaunched(std::chrono::milliseconds(0), queue, std::chrono::milliseconds(10));
    relaunched.setEnabled(true);
    QSignalSpy compacted(&relaunched, &PictureCompactor::compacted);
    relaunched.resume();
    // Waits for the list to disappear, which marks the giving up, instead of for a number of
    // signals that would build the expected answer into the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(queue); }, 60000));
    tries += int(compacted.size());

    // The first run made one try, so the second may make only maxTries - 1. Had it started
    // counting afresh, the sum would be maxTries + 1.
    EXPECT_EQ(tries, PictureCompactor::maxTries);
    EXPECT_EQ(resultsOf(compacted), std::vector<Result>(compacted.size(), Result::Failed));
}
