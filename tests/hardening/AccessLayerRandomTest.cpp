// Seeded random operation sequences over the access layer, checked after every operation; a failure
// names its seed and the shortest failing sequence found by dropping operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AccessLayerHarness.h"

namespace
{
    using namespace Hardening;

    // With gcSteps operations each, a passing run applies 300 * 60 = 18000 operations.
    const std::uint32_t gcSeedCount = 300;
    const std::size_t gcSteps = 60;

    TEST(AccessLayerRandom, SeededSequencesKeepTheBookkeepingSound)
    {
        for (std::uint32_t wSeed = 1; wSeed <= gcSeedCount; ++wSeed)
        {
            const std::vector<sOperation> wOperations = RandomOperations(wSeed, gcSteps);
            std::size_t wFailedAt = 0;
            const std::string wFaults = RunOperations(wOperations, wFailedAt);
            if (wFaults.empty())
            {
                continue;
            }
            // Operations after the failing one cannot matter, so they go before the slower
            // shrinking. A teardown failure reports 61 for 60 operations, and min keeps the end
            // iterator in range.
            const std::vector<sOperation> wPrefix(
                wOperations.begin(), wOperations.begin() + static_cast<std::ptrdiff_t>(std::min(wFailedAt, wOperations.size())));
            const std::vector<sOperation> wShortest = Shrink(wPrefix);
            std::size_t wShortestFailedAt = 0;
            // The shortest sequence is run once more for its own faults, which can differ from
            // those of the full one.
            ADD_FAILURE() << "seed " << wSeed << " failed at operation " << wFailedAt << ":\n"
                          << wFaults << "shortest failing sequence (" << wShortest.size() << " operations):\n"
                          << Describe(wShortest) << "its faults:\n"
                          << RunOperations(wShortest, wShortestFailedAt);
            // Ends at the first failing seed, as shrinking replays sequences many times.
            return;
        }
    }
} // namespace
