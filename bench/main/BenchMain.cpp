// The main of every benchmark program that has none of its own: Google Benchmark's, and then the
// application object destroyed while Qt's globals still exist.

#include "../BenchApplication.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchApplication::instance().reset();
    return 0;
}
