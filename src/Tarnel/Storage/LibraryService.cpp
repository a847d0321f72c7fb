#include "LibraryService.h"

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/Render/ImageCompositor.h"
#include "Tarnel/Storage/EditSave.h"
#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/EditSideFiles.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/FileService.h"
#include "Tarnel/Storage/ImageFileReader.h"
#include "Tarnel/Storage/LaunchRepairs.h"
#include "Tarnel/Storage/LeftoverAdoption.h"
#include "Tarnel/Storage/PendingDeletion.h"
#include "Tarnel/Storage/PictureCompactor.h"
#include "Tarnel/Storage/PictureUpdate.h"
#include "Tarnel/Storage/RunningSaves.h"
#include "Tarnel/Storage/Screenshot.h"
#include "Tarnel/Storage/ScreenshotStore.h"
#include "Tarnel/Storage/ScreenshotTable.h"
#include "Tarnel/Storage/StoreLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

ScreenshotContext& mainContext()
{
    return ScreenshotStore::shared().mainContext();
}

// The record a picture of the picture folder gets when the launch takes it in.
std::optional<LaunchRepairs::Leftover> leftoverAt(const QString& path)
{
    const std::optional<QImage> picture = ImageFileReader::read(path);
    if (!picture)
        return std::nullopt;
    // On a thread of the global pool, Qt's smooth scaling works alone; from any other thread it
    // splits the work into dozens of pieces for the global pool, which take four times the
    // processor time and keep the pool from the painting that the GUI thread waits for.
    const PictureUpdate update =
        QtConcurrent::run([&picture] { return PictureUpdate::of(*picture); }).result();
    return LaunchRepairs::Leftover{path, QFileInfo(path).lastModified(),
                                   update.thumbnail.value_or(QByteArray()), update.width, update.height};
}

// The flag goes back when the save fails. A record that had nothing else pending is then as stored
// again, so later saves do not retry it; one with earlier unsaved changes stays pending for them.
void assignFlagAndSave(Screenshot& screenshot, bool (Screenshot::*flag)() const,
                       void (Screenshot::*assign)(bool), bool value)
{
    const bool previous = (screenshot.*flag)();
    const bool hadChanges = mainContext().hasChanges(&screenshot);
    (screenshot.*assign)(value);
    try {
        mainContext().save();
    } catch (const QuilloryError&) {
        (screenshot.*assign)(previous);
        if (!hadChanges)
            mainContext().forgetChanges(&screenshot);
        throw;
    }
}

EditSave prepareSave(const Screenshot& screenshot, std::vector<AnyAnnotationLayer> layers,
                     BeautifyOptions beautify, std::optional<SavedEdit> previous)
{
    return {EditSaveGate::shared().ticket(screenshot.id()),
            screenshot.filePath(),
            screenshot.originalBackupPath(),
            std::move(layers),
            std::move(beautify),
            std::move(previous)};
}

QByteArray encodedPicture(const QImage& image)
{
    std::optional<QByteArray> png = FileService::encodePNG(image);
    if (!png)
        throw FileService::FileServiceError::encodingFailed();
    return std::move(*png);
}

// An edit's files are written with the fast encoding, for whoever waits for the save; they are made
// small later, when the machine is idle.
void scheduleCompaction(const QUuid& id, const QString& picture, const EditSave::Written& written)
{
    PictureCompactor& compactor = PictureCompactor::shared();
    compactor.schedule(id, picture);
    if (FileOperations::isRegularFileIn(written.backupPath, EditSideFiles::folder()))
        compactor.schedule(id, written.backupPath, PictureCompaction::Kind::SideFile);
    if (written.files.backgroundPath)
        compactor.schedule(id, *written.files.backgroundPath, PictureCompaction::Kind::SideFile);
}

std::optional<QString> keptOriginal(const Screenshot& screenshot)
{
    return EditSideFiles::keptOriginal(screenshot.id(), screenshot.originalBackupPath());
}

