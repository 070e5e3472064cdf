// Helpers to look up entries of the stand-in backend's recorded log.
#pragma once

#include <string>
#include <vector>

#include "StandInBackend.h"

namespace TestSupport
{
    // Entries of one origin, oldest first.
    inline std::vector<StandIn::LogEntry> EntriesFrom(const std::string& arOrigin)
    {
        std::vector<StandIn::LogEntry> wResult;
        for (const auto& wEntry : StandIn::LogEntries())
        {
            if (wEntry.mOrigin == arOrigin)
            {
                wResult.push_back(wEntry);
            }
        }
        return wResult;
    }

    // Number of entries with exactly that level and text.
    inline int CountLog(StandIn::eLogLevel aLevel, const std::string& arText)
    {
        int wCount = 0;
        for (const auto& wEntry : StandIn::LogEntries())
        {
            if (wEntry.mLevel == aLevel && wEntry.mText == arText && !wEntry.mOriginOnly)
            {
                ++wCount;
            }
        }
        return wCount;
    }

    // "level|module|origin|text" lines, for whole-log comparisons in tests.
    inline std::vector<std::string> LogLines()
    {
        static const char* const scLevels[] = {"E", "W", "I", "D"};
        std::vector<std::string> wLines;
        for (const auto& wEntry : StandIn::LogEntries())
        {
            wLines.push_back(std::string(scLevels[wEntry.mLevel]) + "|" + std::to_string(wEntry.mModule) + "|" + wEntry.mOrigin +
                             (wEntry.mOriginOnly ? std::string() : "|" + wEntry.mText));
        }
        return wLines;
    }
} // namespace TestSupport
