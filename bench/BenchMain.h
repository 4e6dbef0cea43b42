#pragma once
// The main of a benchmark program that needs a Qt application object of kind App
// (QCoreApplication for event processing, QApplication for fonts and painting).
#include <benchmark/benchmark.h>

namespace songdeck::bench {

template <typename App>
int RunBenchmarks(int argc, char** argv)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace songdeck::bench
