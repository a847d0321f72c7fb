/*
 * Checks when memory kept for editing is given back. Each hold stands for an open session; ending
 * the last one starts a timer, and its firing empties the kept buffers and the prepared blur. The
 * tests find that timer and run it out at once instead of waiting. The state is shared by the
 * whole process, so each test first fills what it later measures.
 */
#include "Tarnel/Editor/EditorMemory.h"

#include "QuilloryCore/Annotation/BlurBrush.h"
#include "QuilloryCore/Image/LargeBuffer.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr std::size_t largeBytes = std::size_t(6) << 20;

QTimer& releaseTimer()
{
    // findChild() returns null for another name, so this relies on the timer's object name.
    return *EditorMemory::shared().findChild<QTimer*>(QStringLiteral("releaseTimer"));
}

// Runs the pending release out at once, as if its delay had passed.
void runRelease()
{
    ASSERT_TRUE(releaseTimer().isActive());
    releaseTimer().start(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return !releaseTimer().isActive(); }, 1000));
}

void freeOneLargeBuffer()
{
    LargeBuffer::release(LargeBuffer::allocate(largeBytes));
}

QImage picture()
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(20, 120, 200));
    return image;
}

TEST(EditorMemory, WhatEditingKeptIsReleasedOnlyOnceTheLastSessionHasGone)
{
    const QImage shot = picture();
    std::optional<EditorMemory::Hold> page(std::in_place);
    std::optional<EditorMemory::Hold> quickEditor(std::in_place);
    BlurBrush::blurredCopy(shot);
    freeOneLargeBuffer();
    ASSERT_TRUE(BlurBrush::preparedBlurredCopy(shot));
    ASSERT_GE(LargeBuffer::keptBytesNow(), largeBytes);

    // One of the two holds is still alive, so no countdown may start.
    page.reset();
    EXPECT_FALSE(releaseTimer().isActive());
    quickEditor.reset();
    runRelease();

    EXPECT_FALSE(BlurBrush::preparedBlurredCopy(shot));
    EXPECT_EQ(LargeBuffer::keptBytesNow(), 0u);
    // With no session open, a freed buffer is not kept at all.
    freeOneLargeBuffer();
    EXPECT_EQ(LargeBuffer::keptBytesNow(), 0u);

    const EditorMemory::Hold next;
    freeOneLargeBuffer();
    EXPECT_GE(LargeBuffer::keptBytesNow(), largeBytes);
}

TEST(EditorMemory, ASessionOpenedBeforeTheReleaseKeepsWhatThereIs)
{
    std::optional<EditorMemory::Hold> closing(std::in_place);
    freeOneLargeBuffer();
    closing.reset();
    ASSERT_TRUE(releaseTimer().isActive());

    const EditorMemory::Hold next;

    EXPECT_FALSE(releaseTimer().isActive());
    EXPECT_EQ(EditorMemory::shared().openSessions(), 1);
    EXPECT_GE(LargeBuffer::keptBytesNow(), largeBytes);
}

} // namespace
