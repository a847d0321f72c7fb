// Kills the library in the middle of its work and looks at what the next launch makes of it.
//
//   library_kills deletions [runs]   Empty Trash (three screenshots) and delete permanently (one)
//   library_kills edits [runs]       background saves, quick-editor saves and reverts, most of
//                                    them changing the look's background picture
//
// Each run prepares a small library in a temporary home of its own (never the user's folders),
// starts a child that works on it, kills the child (SIGKILL) after a random delay within the time
// the work takes, and then starts the next launch in another child: the launch repairs of the
// application, after which the child checks every screenshot against what was prepared and prints
// what it found. The totals are printed at the end; the program fails when any run found a fault.

#include "BenchHome.h"
#include "QuilloryCore/Annotation/RectangleLayer.h"
#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/PictureDigest.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <map>

namespace {

// Five against three trashed leaves screenshots 3 and 4 as ones nobody asks to delete, of which 4
// is edited and 3 is not, so the check can also see damage done to bystanders.
constexpr int pictures = 5;
// Asked to be deleted: the trashed ones for Empty Trash, the first of them alone otherwise.
constexpr int trashed = 3;
// With five screenshots, four rounds make twenty operations. The rounds also take look() through
// all of its cases.
constexpr int editRounds = 4;

// Found through the home directory of the process, so children started with the same BenchHome's
// environment share one manifest across the separate steps.
QString manifestPath()
{
    return QDir::homePath() + QStringLiteral("/manifest.json");
}

// The pixels depend on the arguments alone, and the seed shifts red and blue, so different seeds
// give different pictures. For seed 2 the pixel at (1, 1) is red 81, green 3, blue 3.
QImage sample(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x + seed * 40) % 256, (y * 3) % 256, (x * y + seed) % 256));
    }
    return image;
}

// Each index gives another place and shade, so layers do not cover each other exactly: index 1
// starts at (11, 8) with blue 0.1, index 2 at (18, 11) with blue 0.2.
RectangleLayer rectangle(int i)
{
    return RectangleLayer(RGBA{0.9, 0.2, 0.1 * (i % 10), 1}, 3, QRectF(4 + 7 * i, 5 + 3 * i, 30, 20), i % 2 == 0);
}

BeautifyOptions look(int i)
{
    BeautifyOptions options;
    // 0 keeps the default options, 1 is a solid colour, 2 and 3 are background pictures. Those two
    // are drawn with different seeds, so going from look(2) to look(3) replaces the background
    // picture by another one.
    switch (i % 4) {
    case 0:
        break;
    case 1:
        options.background = BeautifyBackground::solid(RGB(0x204060));
        options.padding = 0.2;
        break;
    default:
        options.background = BeautifyBackground::image(std::make_shared<const QImage>(sample(90, 60, i)));
        options.padding = 0.1;
        break;
    }
    return options;
}

