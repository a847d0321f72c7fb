/*
 * Drives the import sheet and its drop zone with synthetic drag, drop, click and key events, then
 * reads the outcome from the shared AppState and ScreenshotStore. The fixture resets both around a
 * test, and its helpers write real PNG, PDF and text files into a temporary folder. A fake chooser
 * stands in for the system dialog, so a click on the zone's button yields files at once. Imports
 * finish through the event loop, so a test waits for the sheet's flag or for the toast before it
 * counts records. The last test opens the real dialog instead and inspects it.
 */
#include "Tarnel/Library/ImportSheet.h"

#include "Support/TestLibrary.h"
#include "Tarnel/Library/FileChooser.h"
#include "Tarnel/Library/FileDialogChooser.h"
#include "Tarnel/Library/ImportDropZone.h"
#include "Tarnel/Platform/ActivationPolicy.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/FileService.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Hands back the files it was given, or records that the user cancelled.
class FakeFileChooser final : public FileChooser
{
public:
    explicit FakeFileChooser(QList<QUrl> files) : m_files(std::move(files)) {}

    // Runs the callback inside the call itself. With an empty list the callback is not run at all,
    // which is how a cancelled dialog looks to the sheet.
    void choose(QWidget&, Chosen chosen) override
    {
        if (!m_files.isEmpty())
            chosen(m_files);
    }

private:
    QList<QUrl> m_files;
};

// Counts what the shared store's main context holds, so the numbers mean something only after
// emptyTestLibrary().
std::size_t recordCount()
{
    return ScreenshotStore::shared().mainContext().fetchAll().size();
}

class ImportSheetTest : public ::testing::Test
{
protected:
    // Starts away from the state a finished import leaves: Favorites instead of All, nothing
    // selected, the sheet flag set. A later check for All or for a cleared flag then proves that
    // the import changed it.
    void SetUp() override
    {
        emptyTestLibrary();
        AppState& state = AppState::shared();
        state.setSection(LibrarySection::Favorites);
        state.setSelectedID(std::nullopt);
        state.setShowImport(true);
        state.setOpenMainWindow({});
        ActivationPolicy::shared().setPolicy(ActivationPolicy::Accessory);
    }

    // The state and the store are process-wide and outlive the fixture, so the next test would
    // otherwise inherit the records and the section.
    void TearDown() override
    {
        AppState& state = AppState::shared();
        state.setShowImport(false);
        state.setSection(LibrarySection::All);
        state.setSelectedID(std::nullopt);
        emptyTestLibrary();
    }

