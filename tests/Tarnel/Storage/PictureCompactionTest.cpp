#include "Tarnel/Storage/EditSaveGate.h"
#include "Tarnel/Storage/FileOperations.h"
#include "Tarnel/Storage/PictureCompaction.h"
#include "Tarnel/Storage/PictureCompactor.h"
#include "Tarnel/Storage/PngEncoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

using Result = PictureCompaction::Result;

// Interface colours, text and a gradient: the small encoding beats the fast one clearly.
QImage screenshot(bool withAlpha = false)
{
    QImage image(700, 300, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor(236, 236, 240));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 700, 0);
    gradient.setColorAt(0, QColor(20, 60, 200, withAlpha ? 120 : 255));
    gradient.setColorAt(1, QColor(240, 160, 40));
    painter.fillRect(QRect(0, 0, 700, 60), gradient);
    for (int line = 0; line < 12; ++line)
        painter.drawText(20, 90 + 18 * line, QStringLiteral("Line %1 of the window's text, with words").arg(line));
    return image;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class PictureCompactionTest : public ::testing::Test
{
protected:
    // A new picture written with the fast encoding, as a capture writes it.
    PictureCompaction::Target capture(const QImage& image = screenshot())
    {
        return written(*PngEncoder::encode(image, PngEncoder::Effort::Fast));
    }
    PictureCompaction::Target written(const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("Quillory 2025-03-07 at 09.15.02.png"));
        writeFile(path, bytes);
        return PictureCompaction::target(QUuid::createUuid(), path, m_gate);
    }
    // Whatever the case, no temporary file is left beside the picture.
    void TearDown() override
    {
        for (const QString& name : QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(FileOperations::isTemporaryName(name)) << name.toStdString();
    }

    QTemporaryDir m_folder;
    EditSaveGate m_gate;
};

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
        EXPECT_EQ(QImage(target.path).hasAlphaChannel(), withAlpha);
        // The file it wrote is a new version: the old target no longer names it, and a second pass
        // finds nothing to gain.
        const QByteArray small = fileBytes(target.path);
        EXPECT_EQ(PictureCompaction::compact(target, m_gate), Result::Changed);
        EXPECT_EQ(PictureCompaction::compact(PictureCompaction::target(target.id, target.path, m_gate), m_gate),
                  Result::NotSmaller);
        EXPECT_EQ(fileBytes(target.path), small);
    }
}

// Whatever happened to the screenshot before the compaction began, the file stays as it is now.
TEST_F(PictureCompactionTest, PictureChangedBeforeCompactionStays)
{
    struct Case
    {
        const char* name;
        std::function<void(EditSaveGate&, const PictureCompaction::Target&)> change;
        Result result;
    };
    const QByteArray edited = *PngEncoder::encode(screenshot(true), PngEncoder::Effort::Fast);
    const Case cases[] = {
        {"edit save", [&](EditSaveGate& gate, const PictureCompaction::Target& target) {
             gate.writeIfCurrent(gate.ticket(target.id), [&](auto&, quint64) { writeFile(target.path, edited); });
         }, Result::Changed},
        {"revert to the same file", [](EditSaveGate& gate, const PictureCompaction::Target& target) {
             gate.invalidate(target.id, [] {});
         }, Result::Changed},
        {"deletion", [](EditSaveGate& gate, const PictureCompaction::Target& target) {
             gate.retire(target.id, [&] { QFile::remove(target.path); });
         }, Result::Changed},
        {"another program's rewrite", [&](EditSaveGate&, const PictureCompaction::Target& target) {
             writeFile(target.path, edited);
         }, Result::Changed},
        {"a link in its place", [&](EditSaveGate&, const PictureCompaction::Target& target) {
             const QString elsewhere = target.path + QStringLiteral(".elsewhere");
             QFile::rename(target.path, elsewhere);
             QFile::link(elsewhere, target.path);
         }, Result::Changed},
    };
    for (const Case& c : cases) {
        const PictureCompaction::Target target = capture();
        c.change(m_gate, target);
        const QByteArray before = fileBytes(target.path);

        const Result result = PictureCompaction::compact(target, m_gate);

        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(fileBytes(target.path), before) << c.name;
        EXPECT_EQ(QFileInfo(target.path).exists(), !before.isEmpty()) << c.name;
        QFile::remove(target.path + QStringLiteral(".elsewhere"));
        QFile::remove(target.path);
    }
}

// The change comes while the smaller file is being written, after the picture was read: the
// compaction must see it when it is about to replace the file.
TEST_F(PictureCompactionTest, PictureChangedDuringCompactionStays)
{
    const QByteArray edited = *PngEncoder::encode(screenshot(true), PngEncoder::Effort::Fast);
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
        const FileOperations::SystemCalls real = FileOperations::systemCalls();
        std::optional<QByteArray> afterChange;
        FileOperations::systemCalls().write = [&](int descriptor, const void* data, size_t size) {
            if (!afterChange) {
                change(m_gate, target.path, target.id);
                afterChange = fileBytes(target.path);
            }
            return ::write(descriptor, data, size);
        };

        const Result result = PictureCompaction::compact(target, m_gate);
        FileOperations::systemCalls() = real;

        ASSERT_TRUE(afterChange) << number;
        EXPECT_EQ(result, Result::Changed) << number;
        EXPECT_EQ(fileBytes(target.path), *afterChange) << number;
        QFile::remove(target.path);
        ++number;
    }
}

TEST_F(PictureCompactionTest, FileThatIsNoPictureStays)
{
    const PictureCompaction::Target target = written("not a PNG");

    EXPECT_EQ(PictureCompaction::compact(target, m_gate), Result::Unreadable);
    EXPECT_EQ(fileBytes(target.path), "not a PNG");
}

TEST_F(PictureCompactionTest, FailedWriteLeavesThePicture)
{
    const PictureCompaction::Target target = capture();
    const QByteArray fast = fileBytes(target.path);
    const FileOperations::SystemCalls real = FileOperations::systemCalls();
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
    PictureCompactor compactor(std::chrono::milliseconds(0));
    QSignalSpy compacted(&compactor, &PictureCompactor::compacted);

    compactor.schedule(target.id, target.path);
    EXPECT_FALSE(compacted.wait(300));
    EXPECT_EQ(fileBytes(target.path), fast);

    compactor.setEnabled(true);
    compactor.schedule(target.id, target.path);
    ASSERT_TRUE(compacted.wait(20000));
    EXPECT_EQ(compacted.front().at(0).toString(), target.path);
    EXPECT_EQ(compacted.front().at(1).value<PictureCompaction::Result>(), Result::Replaced);
    EXPECT_LT(fileBytes(target.path).size(), fast.size());
}
