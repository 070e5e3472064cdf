// The stand-in backend as a program: loads plug-ins, builds their product, runs it, reports values.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CoreModule/SystemData.h"
#include "ExtensionModule/ExtensionManager.h"
#include "HostConfig.h"
#include "ModbusRtuDriver.h"
#include "ModbusSlaveSimulator.h"
#include "StandInObjects.h"

namespace ProductModule
{
    class VirtualProduct;
}

namespace Host
{
    // Exit codes of the host.
    enum eExitCode
    {
        EXIT_OK = 0,
        EXIT_USAGE = 1,
        EXIT_BAD_CONFIGURATION = 2,
        EXIT_PLUGIN = 3,      // missing or unloadable plug-in, missing entry point, refused registration
        EXIT_SERIAL_LINE = 4, // the serial device (or the simulator's pty) cannot be opened
        EXIT_PRODUCT = 5      // the product refused its driver or communication settings
    };

    // One value the backend received.
    struct sValue
    {
        std::uint64_t mCycle = 0; // Modbus: polling cycle from 1; local I/O: reading number from 1
        bool mIsReading = false;  // mCycle counts readings
        std::string mProduct;
        bool mIsSetting = false;
        std::uint16_t mChannel = 0;
        std::uint16_t mId = 0;
        std::string mName;
        int mStatus = 0;
        bool mIsText = false;
        double mValue = 0.0;
        std::string mText;
        int mUnit = 1;
    };

    constexpr size_t gscMaxValueRuns = 64;

    struct sSummary
    {
        StandIn::sLineStatistics mLine; // Modbus: mLine.mCycles counts the completed cycles
        std::uint64_t mSimulatorServed = 0;
        // Modbus: values per cycle from cycle 1 as runs of equal counts (count, cycles), at most
        // gscMaxValueRuns of them: a long run stays a few numbers, not one per cycle.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> mValuesPerCycle;
        bool mValuesPerCycleCut = false; // later cycles fell past the last run kept
        std::uint64_t mReadings = 0;
        std::uint64_t mValues = 0;
    };

    // One loaded deliverable and its four entry points. It stays loaded for the process's life.
    class Plugin
    {
    public:
        using TextFunction = std::string (*)();
        using RegisterFunction = bool (*)(StandIn::ExtensionManager&, int);

        // Return value: true when loaded with all four entry points; otherwise a one-line reason.
        bool Load(const std::string& arPath, std::string& arError);
        std::string Name() const { return mName; }
        std::string Version() const { return mVersion; }
        std::string ModuleVersion() const { return mModuleVersion; }
        bool Register(StandIn::ExtensionManager& arManager, int aIdentifier) const { return mpRegister(arManager, aIdentifier); }

    private:
        std::string mName;
        std::string mVersion;
        std::string mModuleVersion;
        RegisterFunction mpRegister = nullptr;
    };

    // A path as written, or a deliverable name found as <directory>/<name>.so.
    std::string ResolvePlugin(const sHostConfig& arConfig, const std::string& arPlugin, const std::string& arPluginDirectory);

    // One product on its driver, with the backend's side of it: identity card, system data,
    // extension manager, and for Modbus the line and the simulated slave.
    class Session
    {
    public:
        using ValueSink = std::function<void(const sValue&)>;
        // Called on the polling thread after each cycle (Modbus only).
        using CycleHook = std::function<void(const StandIn::sCycleReport&)>;

        Session(sHostConfig aConfig, std::string aPluginDirectory);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        void SetValueSink(ValueSink aSink);
        void SetCycleHook(CycleHook aHook);

        // Loads the plug-ins, opens the line (Modbus), registers and connects the product and
        // adds its requests. Return value: EXIT_OK, or the exit code with a one-line reason.
        // Warnings (a request the product refused) go to arWarnings.
        eExitCode Open(std::string& arError, std::vector<std::string>& arWarnings);
        // Modbus: starts polling.
        void Start();
        // Modbus: waits until aCycles cycles ran and were reported (their settings handed to the
        // sink, the cycle hook called), at most aTimeout. Return value: true when reached.
        bool WaitForCycles(std::uint64_t aCycles, std::chrono::milliseconds aTimeout);
        // Modbus: stops polling after the current transaction.
        void StopPolling();
        // Local I/O: one reading through the published input interface. Return value: false
        // when no input interface is published.
        bool Feed(const sReading& arReading);
        // Withdraws one request of the product, as the backend does.
        bool RemoveRequest(const sValueEntry& arEntry);
        // Destroys the product (its requests are withdrawn by it), keeping driver and line.
        void DestroyProduct();

        sSummary Summary() const;
        const sHostConfig& Config() const { return mConfig; }
        StandIn::ModbusSlaveSimulator* Simulator() { return mpSimulator.get(); }
        StandIn::ModbusRtuDriver* Driver() { return mpModbusDriver.get(); }
        std::shared_ptr<ProductModule::VirtualProduct> Product() const { return mpProduct; }
        const Plugin& ProductPlugin() const { return mPlugin; }
        const Plugin& DriverPlugin() const { return mDriverPlugin; }

    private:
        eExitCode OpenModbusLine(std::string& arError);
        eExitCode RegisterProduct(std::string& arError);
        void OnRawData(ProductModule::VirtualProduct& arProduct, const CoreModule::RawData& arData,
                       CoreModule::eSystemDataType aType);
        void OnCycle(const StandIn::sCycleReport& arReport);
        void OnSystemData(const StandIn::SystemData& arData, const StandIn::SystemData::sUpdate& arUpdate);

        sHostConfig mConfig;
        std::string mPluginDirectory;
        Plugin mPlugin;
        Plugin mDriverPlugin;
        std::unique_ptr<StandIn::ModbusSlaveSimulator> mpSimulator;
        std::shared_ptr<StandIn::ModbusRtuDriver> mpModbusDriver;
        std::shared_ptr<ExtensionModule::IFieldbusDriver> mpDriver;
        std::unique_ptr<StandIn::ExtensionManager> mpManager;
        std::shared_ptr<ProductModule::VirtualProduct> mpProduct;
        std::vector<std::unique_ptr<StandIn::SystemData>> mSystemData;
        // Settings are reported from their system data: a product may take a setting value
        // into its system datum without the base's receiver (and so without the raw data
        // observer). Updates wait in mPendingSettings, under mMutex, for the end of the cycle.
        std::map<const StandIn::SystemData*, const sValueEntry*> mSettingEntries;
        std::vector<std::pair<const sValueEntry*, StandIn::SystemData::sUpdate>> mPendingSettings;
        std::string mProductName;

        mutable std::mutex mMutex; // never held while calling into the product or the driver
        std::condition_variable mCycleReported;
        std::uint64_t mReportedCycles = 0;
        ValueSink mSink;
        CycleHook mCycleHook;
        std::uint64_t mCurrentCycle = 1;
        std::uint64_t mReadings = 0;
        std::uint64_t mValues = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> mValuesPerCycle;
        bool mValuesPerCycleCut = false;
        std::uint64_t mValuesThisCycle = 0;
    };

    // The program: parses options, runs the configuration, prints values and the summary.
    // Return value: the exit code.
    int Main(int aArgc, const char* const* apArgv, std::istream& arIn, std::ostream& arOut, std::ostream& arErr);

    // The line printed for one value: "value cycle=1 product=BRISTOW service channel=0 id=1 ...";
    // "reading=" instead of "cycle=" for local inputs.
    std::string FormatValue(const sValue& arValue);
} // namespace Host
