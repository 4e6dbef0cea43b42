#pragma once
// The main of a benchmark program that needs a Qt application object of kind App
// (QCoreApplication for event processing, QApplication for fonts and painting). Objects made
// during the runs that must go before the application object (widgets) go in atExit.
#include <benchmark/benchmark.h>
#include <functional>

namespace songdeck::bench {

template <typename App>
int RunBenchmarks(int argc, char** argv, const std::function<void()>& atExit = {})
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atExit)
        atExit();
    return 0;
}

}  // namespace songdeck::bench