// What a deletion removes, picture first: only regular files in the picture folder or the side
// folder, since a record's paths come from the store and could point anywhere.
QStringList filesOf(const Screenshot& screenshot)
{
    QStringList files;
    if (FileOperations::isRegularFileIn(screenshot.filePath(), FileService::shared().saveDirectory()))
        files << screenshot.filePath();
    const std::optional<QString> original = screenshot.originalBackupPath();
    if (original && FileOperations::isRegularFileIn(*original, EditSideFiles::folder()))
        files << *original;
    for (const QString& side : QStringList{EditSideFiles::originalPath(screenshot.id()),
                                           EditSideFiles::documentPath(screenshot.id())} +
                                   EditSideFiles::backgroundPaths(screenshot.id())) {
        if (!files.contains(side) && FileOperations::isRegularFileIn(side, EditSideFiles::folder()))
            files << side;
    }
    return files;
}

// Set when the application goes: the launch repairs stop before their next screenshot.
std::atomic_bool stopRepairing = false;

// Launch repairs of edits, one after another at low priority, behind what the user asks for. They
// are stopped and joined as the application object goes, before the static objects they use.
QThreadPool& repairPool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setThreadPriority(QThread::LowPriority);
        qAddPostRoutine([] {
            stopRepairing = true;
            repairPool().waitForDone();
        });
        return made;
    }();
    return *pool;
}

// The screenshots that have side files, by the ids their names begin with.
QSet<QUuid> idsWithSideFiles(const QString& sideFolder)
{
    constexpr qsizetype idLength = 36;
    QSet<QUuid> ids;
    for (const QString& name : QDir(sideFolder).entryList(QDir::Files | QDir::Hidden)) {
        const QUuid id = QUuid::fromString(QStringView(name).left(idLength));
        if (!id.isNull())
            ids << id;
    }
    return ids;
}

// The screenshots the launch repairs, by their stored rows: those whose records say they were
// edited, then the others with side files. Read from the store file, so that the GUI thread never
// waits for them; nothing when it cannot be read (logged).
std::vector<std::pair<qint64, EditRepair::Subject>> storedRepairSubjects(const QString& store,
                                                                         const QSet<QUuid>& withSideFiles)
{
    std::vector<std::pair<qint64, EditRepair::Subject>> subjects;
    try {
        ScreenshotTable::readFrom(store, [&](QSqlDatabase& database) {
            QSet<qint64> taken;
            for (const auto& [rowId, fields] : ScreenshotTable::selectEdited(database)) {
                subjects.emplace_back(rowId, EditRepair::Subject::of(fields));
                taken.insert(rowId);
            }
            for (const QUuid& id : withSideFiles) {
                for (const auto& [rowId, fields] : ScreenshotTable::selectWithId(database, id)) {
                    if (!taken.contains(rowId))
                        subjects.emplace_back(rowId, EditRepair::Subject::of(fields));
                }
            }
        });
    } catch (const QuilloryError& error) {
        qCWarning(lcStore) << "Couldn't read the library records to repair:" << error.description();
    }
    return subjects;
}

// One thread, so that background saves run one after another in the order they were started.
QThreadPool& savePool()
{
    static QThreadPool pool;
    static std::once_flag oneThread;
    std::call_once(oneThread, [] { pool.setMaxThreadCount(1); });
    return pool;
}

// What the save thread hands back to the GUI thread.
struct SaveResult
{
    EditSave::Written written;
    PictureUpdate picture;
};

// One background save, on its way to the save thread and back. It answers to the store's context,
// which outlives every caller: the record learns the result even when the editor that asked for
// the save is gone, so the next save cannot take the edited picture for the original.
struct BackgroundSave
{
    EditSave save;
    QImage base;
    QSizeF size;
    ScreenshotContext* context;
    QPointer<Screenshot> screenshot;
    LibraryService::SaveCompletion completion;

    // On the save thread.
    void run() const
    {
        try {
            std::optional<SaveResult> result = renderAndWrite();
            onGuiThread([job = *this, result = std::move(result)] { job.finish(result); });
        } catch (const QuilloryError& error) {
            onGuiThread([job = *this, error] { job.complete({false, error, std::nullopt}); });
        }
    }

    // Nothing when the save went stale and wrote nothing.
    std::optional<SaveResult> renderAndWrite() const
    {
        const QImage result = size.width() > 0 && size.height() > 0
                                  ? ImageCompositor::composite(base, size, save.layers, save.beautify)
                                  : base;
        const std::optional<EditSave::Written> written =
            save.write(encodedPicture(result), save.encodedBackground());
        if (!written)
            return std::nullopt;
        return SaveResult{*written, PictureUpdate::of(result)};
    }

