// The operations the benchmark measures, each on an access layer prepared with N live requests and a
// constant-time driver; shared by the timed benchmark and the instruction-count driver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Bench
{
    class Operation
    {
    public:
        virtual ~Operation() = default;
        // The measured operation.
        virtual void Run() = 0;
        // Undoes what Run changed (not measured), so that every Run finds the same table.
        virtual void Restore() {}
        virtual bool Restores() const { return false; }
        // Values one Run handles (requests re-addressed, members answered): per-item figures divide by it.
        virtual std::size_t Items() const { return 1; }
        // Runs the operation once (and restores) and tells what it failed to do; empty when it did it all.
        virtual std::string Check() = 0;
    };

    struct sOperationKind
    {
        std::string mName;
        std::string mWhat;
        bool mScales; // measured at every count of Counts(); otherwise once
    };

    const std::vector<sOperationKind>& OperationKinds();
    // The numbers of live requests the scaling operations are measured at.
    const std::vector<std::size_t>& Counts();
    // Throws std::runtime_error for an unknown name or a setup the access layer refused.
    std::unique_ptr<Operation> MakeOperation(const std::string& arName, std::size_t aCount);
    // Clears the stand-in backend's recorded log every 1024th call: additions and removals log, and
    // millions of repetitions would otherwise fill the memory.
    void TrimLog(std::uint64_t aIteration);
} // namespace Bench
