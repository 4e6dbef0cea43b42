#pragma once
// The main of a benchmark program that needs a (headless) GUI application: list views,
// pictures, icons.
#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunBenchmarksInApplication(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