    // On the GUI thread. A record whose files another save, a revert or a deletion has changed
    // since keeps what it has.
    void finish(const std::optional<SaveResult>& result) const
    {
        LibraryService::SaveOutcome outcome;
        if (result) {
            outcome.files = result->written.files;
            scheduleCompaction(save.ticket.id, save.picturePath, result->written);
        }
        try {
            if (result && screenshot &&
                EditSaveGate::shared().isLatestChange(save.ticket.id, result->written.files.change)) {
                apply(*result);
                outcome.applied = true;
            }
        } catch (const QuilloryError& saveError) {
            outcome.error = saveError;
        }
        complete(outcome);
    }

    void complete(const LibraryService::SaveOutcome& outcome) const
    {
        const auto finished = qScopeGuard([] { RunningSaves::shared().finished(); });
        if (completion)
            completion(outcome);
    }

    void apply(const SaveResult& result) const
    {
        screenshot->setOriginalBackupPath(result.written.backupPath);
        result.picture.applyTo(*screenshot);
        screenshot->setEditedAt(QDateTime::currentDateTimeUtc());
        context->save();
    }

    void onGuiThread(std::function<void()> work) const
    {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    }
};

// The record of a picture just written, saved.
Screenshot* addRecord(const QString& path, const QByteArray& thumbnail, qint64 width, qint64 height)
{
    auto* screenshot = new Screenshot(path, thumbnail, width, height);
    PictureCompactor::shared().schedule(screenshot->id(), path);
    mainContext().insert(screenshot);
    try {
        mainContext().save();
    } catch (const QuilloryError& error) {
        // The record stays pending for a later save, and the next launch adopts the picture if none
        // comes; the user hears where it lies.
        throw QuilloryError(
            QStringLiteral("The picture was written to \"%1\" but couldn't be added to the library: %2")
                .arg(path, error.description()));
    }
    return screenshot;
}

} // namespace

LibraryService::NewPicture LibraryService::preparePicture(const QImage& image)
{
    // The thumbnail is made on a worker while the picture is encoded, which takes far longer.
    QFuture<PictureUpdate> update = QtConcurrent::run([image] { return PictureUpdate::of(image); });
    QByteArray png = encodedPicture(image);
    const PictureUpdate picture = update.result();
    return {std::move(png), picture.thumbnail.value_or(QByteArray()), picture.width, picture.height};
}

Screenshot* LibraryService::add(const QImage& image)
{
    return addWhileEncoding(image).screenshot;
}

LibraryService::AddedPicture LibraryService::addWhileEncoding(const QImage& image)
{
    // The thumbnail is made on a worker while the picture is encoded and written.
    QFuture<PictureUpdate> update = QtConcurrent::run([image] { return PictureUpdate::of(image); });
    FileService::WrittenPicture written = FileService::shared().saveWhileEncoding(image);
    const PictureUpdate picture = update.result();
    Screenshot* screenshot =
        addRecord(written.path, picture.thumbnail.value_or(QByteArray()), picture.width, picture.height);
    return {screenshot, std::move(written.png)};
}

Screenshot* LibraryService::add(const NewPicture& picture)
{
    return addRecord(FileService::shared().saveEncoded(picture.png), picture.thumbnail, picture.width,
                     picture.height);
}

std::optional<QImage> LibraryService::loadImage(const Screenshot& screenshot)
{
    return ImageFileReader::read(screenshot.filePath());
}

void LibraryService::deletePermanently(Screenshot& screenshot)
{
    const QUuid id = screenshot.id();
    std::vector<PendingDeletion::File> files;
    // Saves prepared before write nothing from here on; none can be prepared until this returns.
    EditSaveGate::shared().invalidate(id, [&] { files = PendingDeletion::mark(filesOf(screenshot), id); });
    try {
        mainContext().removeAndSave(&screenshot);
    } catch (const QuilloryError&) {
        PendingDeletion::unmark(files);
        throw;
    }
    EditSaveGate::shared().retire(id, [&] { PendingDeletion::remove(files); });
}

