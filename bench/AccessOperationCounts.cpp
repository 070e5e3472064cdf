// Runs the benchmark's operations for instruction counting under valgrind --tool=callgrind
// --collect-atstart=no: only the measured operation is collected, so the run's total instruction
// count divided by the repetitions is the cost of one operation. bench/callgrind-report drives it.
//
//   ovel-access-ops list                      the operations: name, "scales" or "fixed", what it measures
//   ovel-access-ops check [COUNT...]          runs each operation once at each count (default 10 100) and checks it
//   ovel-access-ops run NAME COUNT REPEATS    checks, then REPEATS collected runs; prints "items=I repeats=R"
#include <valgrind/callgrind.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "AccessOperations.h"
#include "StandInBackend.h"

namespace
{
    int Usage()
    {
        std::cerr << "usage: ovel-access-ops list | check [COUNT...] | run NAME COUNT REPEATS\n";
        return 2;
    }

    bool Scales(const std::string& arName)
    {
        for (const Bench::sOperationKind& wrKind : Bench::OperationKinds())
        {
            if (wrKind.mName == arName)
            {
                return wrKind.mScales;
            }
        }
        return false;
    }

    int Check(const std::vector<std::size_t>& arCounts)
    {
        int wFailures = 0;
        for (const Bench::sOperationKind& wrKind : Bench::OperationKinds())
        {
            const std::vector<std::size_t> wCounts = wrKind.mScales ? arCounts : std::vector<std::size_t>{0};
            for (std::size_t wCount : wCounts)
            {
                const std::string wLabel = wrKind.mScales ? wrKind.mName + "/" + std::to_string(wCount) : wrKind.mName;
                std::string wFault;
                try
                {
                    wFault = Bench::MakeOperation(wrKind.mName, wCount)->Check();
                }
                catch (const std::exception& arError)
                {
                    wFault = arError.what();
                }
                // A measured path that logs an error or a warning is not the path meant to be measured.
                for (const StandIn::LogEntry& wrEntry : StandIn::LogEntries())
                {
                    if (wFault.empty() && (wrEntry.mLevel == StandIn::LOG_ERROR || wrEntry.mLevel == StandIn::LOG_WARNING))
                    {
                        wFault = "logged '" + wrEntry.mText + "'";
                    }
                }
                StandIn::ClearLog();
                if (wFault.empty())
                {
                    std::cout << "ok " << wLabel << "\n";
                }
                else
                {
                    std::cout << "FAILED " << wLabel << ": " << wFault << "\n";
                    ++wFailures;
                }
            }
        }
        return wFailures == 0 ? 0 : 1;
    }

    int Run(const std::string& arName, std::size_t aCount, unsigned long aRepeats)
    {
        auto wpOperation = Bench::MakeOperation(arName, Scales(arName) ? aCount : 0);
        const std::string wFault = wpOperation->Check();
        if (!wFault.empty())
        {
            std::cerr << "ovel-access-ops: " << arName << " at " << aCount << ": " << wFault << "\n";
            return 1;
        }
        // A few uncollected runs first, so that one-time growth of the tables is not counted.
        for (std::uint64_t wRun = 1; wRun <= 3; ++wRun)
        {
            wpOperation->Run();
            wpOperation->Restore();
        }
        StandIn::ClearLog();
        for (std::uint64_t wRun = 1; wRun <= aRepeats; ++wRun)
        {
            CALLGRIND_TOGGLE_COLLECT;
            wpOperation->Run();
            CALLGRIND_TOGGLE_COLLECT;
            wpOperation->Restore();
            Bench::TrimLog(wRun);
        }
        std::cout << "items=" << wpOperation->Items() << " repeats=" << aRepeats << "\n";
        return 0;
    }
} // namespace

int main(int argc, char** argv)
{
    StandIn::SetLogEcho(false);
    const std::vector<std::string> wArgs(argv + 1, argv + argc);
    try
    {
        if (wArgs.size() == 1 && wArgs[0] == "list")
        {
            for (const Bench::sOperationKind& wrKind : Bench::OperationKinds())
            {
                std::cout << wrKind.mName << " " << (wrKind.mScales ? "scales" : "fixed") << " " << wrKind.mWhat << "\n";
            }
            return 0;
        }
        if (!wArgs.empty() && wArgs[0] == "check")
        {
            std::vector<std::size_t> wCounts;
            for (std::size_t wIndex = 1; wIndex < wArgs.size(); ++wIndex)
            {
                wCounts.push_back(std::stoul(wArgs[wIndex]));
            }
            return Check(wCounts.empty() ? std::vector<std::size_t>{10, 100} : wCounts);
        }
        if (wArgs.size() == 4 && wArgs[0] == "run")
        {
            const unsigned long wRepeats = std::stoul(wArgs[3]);
            return wRepeats == 0 ? Usage() : Run(wArgs[1], std::stoul(wArgs[2]), wRepeats);
        }
    }
    catch (const std::exception& arError)
    {
        std::cerr << "ovel-access-ops: " << arError.what() << "\n";
        return 1;
    }
    return Usage();
}
