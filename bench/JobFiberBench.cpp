// What a job's own stack costs (platform/JobFiber.h): starting a job on it, and one event round of
// a job, which goes back to the event loop and returns with the next round, beside the plain event
// round a job took before it had a stack of its own.
#include "BenchMain.h"
#include "platform/JobFiber.h"

#include <QCoreApplication>

using songdeck::platform::JobFiber;

namespace {

// A job of no work: the stack's making and the two switches.
void BM_RunEmptyJob(benchmark::State& state)
{
    int runs = 0;
    for (auto _ : state)
        JobFiber::Run([&runs] { ++runs; });
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunEmptyJob);

// Event rounds of a job on its stack: each goes back to the event loop and comes back.
void BM_JobEventRound(benchmark::State& state)
{
    constexpr int Rounds = 1000;
    for (auto _ : state) {
        JobFiber::Run([] {
            for (int i = 0; i < Rounds; ++i)
                JobFiber::ProcessEvents();
        });
    }
    state.SetItemsProcessed(state.iterations() * Rounds);
}
BENCHMARK(BM_JobEventRound);

// The plain event round a job took in its own loop before.
void BM_PlainEventRound(benchmark::State& state)
{
    for (auto _ : state)
        QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainEventRound);

}  // namespace

int main(int argc, char** argv)
{
    return songdeck::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