void LibraryService::setFavorite(Screenshot& screenshot, bool favorite)
{
    assignFlagAndSave(screenshot, &Screenshot::isFavorite, &Screenshot::setIsFavorite, favorite);
}

void LibraryService::setTrashed(Screenshot& screenshot, bool trashed)
{
    assignFlagAndSave(screenshot, &Screenshot::isTrashed, &Screenshot::setIsTrashed, trashed);
}

void LibraryService::toggleFavorite(Screenshot& screenshot)
{
    setFavorite(screenshot, !screenshot.isFavorite());
}

void LibraryService::restore(Screenshot& screenshot)
{
    setTrashed(screenshot, false);
}

std::optional<LibraryService::EditState> LibraryService::loadEditState(const Screenshot& screenshot)
{
    const quint64 change = EditSaveGate::shared().latestChange(screenshot.id());
    const std::optional<QString> originalPath = keptOriginal(screenshot);
    std::optional<QImage> original = originalPath ? ImageFileReader::read(*originalPath) : std::nullopt;
    const std::optional<QByteArray> document = EditSideFiles::readDocument(screenshot.id());
    if (!original || !document)
        return std::nullopt;
    try {
        EditDocument edit = EditDocument::decode(*document);
        BeautifyOptions beautify = edit.beautifyOptions(EditSideFiles::readBackground(screenshot.id(), edit));
        SavedEdit files{std::move(edit.unknownLayers), beautify.background.picture(),
                        EditSideFiles::backgroundPath(screenshot.id(), edit), change};
        return EditState{std::move(*original), edit.annotationLayers(), std::move(beautify), std::move(files),
                         std::nullopt};
    } catch (const QuilloryError&) {
        return std::nullopt;
    }
}

LibraryService::EditState LibraryService::openForEditing(const Screenshot& screenshot, const QImage& picture)
{
    std::optional<EditRepair::RecordUpdate> repaired = EditRepair::repair(EditRepair::Subject::of(screenshot));
    EditState state;
    if (std::optional<EditState> saved = loadEditState(screenshot))
        state = std::move(*saved);
    else if (!picture.isNull() && !repaired)
        state.original = picture;
    else
        state.original = loadImage(screenshot).value_or(QImage());
    state.repaired = std::move(repaired);
    return state;
}

void LibraryService::applyRepair(Screenshot& screenshot, const EditRepair::RecordUpdate& update)
{
    if (screenshot.id() != update.id || !EditSaveGate::shared().isLatestChange(update.id, update.change))
        return;
    screenshot.setOriginalBackupPath(update.original);
    screenshot.setEditedAt(update.original ? std::optional(update.editedAt) : std::nullopt);
    update.picture.applyTo(screenshot);
    mainContext().saveIgnoringErrors();
    if (update.pictureRendered)
        PictureCompactor::shared().schedule(update.id, screenshot.filePath());
}

LibraryService::WrittenEdit LibraryService::saveEdits(Screenshot& screenshot, const QImage& image,
                                                      const std::vector<AnyAnnotationLayer>& layers,
                                                      const BeautifyOptions& beautify,
                                                      const std::optional<SavedEdit>& previous)
{
    const EditSave save = prepareSave(screenshot, layers, beautify, previous);
    const std::optional<QByteArray> background = save.encodedBackground();
    if (beautify.background.kind() == BeautifyBackground::Kind::Image && !save.mayKeepBackground() &&
        !background)
        throw FileService::FileServiceError::encodingFailed();
    const QByteArray picture = encodedPicture(image);
    const std::optional<EditSave::Written> written = save.write(picture, background);
    if (!written)
        return {picture, std::nullopt};
    scheduleCompaction(screenshot.id(), save.picturePath, *written);
    if (screenshot.originalBackupPath() != written->backupPath)
        screenshot.setOriginalBackupPath(written->backupPath);
    PictureUpdate::of(image).applyTo(screenshot);
    screenshot.setEditedAt(QDateTime::currentDateTimeUtc());
    mainContext().save();
    return {picture, written->files};
}

