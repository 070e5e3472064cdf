// Google Benchmark timings of the access layer's operations (see AccessOperations.h for what each measures).
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <iostream>

#include "AccessOperations.h"
#include "StandInBackend.h"

namespace
{
    void Measure(benchmark::State& arState, const std::string& arName, std::size_t aCount, const std::string& arRunCounter,
                 const std::string& arRestoreCounter)
    {
        std::unique_ptr<Bench::Operation> wpOperation;
        try
        {
            wpOperation = Bench::MakeOperation(arName, aCount);
        }
        catch (const std::exception& arError)
        {
            arState.SkipWithError(arError.what());
            return;
        }
        std::uint64_t wRuns = 0;
        if (wpOperation->Restores())
        {
            // The pair (the operation, then its restoring counterpart) keeps the table at N: the pair is
            // what Google Benchmark times, and each half is clocked on its own into a counter.
            using Clock = std::chrono::steady_clock;
            Clock::duration wRunTime{};
            Clock::duration wRestoreTime{};
            for (auto _ : arState)
            {
                const auto wStart = Clock::now();
                wpOperation->Run();
                const auto wMiddle = Clock::now();
                wpOperation->Restore();
                wRestoreTime += Clock::now() - wMiddle;
                wRunTime += wMiddle - wStart;
                Bench::TrimLog(++wRuns);
            }
            arState.counters[arRunCounter] =
                benchmark::Counter(std::chrono::duration<double>(wRunTime).count(), benchmark::Counter::kAvgIterations);
            arState.counters[arRestoreCounter] =
                benchmark::Counter(std::chrono::duration<double>(wRestoreTime).count(), benchmark::Counter::kAvgIterations);
        }
        else
        {
            for (auto _ : arState)
            {
                wpOperation->Run();
                Bench::TrimLog(++wRuns);
            }
        }
        if (wpOperation->Items() > 1)
        {
            // Seconds per request re-addressed or per member answered.
            arState.counters["per_item"] =
                benchmark::Counter(static_cast<double>(wpOperation->Items()),
                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        }
        StandIn::ClearLog();
    }

    // A removal is measured with its re-addition: "remove+add/<layout>/N" reports both halves.
    void Register(const Bench::sOperationKind& arKind, std::size_t aCount)
    {
        if (arKind.mName.rfind("add/", 0) == 0)
        {
            return;
        }
        const bool wPair = arKind.mName.rfind("remove/", 0) == 0;
        const std::string wBase = wPair ? "remove+add/" + arKind.mName.substr(7) : arKind.mName;
        const std::string wName = aCount == 0 ? wBase : wBase + "/" + std::to_string(aCount);
        auto* wpBenchmark = benchmark::RegisterBenchmark(wName.c_str(), [arKind, aCount](benchmark::State& arState) {
            Measure(arState, arKind.mName, aCount, "remove", "add");
        });
        wpBenchmark->Unit(benchmark::kNanosecond);
    }
} // namespace

int main(int argc, char** argv)
{
    // The stand-in backend records the log and prints nothing unless asked to.
    StandIn::SetLogEcho(false);
    for (const Bench::sOperationKind& wrKind : Bench::OperationKinds())
    {
        if (!wrKind.mScales)
        {
            Register(wrKind, 0);
            continue;
        }
        for (std::size_t wCount : Bench::Counts())
        {
            Register(wrKind, wCount);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