std::vector<AnyAnnotationLayer> layers(int count)
{
    // A longer list begins with the same rectangles as a shorter one: layers(3) is layers(2) and
    // one more.
    std::vector<AnyAnnotationLayer> made;
    for (int i = 0; i < count; ++i)
        made.push_back(rectangle(i));
    return made;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file both come back as empty bytes, so callers
    // that care must ask separately whether the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString digestOf(const QString& path)
{
    // A picture that gives no digest becomes the empty string, which then simply fails to match
    // the digest noted in the manifest.
    return PictureDigest::ofFile(path).value_or(QString());
}

std::vector<Screenshot*> records()
{
    return ScreenshotStore::shared().mainContext().fetchAll();
}

// What the screenshot's files hold: the picture's digest and each side file's.
QJsonObject filesOf(const Screenshot& screenshot)
{
    // The picture has an entry even when its file is gone, while a side file has one only if it
    // exists. Comparing two of these objects therefore notices changed contents as well as side
    // files that were lost or added.
    QJsonObject files{{QStringLiteral("picture"), digestOf(screenshot.filePath())}};
    for (const QString& name : EditSideFiles::fileNames(screenshot.id())) {
        const QString path = EditSideFiles::folder() + QLatin1Char('/') + name;
        if (QFile::exists(path))
            files.insert(name, digestOf(path));
    }
    return files;
}

// Runs the event loop a moment, as waiting for work on other threads does.
void pump()
{
    // Completions delivered to this thread need its event loop to turn. The short sleep keeps the
    // waiting loops from taking a whole processor away from the threads doing the work.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
}

void waitFor(const QFuture<void>& future)
{
    while (!future.isFinished())
        pump();
    // One more turn of the loop, for events that were queued to this thread as the future
    // finished.
    QCoreApplication::processEvents();
}

// The child steps ---------------------------------------------------------------------------------

// Five screenshots, the even ones edited (one with a background picture), the first three trashed;
// the manifest keeps each one's id, original picture and files.
void prepare()
{
    QJsonArray manifest;
    for (int i = 0; i < pictures; ++i) {
        Screenshot* screenshot = LibraryService::add(sample(160 + 10 * i, 100, i));
        // Taken before any edit is saved, because afterwards the file at this path holds the
        // rendered picture. checkEdits() compares both the kept original and a reverted picture
        // with this digest.
        const QString original = digestOf(screenshot->filePath());
        if (i % 2 == 0) {
            // Read back from the library's file, so the render starts from the stored picture and
            // not from the one in memory.
            const QImage base(screenshot->filePath());
            LibraryService::saveEdits(*screenshot, ImageCompositor::composite(base, layers(i + 1), look(i)),
                                      layers(i + 1), look(i));
        }
        if (i < trashed)
            LibraryService::setTrashed(*screenshot, true);
        // Noted last, once editing and trashing are over, so that the files listed are the state
        // an untouched screenshot must still have after the kill. The array order matters too: the
        // deletion steps and their check both pick screenshots by index.
        manifest.append(QJsonObject{{QStringLiteral("id"), screenshot->id().toString()},
                                    {QStringLiteral("path"), screenshot->filePath()},
                                    {QStringLiteral("original"), original},
                                    {QStringLiteral("files"), filesOf(*screenshot)}});
    }
    QFile file(manifestPath());
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(manifest).toJson());
}

void announceStart()
{
    std::printf("go\n");
    // Standard output is a pipe here and so is buffered in full. Without the flush the parent
    // would see the line only when the child ends, and could neither time the work nor kill it
    // midway.
    std::fflush(stdout);
}

QJsonArray manifest()
{
    // A manifest that cannot be read gives an empty array. The checks then know none of the ids
    // and count every record as adopted back, which makes the run fail instead of passing
    // unnoticed.
    return QJsonDocument::fromJson(contentOf(manifestPath())).array();
}

// The first `count` screenshots prepared, all in the Trash, deleted one after another.
void deleteTrashed(int count)
{
    // Everything is looked up before the start is announced, so the time in which the kill falls
    // covers the deletions alone. An id with no record makes at() throw, the child ends before
    // "go", and the parent reports that the work did not start.
    std::map<QUuid, Screenshot*> byId;
    for (Screenshot* screenshot : records())
        byId[screenshot->id()] = screenshot;
    std::vector<Screenshot*> asked;
    const QJsonArray prepared = manifest();
    for (int i = 0; i < count; ++i)
        asked.push_back(byId.at(QUuid(prepared[i].toObject()[QStringLiteral("id")].toString())));
    announceStart();
    for (Screenshot* screenshot : asked)
        LibraryService::deletePermanently(*screenshot);
}

