// The host's command line: options, the run, the printed values and the summary.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Host.h"
#include "StandInBackend.h"

namespace Host
{
    namespace
    {
        const char* const gscUsage =
            "usage: ovel-host [--plugin-dir DIR] [--cycles N] [--seconds S] [--verbose] CONFIG.json\n"
            "  Runs the product plug-in that CONFIG.json names against a Modbus RTU line (a serial device or\n"
            "  the built-in simulated slave) or against the local-I/O driver, and prints every value received.\n";

        // One printed line of texts from plug-ins and configurations: control bytes escaped, and
        // cut, however long the texts inside it were.
        std::string Line(const std::string& arText)
        {
            return StandIn::Printable(arText, 1000);
        }

        bool ParseCount(const std::string& arText, double& arValue)
        {
            char* wpEnd = nullptr;
            arValue = std::strtod(arText.c_str(), &wpEnd);
            return !arText.empty() && wpEnd != nullptr && *wpEnd == '\0' && arValue > 0.0;
        }

        // Values per cycle: "21,19,19"; a run of more than three equal counts as "19*500", and
        // "..." when cycles came after the last run kept.
        std::string Join(const sSummary& arSummary)
        {
            std::string wText;
            for (const auto& wRun : arSummary.mValuesPerCycle)
            {
                const std::string wCount = std::to_string(wRun.first);
                if (wRun.second > 3)
                {
                    wText += (wText.empty() ? "" : ",") + wCount + "*" + std::to_string(wRun.second);
                    continue;
                }
                for (std::uint64_t wIndex = 0; wIndex < wRun.second; ++wIndex)
                {
                    wText += (wText.empty() ? "" : ",") + wCount;
                }
            }
            if (arSummary.mValuesPerCycleCut)
            {
                wText += ",...";
            }
            return wText.empty() ? "-" : wText;
        }
    } // namespace

