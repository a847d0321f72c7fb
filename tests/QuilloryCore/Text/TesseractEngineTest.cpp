/*
 * Checks that each thread gets its own engine, and none when the language data cannot be found.
 */
#include "QuilloryCore/Text/TesseractEngine.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <thread>

namespace {

TesseractEngine* engineOfNewThread()
{
    TesseractEngine* engine = nullptr;
    // A fresh thread has no engine yet, so the changed environment takes effect; joining ensures
    // the pointer is written before it is read.
    std::thread([&] { engine = TesseractEngine::forCurrentThread(); }).join();
    return engine;
}

} // namespace

TEST(TesseractEngine, StartsOnlyWithLanguageData)
{
    // The pointer outlives its thread, whose engine is gone: only whether there was one counts.
    EXPECT_NE(engineOfNewThread(), nullptr);

    const QByteArray saved = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", "/nonexistent/tessdata");
    EXPECT_EQ(engineOfNewThread(), nullptr);
    // A null value means the variable was unset, which differs from empty.
    if (saved.isNull())
        qunsetenv("TESSDATA_PREFIX");
    else
        qputenv("TESSDATA_PREFIX", saved);
}

TEST(TesseractEngine, EachThreadKeepsItsOwnEngine)
{
    TesseractEngine* first = TesseractEngine::forCurrentThread();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TesseractEngine::forCurrentThread(), first);
    std::thread([&] { EXPECT_NE(TesseractEngine::forCurrentThread(), first); }).join();
}