// Rounds of background saves, quick-editor saves and reverts over every screenshot, as editors
// make them; a background save is waited for before the next operation.
void edit()
{
    std::vector<Screenshot*> all = records();
    // A fixed order by path, so that which screenshot gets which operation does not hang on the
    // order the store returns them in.
    std::sort(all.begin(), all.end(),
              [](const Screenshot* a, const Screenshot* b) { return a->filePath() < b->filePath(); });
    announceStart();
    for (int round = 0; round < editRounds; ++round) {
        for (std::size_t j = 0; j < all.size(); ++j) {
            Screenshot& screenshot = *all[j];
            // 0 is a background save, 1 a quick-editor save, 2 a revert. Round 0 gives the five
            // screenshots 0 1 2 0 1 and round 1 gives 1 2 0 1 2, so each screenshot moves on to
            // the next kind every round.
            const int kind = int(round + j) % 3;
            const int count = round % 3 + 1;
            if (kind == 2) {
                LibraryService::revert(screenshot);
                continue;
            }
            // An edited screenshot is rendered again from its kept original. Starting from its
            // current picture would draw the new layers over the old ones, and the picture would
            // no longer be the render of its document.
            const std::optional<LibraryService::EditState> state = LibraryService::loadEditState(screenshot);
            const QImage base = state ? state->original : QImage(screenshot.filePath());
            if (kind == 1) {
                // The render and the stored layers and look must come from the same values, since
                // the check renders the stored document again and compares the pixels.
                LibraryService::saveEdits(screenshot, ImageCompositor::composite(base, layers(count), look(round + 1)),
                                          layers(count), look(round + 1));
                continue;
            }
            // The callback refers to this local variable, so the loop below must not be left
            // before the callback has run.
            bool done = false;
            LibraryService::saveEditsInBackground(screenshot, base, base.deviceIndependentSize(), layers(count),
                                                  look(round), [&done](const LibraryService::SaveOutcome&) {
                                                      done = true;
                                                  });
            while (!done)
                pump();
        }
    }
}

// What one screenshot's check found.
struct Findings
{
    // checkDeletions() counts a picture file that does not exist, checkEdits() one that cannot be
    // loaded as an image.
    int recordsWithoutPicture = 0;
    int deletedUnasked = 0;
    int changedUnasked = 0;
    // Either the record is gone and some file of it is left, or the record is still there and its
    // files are not what was prepared.
    int halfDeleted = 0;
    int deleted = 0;
    // Asked to be deleted but still there with all of its files, as when the kill came before its
    // turn. Like `deleted`, this is an allowed outcome.
    int keptWhole = 0;
    int pendingFilesLeft = 0;
    // Records whose id is not in the manifest.
    int adoptedBack = 0;
    // Counts screenshots, not faults: one with three faults adds one here and a single line to
    // `faults`.
    int inconsistent = 0;
    int edited = 0;
    int unedited = 0;
    QStringList faults;

    void print() const
    {
        // The order of the numbers is shared with the parent, which adds them up by position and
        // reads them as s[0] to s[10]. A new number must go into this line, the size of
        // Totals::sums and the indexes in runParent().
        std::printf("result %d %d %d %d %d %d %d %d %d %d %d\n", recordsWithoutPicture, deletedUnasked, changedUnasked,
                    halfDeleted, deleted, keptWhole, pendingFilesLeft, adoptedBack, inconsistent, edited, unedited);
        for (const QString& fault : faults)
            std::printf("fault %s\n", qPrintable(fault));
    }
};

int pendingFiles()
{
    int count = 0;
    // QDir::Hidden is needed because names that begin with a dot are otherwise left out of the
    // listing.
    for (const QString& folder : {FileService::shared().saveDirectory(), EditSideFiles::folder()})
        count += int(QDir(folder).entryList({QStringLiteral("*.deleting")}, QDir::Files | QDir::Hidden).size());
    return count;
}

void launch()
{
    // Each repair is over before the next begins, and the checks run only after the last, so they
    // see the settled library and not one still being repaired.
    LibraryService::finishPendingDeletions();
    waitFor(LibraryService::repairEdits());
    waitFor(LibraryService::adoptLeftovers());
}