    int Main(int aArgc, const char* const* apArgv, std::istream& arIn, std::ostream& arOut, std::ostream& arErr)
    {
        std::string wPluginDirectory = OVEL_PLUGIN_DIR;
        std::string wConfigPath;
        double wCycles = 0.0;
        double wSeconds = 0.0;
        bool wVerbose = false;
        for (int wIndex = 1; wIndex < aArgc; ++wIndex)
        {
            const std::string wArg = apArgv[wIndex];
            const bool wHasNext = wIndex + 1 < aArgc;
            if (wArg == "--help" || wArg == "-h")
            {
                arOut << gscUsage;
                return EXIT_OK;
            }
            if (wArg == "--verbose")
            {
                wVerbose = true;
            }
            else if (wArg == "--plugin-dir" && wHasNext)
            {
                wPluginDirectory = apArgv[++wIndex];
            }
            else if (wArg == "--cycles" && wHasNext && ParseCount(apArgv[wIndex + 1], wCycles) &&
                     wCycles == static_cast<double>(static_cast<long long>(wCycles)))
            {
                ++wIndex;
            }
            else if (wArg == "--seconds" && wHasNext && ParseCount(apArgv[wIndex + 1], wSeconds))
            {
                ++wIndex;
            }
            else if (wArg.rfind("--", 0) != 0 && wConfigPath.empty())
            {
                wConfigPath = wArg;
            }
            else
            {
                arErr << "ovel-host: error: bad argument '" << Line(wArg) << "'\n" << gscUsage;
                return EXIT_USAGE;
            }
        }
        if (wConfigPath.empty())
        {
            arErr << "ovel-host: error: no configuration file given\n" << gscUsage;
            return EXIT_USAGE;
        }

        sHostConfig wConfig;
        std::string wError;
        if (!LoadConfig(wConfigPath, wConfig, wError))
        {
            arErr << "ovel-host: error: bad configuration " << Line(wConfigPath + ": " + wError) << "\n";
            return EXIT_BAD_CONFIGURATION;
        }
        if (wCycles > 0.0 || wSeconds > 0.0)
        {
            wConfig.mCycles = static_cast<std::uint64_t>(wCycles);
            wConfig.mSeconds = wSeconds;
        }
        StandIn::SetLogEcho(wVerbose);

        std::mutex wPrintMutex;
        Session wSession(wConfig, wPluginDirectory);
        wSession.SetValueSink([&](const sValue& arValue) {
            const std::string wLine = FormatValue(arValue);
            std::lock_guard<std::mutex> wLock(wPrintMutex);
            arOut << wLine << "\n" << std::flush;
        });
        std::vector<std::string> wWarnings;
        const eExitCode wCode = wSession.Open(wError, wWarnings);
        if (wCode != EXIT_OK)
        {
            arErr << "ovel-host: error: " << Line(wError) << "\n";
            return wCode;
        }
        // The run keeps only what it prints: the backend's log and system data histories and the
        // simulator's requests would grow for the whole run. Restored for in-process callers.
        struct sRecordingOff
        {
            bool mWas = StandIn::IsRecording();
            sRecordingOff() { StandIn::SetRecording(false); }
            ~sRecordingOff() { StandIn::SetRecording(mWas); }
        } wRecordingOff;
        if (wSession.Simulator() != nullptr)
        {
            wSession.Simulator()->SetRecording(false);
        }
        {
            std::lock_guard<std::mutex> wLock(wPrintMutex);
            if (wConfig.IsLocalIo())
            {
                arOut << Line("# driver " + wSession.DriverPlugin().Name() + " " + wSession.DriverPlugin().Version() +
                              ", product " + wSession.ProductPlugin().Name() + " " + wSession.ProductPlugin().Version() +
                              " (extension module " + wSession.ProductPlugin().ModuleVersion() + ")")
                      << "\n";
            }
            else
            {
                const auto& wLine = wSession.Driver()->GetLineSettings();
                std::ostringstream wHeader;
                wHeader << "# product " << wSession.ProductPlugin().Name() << " " << wSession.ProductPlugin().Version()
                        << " (extension module " << wSession.ProductPlugin().ModuleVersion() << ") on " << wLine.mDevice << " at "
                        << wLine.mBaudRate << " baud " << wLine.mDataBits << wLine.mParity << wLine.mStopBits;
                if (wConfig.mSimulated)
                {
                    wHeader << ", simulated slave " << wConfig.mRegisterMap.mSlave << " from " << wConfig.mRegisterMapPath;
                }
                arOut << Line(wHeader.str()) << "\n";
            }
            for (const auto& wWarning : wWarnings)
            {
                arErr << "ovel-host: warning: " << Line(wWarning) << "\n";
            }
            arOut << std::flush;
        }

        if (wConfig.IsLocalIo())
        {
            std::uint64_t wLineNumber = 0;
            bool wFed = true;
            const auto wFeed = [&](const sReading& arReading) {
                if (!wSession.Feed(arReading))
                {
                    wFed = false;
                }
            };
            if (wConfig.mReadingsFromInput)
            {
                std::string wText;
                while (wFed && std::getline(arIn, wText))
                {
                    ++wLineNumber;
                    sReading wReading;
                    bool wHasReading = false;
                    if (!ParseReadingLine(wText, wReading, wHasReading, wError))
                    {
                        arErr << "ovel-host: error: standard input line " << wLineNumber << ": " << Line(wError) << "\n";
                        return EXIT_BAD_CONFIGURATION;
                    }
                    if (wHasReading)
                    {
                        wFeed(wReading);
                    }
                }
            }
            else
            {
                for (const auto& wReading : wConfig.mReadings)
                {
                    wFeed(wReading);
                }
            }
            if (!wFed)
            {
                arErr << "ovel-host: error: driver " << Line(wSession.DriverPlugin().Name()) << " published no input interface\n";
                return EXIT_PLUGIN;
            }
            const sSummary wSummary = wSession.Summary();
            std::lock_guard<std::mutex> wLock(wPrintMutex);
            arOut << "summary readings=" << wSummary.mReadings << " values=" << wSummary.mValues << "\n" << std::flush;
            return EXIT_OK;
        }

        wSession.Start();
        if (wConfig.mCycles > 0)
        {
            // Generous: every request may wait out a response timeout and as long again for a quiet
            // line, and a lost line paces cycles by its reopening attempts.
            const auto& wLine = wConfig.mLine;
            const std::uint64_t wPerCycleMs =
                static_cast<std::uint64_t>(std::max(wLine.mCyclePeriodMs, wLine.mReopenMaxMs)) +
                (wConfig.mValues.size() + 2) * static_cast<std::uint64_t>(2 * wLine.mResponseTimeoutMs + 50);
            wSession.WaitForCycles(wConfig.mCycles, std::chrono::milliseconds(wConfig.mCycles * wPerCycleMs + 10000));
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(wConfig.mSeconds));
        }
        wSession.StopPolling();
        const sSummary wSummary = wSession.Summary();
        std::lock_guard<std::mutex> wLock(wPrintMutex);
        const double wBusMs = wSummary.mLine.mCycles > 0 ? static_cast<double>(wSummary.mLine.mModelledBusTimeUs) / 1000.0 /
                                                               static_cast<double>(wSummary.mLine.mCycles)
                                                         : 0.0;
        std::ostringstream wBus;
        wBus.precision(4);
        wBus << wBusMs;
        arOut << "summary cycles=" << wSummary.mLine.mCycles << " transactions=" << wSummary.mLine.mTransactions
              << " answered=" << wSummary.mLine.mAnswered << " timeouts=" << wSummary.mLine.mTimeouts
              << " errors=" << wSummary.mLine.mErrors << " broadcasts=" << wSummary.mLine.mBroadcasts
              << " values=" << wSummary.mValues << " values_per_cycle=" << Join(wSummary) << " bus_ms_per_cycle=" << wBus.str();
        if (wConfig.mSimulated)
        {
            arOut << " simulator_served=" << wSummary.mSimulatorServed;
        }
        arOut << "\n" << std::flush;
        return EXIT_OK;
    }
} // namespace Host