void LibraryService::saveEditsInBackground(Screenshot& screenshot, const QImage& base, const QSizeF& size,
                                           std::vector<AnyAnnotationLayer> layers, BeautifyOptions beautify,
                                           SaveCompletion completion, std::optional<SavedEdit> previous)
{
    BackgroundSave job{prepareSave(screenshot, std::move(layers), std::move(beautify), std::move(previous)),
                       base,
                       size,
                       &mainContext(),
                       &screenshot,
                       std::move(completion)};
    RunningSaves::shared().started();
    savePool().start([job = std::move(job)] { job.run(); });
}

void LibraryService::revert(Screenshot& screenshot)
{
    const std::optional<QString> originalPath = keptOriginal(screenshot);
    const std::optional<QImage> original = originalPath ? ImageFileReader::read(*originalPath) : std::nullopt;
    if (!original) {
        // The record says an original was kept: reloading as if reverted would show the edit as undone.
        if (screenshot.originalBackupPath())
            throw QuilloryError(QStringLiteral("Couldn't read the original screenshot."));
        return;
    }
    // The original is decoded only for the thumbnail and the size: the picture file gets its bytes,
    // written in full before anything changes.
    EditSaveGate::shared().invalidate(screenshot.id(), [&] {
        FileOperations::StagedFile picture = FileOperations::StagedFile::copyOf(*originalPath, screenshot.filePath());
        EditSideFiles::removeFile(EditSideFiles::documentPath(screenshot.id()));
        picture.commit();
        EditSideFiles::removeFile(*originalPath);
        EditSideFiles::removeBackgrounds(screenshot.id());
    });
    // The original may not have been made small yet.
    PictureCompactor::shared().schedule(screenshot.id(), screenshot.filePath());
    screenshot.setOriginalBackupPath(std::nullopt);
    screenshot.setEditedAt(std::nullopt);
    PictureUpdate::of(*original).applyTo(screenshot);
    mainContext().save();
}

void LibraryService::fixSaveFolderCase(const QString& folder)
{
    LaunchRepairs::fixSaveFolderCase(folder, mainContext());
}

void LibraryService::migrateLegacyFolder(const QString& legacyFolder, const QString& folder)
{
    LaunchRepairs::migrateLegacyFolder(legacyFolder, folder, mainContext());
}

void LibraryService::finishPendingDeletions()
{
    LaunchRepairs::finishPendingDeletions(FileService::shared().saveDirectory(), EditSideFiles::folder(),
                                          mainContext());
}

QFuture<void> LibraryService::repairEdits()
{
    return QtConcurrent::run(&repairPool(), [store = mainContext().databasePath()] {
        for (const auto& [rowId, subject] :
             storedRepairSubjects(store, idsWithSideFiles(EditSideFiles::folder()))) {
            if (stopRepairing)
                return;
            if (std::optional<EditRepair::RecordUpdate> update = EditRepair::repair(subject)) {
                // Looked up when the repair comes back: the record may be deleted meanwhile, or not
                // read yet.
                QMetaObject::invokeMethod(&mainContext(), [rowId = rowId, update = std::move(*update)] {
                    if (Screenshot* screenshot = mainContext().fetchStored(rowId))
                        applyRepair(*screenshot, update);
                });
            }
        }
    });
}

QFuture<void> LibraryService::adoptLeftovers(const std::function<void(qsizetype pictures)>& found)
{
    // Only a picture without a record is a leftover: the records read in the background come first.
    ScreenshotContext& context = mainContext();
    context.loadInBackground();
    QFuture<void> loaded = context.isLoaded() ? QtFuture::makeReadyFuture()
                                              : QtFuture::connect(&context, &ScreenshotContext::loaded);
    return loaded
        .then(&context,
              [] {
                  const QSet<QString> recorded = LaunchRepairs::recordedPaths(mainContext());
                  return QtConcurrent::run([recorded, sideFolder = EditSideFiles::folder()] {
                      return LaunchRepairs::unrecordedPictures(FileService::shared(), sideFolder, recorded,
                                                               QDateTime::currentDateTime());
                  });
              })
        .unwrap()
        .then(&mainContext(),
              [found](const QStringList& pictures) {
                  if (found)
                      found(pictures.size());
                  return LeftoverAdoption::start(pictures, &leftoverAt, mainContext());
              })
        .unwrap();
}
