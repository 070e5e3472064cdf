// Fuzzes operation sequences on one access layer: the bytes choose additions (groups 0 to 3), removals,
// re-addressing, answers with any error and bytes, refused driver calls and destruction; the harness
// checks the bookkeeping after every operation and what the teardown leaves behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AccessLayerHarness.h"

namespace
{
    const std::size_t gcMaxOperations = 64;

    [[noreturn]] void Fail(const std::vector<Hardening::sOperation>& arOperations, std::size_t aCount,
                           const std::string& arFaults)
    {
        const std::vector<Hardening::sOperation> wApplied(arOperations.begin(),
                                                          arOperations.begin() + static_cast<std::ptrdiff_t>(aCount));
        std::fprintf(stderr, "access sequence: after\n%s%s", Hardening::Describe(wApplied).c_str(), arFaults.c_str());
        std::abort();
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* apData, std::size_t aSize)
{
    const std::vector<Hardening::sOperation> wOperations = Hardening::DecodeOperations(apData, aSize, gcMaxOperations);
    Hardening::AccessLayerHarness wHarness;
    for (std::size_t wIndex = 0; wIndex < wOperations.size(); ++wIndex)
    {
        const std::string wFaults = wHarness.Apply(wOperations[wIndex]);
        if (!wFaults.empty())
        {
            Fail(wOperations, wIndex + 1, wFaults);
        }
    }
    const std::string wFaults = wHarness.Finish();
    if (!wFaults.empty())
    {
        Fail(wOperations, wOperations.size(), wFaults);
    }
    return 0;
}
