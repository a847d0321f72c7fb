// The OpenMP entry points that Tesseract calls, running each parallel region on the calling thread.
//
// Tesseract's recogniser opens a parallel region for every step of every layer of its network:
// several hundred thousand for one large screenshot. The engines already share the cores, one per
// thread, so each region gets a team of one; yet libgomp still builds that team and ends it with a
// barrier that makes a futex system call, which cost about a fifth of all recognition time.
// The plugin is loaded binding its own symbols first (PluginLibrary::Binding::PluginFirst), so
// Tesseract's calls come here instead: a region's body runs at once, as the only member of its team,
// which is all a team of one does. The engines' threads belong to no OpenMP team, so the team queries
// Tesseract makes inside a region (libgomp's own) answer one thread, thread 0, as they should.
//
// Only the four entry points Tesseract imports are here; where the plugin is bound as the rest of
// the program (sanitizer builds), libgomp answers them all and nothing changes but the speed.

#include <QtGlobal>
#include <utility>

namespace {

// The sections of this thread's innermost parallel-sections region: the next to hand out and how
// many there are, numbered from 1 as OpenMP numbers them.
thread_local unsigned nextSection = 0;
thread_local unsigned sectionCount = 0;

} // namespace

extern "C" {

Q_DECL_EXPORT void GOMP_parallel(void (*body)(void*), void* data, unsigned /*threads*/, unsigned /*flags*/)
{
    body(data);
}

Q_DECL_EXPORT void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned /*threads*/, unsigned count,
                                          unsigned /*flags*/)
{
    const unsigned outerNext = std::exchange(nextSection, 1);
    const unsigned outerCount = std::exchange(sectionCount, count);
    body(data);
    nextSection = outerNext;
    sectionCount = outerCount;
}

// The next section for the team's one thread to run, or 0 when all have run.
Q_DECL_EXPORT unsigned GOMP_sections_next()
{
    return nextSection <= sectionCount ? nextSection++ : 0;
}

Q_DECL_EXPORT void GOMP_sections_end_nowait() {}

} // extern "C"