void checkDeletions(int asked)
{
    Findings found;
    std::map<QUuid, Screenshot*> byId;
    for (Screenshot* screenshot : records()) {
        byId[screenshot->id()] = screenshot;
        if (!QFile::exists(screenshot->filePath()))
            ++found.recordsWithoutPicture;
    }
    const QJsonArray prepared = manifest();
    for (qsizetype i = 0; i < prepared.size(); ++i) {
        const QJsonObject entry = prepared[i].toObject();
        const QUuid id(entry[QStringLiteral("id")].toString());
        const auto record = byId.find(id);
        // The position in the manifest tells, because deleteTrashed() takes its screenshots from
        // the front of the same array: with 1 asked, only index 0 may be gone.
        const bool wasAsked = i < asked;
        if (record == byId.end()) {
            if (!wasAsked) {
                ++found.deletedUnasked;
                continue;
            }
            // The record can no longer name its files, so the path comes from the manifest and the
            // side files' names from the id.
            const QStringList sideFiles = EditSideFiles::fileNames(id);
            const bool filesLeft = QFile::exists(entry[QStringLiteral("path")].toString()) ||
                                   std::any_of(sideFiles.cbegin(), sideFiles.cend(), [](const QString& name) {
                                       return QFile::exists(EditSideFiles::folder() + QLatin1Char('/') + name);
                                   });
            filesLeft ? ++found.halfDeleted : ++found.deleted;
            continue;
        }
        // Must come before the erase below, which ends the life of the iterator.
        const bool whole = filesOf(*record->second) == entry[QStringLiteral("files")].toObject();
        byId.erase(record);
        if (wasAsked)
            whole ? ++found.keptWhole : ++found.halfDeleted;
        else if (!whole)
            ++found.changedUnasked;
    }
    // Every prepared record has been erased from the map by now, so what remains has ids that were
    // never prepared.
    found.adoptedBack = int(byId.size());
    found.pendingFilesLeft = pendingFiles();
    found.print();
}

// Picture = render of its document from the kept original, which the record names; or no
// document, no kept original, and the picture the screenshot's original.
void checkEdits()
{
    Findings found;
    std::map<QUuid, QString> originals;
    for (const QJsonValue& value : manifest()) {
        const QJsonObject entry = value.toObject();
        originals[QUuid(entry[QStringLiteral("id")].toString())] = entry[QStringLiteral("original")].toString();
    }
    for (Screenshot* screenshot : records()) {
        const QString name = QFileInfo(screenshot->filePath()).fileName();
        const auto original = originals.find(screenshot->id());
        // Without a manifest entry there is no original digest to compare with, so such a record
        // is counted and not checked further.
        if (original == originals.end()) {
            ++found.adoptedBack;
            continue;
        }
        const QImage picture(screenshot->filePath());
        if (picture.isNull()) {
            ++found.recordsWithoutPicture;
            continue;
        }
        QStringList faults;
        // The record's size is held against the picture as it is now, not against the kept
        // original: padding from a look changes the size and the record has to follow.
        if (QSize(screenshot->originalWidth(), screenshot->originalHeight()) != picture.size())
            faults << QStringLiteral("record size");
        const QString document = EditSideFiles::documentPath(screenshot->id());
        const QString kept = EditSideFiles::originalPath(screenshot->id());
        // The document alone decides which set of rules applies. Any other trace of an edit
        // without it is a fault in the branch below.
        if (QFile::exists(document)) {
            ++found.edited;
            const EditDocument edit = EditDocument::decode(contentOf(document));
            const QImage base(kept);
            // The comparison is exact, pixel by pixel. Both sides are brought to one format first,
            // since images of different formats do not compare equal even when they look the same.
            if (base.isNull())
                faults << QStringLiteral("document without original");
            else if (ImageCompositor::composite(
                         base, edit.annotationLayers(),
                         edit.beautifyOptions(EditSideFiles::readBackground(screenshot->id(), edit)))
                         .convertToFormat(QImage::Format_ARGB32) !=
                     picture.convertToFormat(QImage::Format_ARGB32))
                faults << QStringLiteral("picture is not the render of its document");
            if (digestOf(kept) != original->second)
                faults << QStringLiteral("kept original is not the original");
            if (screenshot->originalBackupPath() != kept || !screenshot->editedAt())
                faults << QStringLiteral("record does not name the edit");
            const std::optional<QString> background = EditSideFiles::backgroundPath(screenshot->id(), edit);
            if (background && !QFile::exists(*background))
                faults << QStringLiteral("document names a missing background picture");
            // Exactly the one named picture may be there, or none at all. A background picture
            // left from an earlier look is a fault even though the document itself is sound.
            if (EditSideFiles::backgroundPaths(screenshot->id()) !=
                (background ? QStringList{*background} : QStringList()))
                faults << QStringLiteral("background pictures the document does not name");
        } else {
            ++found.unedited;
            if (QFile::exists(kept) || !EditSideFiles::backgroundPaths(screenshot->id()).isEmpty())
                faults << QStringLiteral("side files without document");
            // After a revert the picture must have the digest it had when it was first added, so a
            // picture that still shows an edit is caught here.
            if (digestOf(screenshot->filePath()) != original->second)
                faults << QStringLiteral("picture is not the original");
            if (screenshot->originalBackupPath() || screenshot->editedAt())
                faults << QStringLiteral("record names an edit");
            if (QFile::exists(kept) && !LibraryService::loadEditState(*screenshot))
                faults << QStringLiteral("revert would fail");
        }
        if (!faults.isEmpty()) {
            ++found.inconsistent;
            found.faults << name + QStringLiteral(": ") + faults.join(QStringLiteral(", "));
        }
    }
    found.pendingFilesLeft = pendingFiles();
    found.print();
}