    // The size doubles as a marker: a test gives one picture its own width to find its record
    // again.
    QUrl png(const QString& name, QSize size = QSize(40, 30)) const
    {
        QImage image(size, QImage::Format_RGB32);
        // A QImage made from a size has undefined pixels until it is filled.
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(folder.filePath(name)));
        return QUrl::fromLocalFile(folder.filePath(name));
    }

    // The name may claim to be a picture; the content never is, so "broken.png" gets past its
    // suffix and fails on reading.
    QUrl text(const QString& name) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // The file closes, and so is flushed, as this function returns; the caller's URL points at
        // complete content.
        return QUrl::fromLocalFile(folder.filePath(name));
    }

    QUrl pdf(const QString& name) const
    {
        QPdfWriter writer(folder.filePath(name));
        // Has to come before the painter starts, because the first page takes its size then. The
        // width of 300 points later identifies the record.
        writer.setPageSize(QPageSize(QSizeF(300, 200), QPageSize::Point));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
        painter.end();
        return QUrl::fromLocalFile(folder.filePath(name));
    }

    // The events merely point at the mime data, which dies with this function, so the zone has to
    // take the URLs while it handles the drop.
    static void drop(ImportDropZone& zone, const QList<QUrl>& files)
    {
        QMimeData data;
        data.setUrls(files);
        const QPoint centre = zone.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    // Finds the prompt by its two known wordings; an empty string means that neither label was
    // there.
    static QString prompt(const ImportDropZone& zone)
    {
        for (const QLabel* label : zone.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Drop images here") ||
                label->text() == QStringLiteral("Release to add"))
                return label->text();
        }
        return {};
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ImportSheetTest, ADragOfFilesTurnsTheZoneToReleaseAndBackWhenItLeaves)
{
    ImportSheet sheet;
    ImportDropZone& zone = sheet.dropZone();
    EXPECT_EQ(prompt(zone), QStringLiteral("Drop images here"));

    // Data without URLs: the enter event must stay unaccepted and the zone must not light up.
    QMimeData plainText;
    plainText.setText(QStringLiteral("words"));
    QDragEnterEvent refused(zone.rect().center(), Qt::CopyAction, &plainText, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(zone.isTargeted());

    QMimeData files;
    files.setUrls({png(QStringLiteral("a.png"))});
    QDragEnterEvent enter(zone.rect().center(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&zone, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(zone.isTargeted());
    EXPECT_EQ(prompt(zone), QStringLiteral("Release to add"));

    QDragLeaveEvent leave;
    QApplication::sendEvent(&zone, &leave);
    EXPECT_FALSE(zone.isTargeted());
    EXPECT_EQ(prompt(zone), QStringLiteral("Drop images here"));
}

TEST_F(ImportSheetTest, ThreeDroppedImagesAreAddedInOneImportThatClosesTheSheet)
{
    ImportSheet sheet;

    // The third picture is 70 wide and the others 40, so its record can be told apart below.
    drop(sheet.dropZone(), {png(QStringLiteral("a.png")), png(QStringLiteral("b.png")),
                            png(QStringLiteral("c.png"), QSize(70, 50))});

    // The import ends after the drop has returned; the cleared flag is the sign that its results
    // can be read.
    QTRY_VERIFY_WITH_TIMEOUT(!AppState::shared().showImport(), 30'000);
    EXPECT_EQ(recordCount(), 3u);
    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Added 3 images"));
    EXPECT_EQ(AppState::shared().section(), LibrarySection::All);
    const std::vector<Screenshot*> records = ScreenshotStore::shared().mainContext().fetchAll();
    const auto last = std::find_if(records.begin(), records.end(),
                                   [](const Screenshot* record) { return record->originalWidth() == 70; });
    // Stops here if no record is 70 wide, since the end iterator must not be dereferenced.
    ASSERT_NE(last, records.end());
    EXPECT_EQ(AppState::shared().selectedID(), (*last)->id());
    EXPECT_FALSE(sheet.dropZone().isTargeted());
}

TEST_F(ImportSheetTest, ADroppedTextFileKeepsTheSheetOpenAndSaysSo)
{
    ImportSheet sheet;

    drop(sheet.dropZone(), {text(QStringLiteral("notes.txt"))});

    // Waits for the toast because the flag, the usual sign of the end, must not change here.
    QTRY_COMPARE_WITH_TIMEOUT(AppState::shared().toast(),
                              QStringLiteral("That doesn't look like an image Quillory can open"), 30'000);
    EXPECT_TRUE(AppState::shared().showImport());
    EXPECT_EQ(recordCount(), 0u);
}

TEST_F(ImportSheetTest, ChosenFilesAreReadAndTheUnreadableOneSkipped)
{
    // Three files go in and two come out: the PNG and the PDF become records, the text named
    // broken.png does not.
    ImportSheet sheet(nullptr, std::make_unique<FakeFileChooser>(
                                   QList<QUrl>{png(QStringLiteral("a.png")), pdf(QStringLiteral("page.pdf")),
                                               text(QStringLiteral("broken.png"))}));

    sheet.dropZone().chooseButton().click();

    QTRY_VERIFY_WITH_TIMEOUT(!AppState::shared().showImport(), 30'000);
    EXPECT_EQ(AppState::shared().toast(), QStringLiteral("Added 2 images"));
    const std::vector<Screenshot*> records = ScreenshotStore::shared().mainContext().fetchAll();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const Screenshot* record) {
        return record->originalWidth() == 300;
    })) << "the PDF's first page at its point size";
}

TEST_F(ImportSheetTest, ACancelledChoiceChangesNothing)
{
    ImportSheet sheet(nullptr, std::make_unique<FakeFileChooser>(QList<QUrl>{}));
    sheet.open();

    sheet.dropZone().chooseButton().click();
    // Gives an import started by mistake the chance to show itself before the checks.
    QCoreApplication::processEvents();

    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(AppState::shared().showImport());
    EXPECT_EQ(recordCount(), 0u);
}

TEST_F(ImportSheetTest, EscAndCancelRejectAndReturnDoesNothing)
{
    // A fresh sheet per round, since the first one is already closed and rejected.
    for (const bool useEsc : {true, false}) {
        SCOPED_TRACE(useEsc ? "Esc" : "Cancel");
        ImportSheet sheet;
        sheet.open();
        // In a QDialog, Return presses the default button if there is one; the sheet staying
        // visible shows that no button closes it that way.
        QTest::keyClick(&sheet, Qt::Key_Return);
        EXPECT_TRUE(sheet.isVisible());

        if (useEsc) {
            QTest::keyClick(&sheet, Qt::Key_Escape);
        } else {
            for (QPushButton* button : sheet.findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Cancel"))
                    button->click();
            }
        }

        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_EQ(recordCount(), 0u);
}

TEST(FileDialogChooser, OpensInThePicturesFolderShowingWhatTheReadersTake)
{
    const QString pictures = FileService::shared().picturesDirectory();
    // canonicalPath() is empty for a folder that does not exist, so without this the comparison
    // below could match two empty strings.
    ASSERT_TRUE(QDir().mkpath(pictures));
    QWidget window;
    window.show();

    // The chooser is a temporary and gone after this statement; the dialog stays, as a child of
    // the window.
    FileDialogChooser().choose(window, [](const QList<QUrl>&) {});
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(dialog->nameFilters().size(), 1);
    for (const char* pattern : {"*.png", "*.jpg", "*.gif", "*.pdf", "*.heic", "*.heif"})
        EXPECT_TRUE(dialog->selectedNameFilter().contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(dialog->directory().canonicalPath(), QDir(pictures).canonicalPath());
    dialog->reject();
}
