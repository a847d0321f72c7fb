/*
 * Calls OpenMP entry points looked up through the text recognition plugin, and checks that their
 * work stays on the calling thread although four threads are asked for. runSections starts a
 * region whose body, sectionsBody, pulls section numbers until it gets 0 and records them in the
 * Region passed as its data. That body can start a second region midway, which tests nesting.
 */
#include "QuilloryCore/Plugins/PluginLibrary.h"
#include "QuilloryCore/Text/TesseractEngine.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Body = void(void*);
using Parallel = void(Body*, void*, unsigned threads, unsigned flags);
using ParallelSections = void(Body*, void*, unsigned threads, unsigned count, unsigned flags);
using SectionsNext = unsigned();
using SectionsEnd = void();

template <typename Signature> Signature* entry(const char* symbol)
{
    return PluginLibrary::function<Signature>(TesseractEngine::pluginName, symbol, TesseractEngine::pluginBinding);
}

struct Region
{
    unsigned count;
    // A section of this region that opens a region of its own while it runs, or 0.
    unsigned nestingSection = 0;
    // The body appends to these vectors without a lock, which relies on the region running on one
    // thread.
    std::vector<unsigned> ran = {};
    std::vector<std::thread::id> threads = {};
    std::vector<unsigned> nestedRan = {};
};

void runSections(Region& region);

// A region's body as a compiler outlines `#pragma omp parallel sections`: it takes sections until
// none is left.
void sectionsBody(void* data)
{
    Region& region = *static_cast<Region*>(data);
    for (unsigned section = entry<SectionsNext>("GOMP_sections_next")(); section;
         section = entry<SectionsNext>("GOMP_sections_next")()) {
        region.ran.push_back(section);
        region.threads.push_back(std::this_thread::get_id());
        if (section == region.nestingSection) {
            // The inner region needs its own section counter: for {4, 2} it runs 1 and 2 while the
            // outer one stands at 2, and the outer loop must then go on with 3.
            Region nested{2};
            runSections(nested);
            region.nestedRan = nested.ran;
        }
    }
    entry<SectionsEnd>("GOMP_sections_end_nowait")();
}

void runSections(Region& region)
{
    entry<ParallelSections>("GOMP_parallel_sections")(sectionsBody, &region, 4, region.count, 0);
}

void countCall(void* data)
{
    static_cast<std::vector<std::thread::id>*>(data)->push_back(std::this_thread::get_id());
}

} // namespace

TEST(SerialOpenMp, RunsEverySectionOnceInOrderOnTheCallingThread)
{
    // runSections calls the entry without a null check, so a failed lookup has to end the test
    // here.
    ASSERT_NE(entry<ParallelSections>("GOMP_parallel_sections"), nullptr);
    Region region{4, 2};

    runSections(region);

    EXPECT_EQ(region.ran, (std::vector<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(region.nestedRan, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(region.threads, std::vector<std::thread::id>(4, std::this_thread::get_id()));
}

TEST(SerialOpenMp, RunsAParallelBodyOnceOnTheCallingThread)
{
    ASSERT_NE(entry<Parallel>("GOMP_parallel"), nullptr);
    std::vector<std::thread::id> calls;

    entry<Parallel>("GOMP_parallel")(countCall, &calls, 4, 0);

    EXPECT_EQ(calls, std::vector<std::thread::id>{std::this_thread::get_id()});
}