// Each working step has a partner named "check-" plus its own name, which runOnce() puts together,
// so the two must be renamed together. An unknown step returns 2 without printing "done".
int runChild(const QString& step)
{
    if (step == QLatin1String("prepare"))
        prepare();
    else if (step == QLatin1String("empty-trash"))
        deleteTrashed(trashed);
    else if (step == QLatin1String("delete-one"))
        deleteTrashed(1);
    else if (step == QLatin1String("edit"))
        edit();
    else if (step == QLatin1String("check-empty-trash"))
        (launch(), checkDeletions(trashed));
    else if (step == QLatin1String("check-delete-one"))
        (launch(), checkDeletions(1));
    else if (step == QLatin1String("check-edit"))
        (launch(), checkEdits());
    else
        return 2;
    // For a working step this line tells the parent that the kill came too late. For a check it
    // tells that the report is complete.
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

// The parent ------------------------------------------------------------------------------------

struct Child
{
    QProcess process;

    Child(const BenchHome& home, const QString& step)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QByteArray& variable : home.environment()) {
            // Split at the first equals sign only, so a value may contain more of them: "A=b=c"
            // sets A to "b=c". The home's variables replace those inherited from the system
            // environment.
            const qsizetype equals = variable.indexOf('=');
            environment.insert(QString::fromUtf8(variable.left(equals)), QString::fromUtf8(variable.mid(equals + 1)));
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // The child's error output goes straight to the parent's, which keeps standard output free
        // for the lines the parent reads.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), step});
    }

    bool waitForLine(const QByteArray& line)
    {
        // The limit of 60 seconds is for each wait for new output, not for the whole call. Lines
        // read on the way are used up and do not appear in what finish() returns.
        while (process.waitForReadyRead(60'000)) {
            while (process.canReadLine()) {
                if (process.readLine().trimmed() == line)
                    return true;
            }
        }
        return false;
    }

    QStringList finish()
    {
        process.waitForFinished(120'000);
        return QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// The time the work takes when nothing stops it, in microseconds.
qint64 onceDurationOf(const QString& step)
{
    // A fresh home for every measurement, because the work uses up or changes the library it runs
    // on.
    const BenchHome home;
    Child(home, QStringLiteral("prepare")).finish();
    Child work(home, step);
    work.waitForLine("go");
    // Started at "go", so starting the process and opening the library are not counted, just as
    // the random delay in runOnce() begins only after that line.
    QElapsedTimer timer;
    timer.start();
    work.waitForLine("done");
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    work.finish();
    return elapsed;
}

// The longest of three times the work takes when nothing stops it, in microseconds.
qint64 durationOf(const QString& step)
{
    qint64 longest = 0;
    for (int i = 0; i < 3; ++i)
        longest = std::max(longest, onceDurationOf(step));
    // The longest and not the average, so that kills can also reach the last part of a slower run.
    return longest;
}

struct Totals
{
    int runs = 0;
    int killedMidway = 0;
    // One sum for each number of Findings::print(), in the same order.
    std::vector<long> sums = std::vector<long>(11, 0);
    QStringList faults;
};

void runOnce(const QString& step, qint64 window, Totals& totals)
{
    const BenchHome home;
    Child(home, QStringLiteral("prepare")).finish();
    Child work(home, step);
    // Such a run is not counted in `runs`, but the fault it leaves still makes the program fail.
    if (!work.waitForLine("go")) {
        totals.faults << QStringLiteral("the work did not start");
        return;
    }
    // The bound is exclusive and in microseconds: a window of 12000 gives a delay from 0 to 11999.
    QThread::usleep(QRandomGenerator::global()->bounded(window));
    work.process.kill();
    // Whether the work had ended before the kill: it said so at once.
    work.process.waitForReadyRead(0);
    // After "go" a working child prints nothing but "done", so a line waiting here means that the
    // work had ended.
    const bool running = !work.process.canReadLine();
    work.finish();
    ++totals.runs;
    if (running)
        ++totals.killedMidway;
    // Started in the same home, on whatever the killed child left there.
    const QStringList report = Child(home, QStringLiteral("check-") + step).finish();
    if (!report.contains(QStringLiteral("done")))
        totals.faults << QStringLiteral("the check did not finish: ") + report.join(QLatin1Char('|'));
    for (const QString& line : report) {
        if (line.startsWith(QLatin1String("result "))) {
            // Skips the seven characters of "result ". From "result 0 0 0 0 2 1 0 0 0 0 0" the
            // sums at 4 and 5 grow by 2 and 1: two screenshots deleted, one kept whole.
            const QStringList numbers = line.mid(7).split(QLatin1Char(' '));
            for (qsizetype i = 0; i < numbers.size() && i < qsizetype(totals.sums.size()); ++i)
                totals.sums[std::size_t(i)] += numbers[i].toLong();
        } else if (line.startsWith(QLatin1String("fault "))) {
            totals.faults << line.mid(6);
        }
    }
}

int runParent(const QString& kind, int runs)
{
    const QStringList steps = kind == QLatin1String("deletions")
                                  ? QStringList{QStringLiteral("empty-trash"), QStringLiteral("delete-one")}
                                  : QStringList{QStringLiteral("edit")};
    bool faulty = false;
    for (const QString& step : steps) {
        const qint64 window = durationOf(step);
        Totals totals;
        // Whole division between the steps: 100 runs of deletions are 50 for each step, and 101
        // are 50 as well.
        const int share = runs / int(steps.size());
        for (int run = 0; run < share; ++run)
            runOnce(step, window, totals);
        const auto& s = totals.sums;
        std::printf("%s: %d runs killed within %.1f ms of its start, %d of them while working\n", qPrintable(step), totals.runs,
                    window / 1000.0, totals.killedMidway);
        std::printf("  records without picture %ld, deleted unasked %ld, changed unasked %ld, half deleted %ld,"
                    " deleted %ld, asked but kept whole %ld, pending files left %ld, adopted back %ld\n",
                    s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
        std::printf("  screenshots inconsistent %ld (edited %ld, unedited %ld)\n", s[8], s[9], s[10]);
        for (const QString& fault : totals.faults)
            std::printf("  fault: %s\n", qPrintable(fault));
        // Deleted (4), kept whole (5), edited (9) and unedited (10) are left out, since a kill may
        // rightly end in any of these.
        faulty = faulty || !totals.faults.isEmpty() || s[0] || s[1] || s[2] || s[3] || s[6] || s[7] || s[8];
    }
    return faulty ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object is made, which is when Qt chooses its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc >= 3 && QByteArray(argv[1]) == "--child";
    std::optional<BenchHome> home;
    // The parent itself never opens a library; it lives in a temporary home all the same.
    if (!child) {
        // Made before the application, and declared before it too, so the temporary home outlives
        // it. A child makes none, because it has to work in the home its parent gave it through
        // the environment.
        home.emplace();
        home->use();
    }
    QApplication application(argc, argv);
    if (child)
        return runChild(QString::fromLocal8Bit(argv[2]));
    const QString kind = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("deletions");
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 100;
    return runParent(kind, runs);
}
