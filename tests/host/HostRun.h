// Runs the host's command line in this process and splits what it printed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Host.h"
#include "StandInBackend.h"

namespace TestHost
{
    struct sRun
    {
        int mExitCode;
        std::string mOut;
        std::string mErr;

        // The "value ..." lines, as key=value maps (the kind, service or setting, under "kind").
        std::vector<std::map<std::string, std::string>> Values() const
        {
            std::vector<std::map<std::string, std::string>> wValues;
            std::istringstream wLines(mOut);
            std::string wLine;
            while (std::getline(wLines, wLine))
            {
                if (wLine.rfind("value ", 0) != 0)
                {
                    continue;
                }
                std::map<std::string, std::string> wFields;
                std::istringstream wWords(wLine.substr(6));
                std::string wWord;
                while (wWords >> wWord)
                {
                    const size_t wEqual = wWord.find('=');
                    if (wEqual == std::string::npos)
                    {
                        wFields["kind"] = wWord;
                    }
                    else
                    {
                        wFields[wWord.substr(0, wEqual)] = wWord.substr(wEqual + 1);
                    }
                }
                wValues.push_back(wFields);
            }
            return wValues;
        }

        std::string Summary() const
        {
            const size_t wAt = mOut.find("summary ");
            return wAt == std::string::npos ? std::string() : mOut.substr(wAt, mOut.find('\n', wAt) - wAt);
        }
    };

    inline sRun RunHost(std::vector<std::string> aArguments, const std::string& arInput = std::string())
    {
        aArguments.insert(aArguments.begin(), "ovel-host");
        std::vector<const char*> wArgv;
        for (const auto& wArgument : aArguments)
        {
            wArgv.push_back(wArgument.c_str());
        }
        std::istringstream wIn(arInput);
        std::ostringstream wOut;
        std::ostringstream wErr;
        const int wCode = Host::Main(static_cast<int>(wArgv.size()), wArgv.data(), wIn, wOut, wErr);
        StandIn::Reset();
        return {wCode, wOut.str(), wErr.str()};
    }

    inline std::string Example(const std::string& arName)
    {
        return std::string(OVEL_EXAMPLES_DIR) + "/" + arName;
    }

    // A file in the test temporary directory, named for this process: two suites running at once
    // (native and sanitizer builds side by side) never share one.
    inline std::string TempPath(const std::string& arName)
    {
        return ::testing::TempDir() + std::to_string(::getpid()) + "-" + arName;
    }

    // The example with back-to-back cycles, its register map where the example is, written to a
    // temporary file of that name; the file's path.
    inline std::string BackToBackExample(const std::string& arFileName)
    {
        std::ifstream wExample(Example("bristow-simulated.json"));
        std::string wText((std::istreambuf_iterator<char>(wExample)), std::istreambuf_iterator<char>());
        for (const auto& wEdit :
             {std::make_pair(std::string("\"cycle_ms\": 250"), std::string("\"cycle_ms\": 0")),
              std::make_pair(std::string("\"bristow-registers.json\""), "\"" + Example("bristow-registers.json") + "\"")})
        {
            const size_t wAt = wText.find(wEdit.first);
            EXPECT_NE(wAt, std::string::npos) << wEdit.first;
            if (wAt != std::string::npos)
            {
                wText.replace(wAt, wEdit.first.size(), wEdit.second);
            }
        }
        const std::string wPath = TempPath(arFileName);
        std::ofstream(wPath) << wText;
        return wPath;
    }
} // namespace TestHost
