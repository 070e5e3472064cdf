// The host: plug-in loading, the product's backend side, the Modbus line or local inputs, reports.
#include "Host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ProductModule/ProductIdentityCard.h"
#include "ProductModule/VirtualProduct.h"
#include "StandInBackend.h"

namespace Host
{
    namespace
    {
        // Passed to the driver plug-in's register function; the product plug-in gets
        // mConfig.mProductIdentifier instead.
        constexpr int gscDriverIdentifier = 100;

        std::string Number(double aValue)
        {
            // Twelve significant digits in the stream's default notation, so trailing zeros are
            // dropped: 21.50 prints as "21.5". From 1e12 on the output switches to exponent form,
            // "1e+12".
            std::ostringstream wStream;
            wStream << std::setprecision(12) << aValue;
            return wStream.str();
        }

        // Texts are printed quoted, with quotes, backslashes and control bytes escaped.
        std::string Quoted(const std::string& arText)
        {
            std::string wResult = "\"";
            // The loop variable is unsigned on purpose. As a signed char, a byte of 0x80 or above
            // would be negative, pass the "below 0x20" test and be escaped; this way UTF-8 text
            // goes through unchanged.
            for (unsigned char wChar : arText)
            {
                if (wChar == '"' || wChar == '\\')
                {
                    wResult += '\\';
                    wResult += static_cast<char>(wChar);
                }
                else if (wChar < 0x20 || wChar == 0x7F)
                {
                    // The escape takes four characters and a terminator, for example \x0A for a
                    // line feed, so eight bytes are enough.
                    char wEscape[8];
                    std::snprintf(wEscape, sizeof(wEscape), "\\x%02X", wChar);
                    wResult += wEscape;
                }
                else
                {
                    wResult += static_cast<char>(wChar);
                }
            }
            return wResult + "\"";
        }

        // A name printed bare when it is one plain word, else quoted: a space, quote or control
        // byte in it could otherwise forge a field or a whole line of the output.
        std::string Name(const std::string& arName)
        {
            for (unsigned char wChar : arName)
            {
                // The bound is <= 0x20 here but < 0x20 in Quoted: a space forces the quotes, yet
                // needs no escape once inside them. "Room 1" is printed quoted, "Room1" bare.
                if (wChar <= 0x20 || wChar == 0x7F || wChar == '"' || wChar == '\\' || wChar == '=')
                {
                    return Quoted(arName);
                }
            }
            return arName;
        }

        // Settings and services are numbered apart: setting 0/1 and service 0/1 are two entries.
        // The first match wins, and nullptr means the configuration doesn't list the value. The
        // result points into arConfig.mValues, so it holds only while that vector is left
        // unchanged.
        const sValueEntry* FindEntry(const sHostConfig& arConfig, bool aIsSetting, std::uint16_t aChannel, std::uint16_t aId)
        {
            for (const auto& wEntry : arConfig.mValues)
            {
                if (wEntry.mIsSetting == aIsSetting && wEntry.mChannel == aChannel && wEntry.mId == aId)
                {
                    return &wEntry;
                }
            }
            return nullptr;
        }

        // A manager's list of registered products or drivers.
        template <typename Entry>
        using RegisteredList = std::vector<std::pair<int, std::shared_ptr<Entry>>> (StandIn::ExtensionManager::*)() const;

        // Loads the plug-in at arPath and has it register exactly one entry more in the list
        // apList gives; that entry goes to arpEntry. apWhat names the entry when none came.
        template <typename Entry>
        eExitCode LoadAndRegister(Plugin& arPlugin, const std::string& arPath, StandIn::ExtensionManager& arManager,
                                  int aIdentifier, RegisteredList<Entry> apList, const char* apWhat,
                                  std::shared_ptr<Entry>& arpEntry, std::string& arError)
        {
            if (!arPlugin.Load(arPath, arError))
            {
                return EXIT_PLUGIN;
            }
            // The size is taken before registering because the manager may already hold entries.
            // Comparing with it catches a plug-in that returns true but added nothing, or added
            // more than one entry.
            const size_t wBefore = (arManager.*apList)().size();
            if (!arPlugin.Register(arManager, aIdentifier) || (arManager.*apList)().size() != wBefore + 1)
            {
                arError = "plug-in " + arPath + " registered no " + apWhat;
                return EXIT_PLUGIN;
            }
            // The new entry is taken from the end of the list. The shared pointer is copied, so
            // the manager and the caller both own the entry, and both must let go before it is
            // destroyed.
            arpEntry = (arManager.*apList)().back().second;
            return EXIT_OK;
        }
    } // namespace

    std::string FormatValue(const sValue& arValue)
    {
        // Fields are separated by single spaces, which is why product and name pass through Name
        // and text through Quoted. A name is left out when empty, but a text is printed even when
        // empty, as text="", so each line has either a text or a value field.
        std::ostringstream wLine;
        wLine << "value " << (arValue.mIsReading ? "reading=" : "cycle=") << arValue.mCycle
              << " product=" << Name(arValue.mProduct) << (arValue.mIsSetting ? " setting" : " service")
              << " channel=" << arValue.mChannel << " id=" << arValue.mId;
        if (!arValue.mName.empty())
        {
            wLine << " name=" << Name(arValue.mName);
        }
        wLine << " status=" << StatusName(arValue.mStatus);
        if (arValue.mIsText)
        {
            wLine << " text=" << Quoted(arValue.mText);
        }
        else
        {
            wLine << " value=" << Number(arValue.mValue);
        }
        wLine << " unit=" << UnitName(arValue.mUnit);
        return wLine.str();
    }

    bool Plugin::Load(const std::string& arPath, std::string& arError)
    {
        // Checked ahead of dlopen so that a wrong path gives this short message and not the
        // loader's own wording.
        if (access(arPath.c_str(), R_OK) != 0)
        {
            arError = "plug-in " + arPath + " not found";
            return false;
        }
        // As the backend loads them: every symbol now, nothing shared with other plug-ins.
        void* wpHandle = dlopen(arPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (wpHandle == nullptr)
        {
            // dlerror may return null, and adding a null char pointer to a std::string is
            // undefined, hence the fallback text below. It also clears the stored error, so it is
            // called once and the result kept.
            const char* wpError = dlerror();
            arError = "cannot load plug-in " + arPath + ": " + (wpError != nullptr ? wpError : "unknown error");
            return false;
        }
        // The order matters: the indices 0 to 3 used after the loop pick the symbols by their
        // position here. A new entry point needs its name, a larger array and loop bound, and its
        // own cast.
        const char* const wNames[] = {"GetExtensionModuleVersion", "GetExtensionVersion", "GetExtensionName",
                                      "RegisterExtension"};
        void* wSymbols[4] = {};
        for (int wIndex = 0; wIndex < 4; ++wIndex)
        {
            wSymbols[wIndex] = dlsym(wpHandle, wNames[wIndex]);
            if (wSymbols[wIndex] == nullptr)
            {
                arError = "plug-in " + arPath + " does not export " + wNames[wIndex];
                return false; // stays loaded: unloading would lose symbols in sanitizer reports
            }
        }
        // The casts are unchecked: a plug-in whose functions have other signatures still loads and
        // then fails in undefined ways. The three texts are fetched once and kept. mpRegister is
        // set only when all four symbols were found, so after a failed first Load it is still null
        // and Register must not be called.
        mModuleVersion = reinterpret_cast<TextFunction>(wSymbols[0])();
        mVersion = reinterpret_cast<TextFunction>(wSymbols[1])();
        mName = reinterpret_cast<TextFunction>(wSymbols[2])();
        mpRegister = reinterpret_cast<RegisterFunction>(wSymbols[3]);
        return true;
    }

    std::string ResolvePlugin(const sHostConfig& arConfig, const std::string& arPlugin, const std::string& arPluginDirectory)
    {
        // "Sample" becomes <plug-in directory>/Sample.so, while "Sample.so" and "lib/Sample" count
        // as paths and are resolved against the configuration's directory. The size test must come
        // first: for a shorter name size() - 3 would wrap around and compare would throw.
        if (arPlugin.find('/') == std::string::npos &&
            (arPlugin.size() < 3 || arPlugin.compare(arPlugin.size() - 3, 3, ".so") != 0))
        {
            return arPluginDirectory + "/" + arPlugin + ".so";
        }
        return Resolve(arConfig.mDirectory, arPlugin);
    }

    // Nothing is loaded or opened here; that is left to Open, which can report an error. Only the
    // empty manager is created, so the destructor can rely on it even if Open was never called.
    Session::Session(sHostConfig aConfig, std::string aPluginDirectory)
        : mConfig(std::move(aConfig)), mPluginDirectory(std::move(aPluginDirectory)),
          mpManager(std::make_unique<StandIn::ExtensionManager>())
    {
    }

    Session::~Session()
    {
        // The order of this teardown matters. The product goes first, while its driver and the
        // system data it was given by raw pointer still exist. Then polling stops, and only
        // afterwards are the observers removed, since they call back into this session.
        DestroyProduct();
        if (mpModbusDriver)
        {
            mpModbusDriver->Stop();
        }
        StandIn::SetRawDataObserver(nullptr);
        StandIn::SetSystemDataObserver(nullptr);
        mpManager->Clear();
        // For Modbus, mpDriver and mpModbusDriver share one driver, so both must be reset to
        // release it. The simulator goes last because it provides the device the driver has open.
        mpDriver.reset();
        mpModbusDriver.reset();
        mSystemData.clear();
        mpSimulator.reset();
    }

    // The callbacks copy the sink under the lock and call the copy after releasing it. A new sink
    // therefore counts from the next value on, and a call already under way may still reach the
    // old one after this returns.
    void Session::SetValueSink(ValueSink aSink)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mSink = std::move(aSink);
    }

    void Session::SetCycleHook(CycleHook aHook)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mCycleHook = std::move(aHook);
    }

    eExitCode Session::OpenModbusLine(std::string& arError)
    {
        // A copy, so that putting in the simulator's device path leaves mConfig as it was read.
        StandIn::sSerialLineSettings wLine = mConfig.mLine;
        if (mConfig.mSimulated)
        {
            mpSimulator = std::make_unique<StandIn::ModbusSlaveSimulator>(mConfig.mRegisterMap);
            if (!mpSimulator->Start(arError))
            {
                return EXIT_SERIAL_LINE;
            }
            wLine.mDevice = mpSimulator->DevicePath();
        }
        mpModbusDriver = std::make_shared<StandIn::ModbusRtuDriver>(wLine);
        if (!mpModbusDriver->Open(arError))
        {
            return EXIT_SERIAL_LINE;
        }
        // Observer and limit are set before Start activates the driver, so the first cycle is
        // already reported and limited. The lambda holds a bare this, which is why the destructor
        // stops the driver before members go.
        mpModbusDriver->SetCycleObserver([this](const StandIn::sCycleReport& arReport) { OnCycle(arReport); });
        // A run of N cycles never starts cycle N + 1: its first values would be printed before the stop.
        mpModbusDriver->SetCycleLimit(mConfig.mCycles);
        // From here on Open handles both kinds of driver through mpDriver. mpModbusDriver stays
        // empty for local inputs, and that is how the other methods tell the two modes apart.
        mpDriver = mpModbusDriver;
        return EXIT_OK;
    }

    eExitCode Session::RegisterProduct(std::string& arError)
    {
        return LoadAndRegister(mPlugin, ResolvePlugin(mConfig, mConfig.mPlugin, mPluginDirectory), *mpManager,
                               mConfig.mProductIdentifier, &StandIn::ExtensionManager::GetProducts, "product", mpProduct,
                               arError);
    }

    eExitCode Session::Open(std::string& arError, std::vector<std::string>& arWarnings)
    {
        // Installed before any plug-in code runs, so nothing the product reports while it is being
        // set up is missed. They are set outside this object and capture this; the destructor
        // removes them, also after a failed Open.
        StandIn::SetRawDataObserver([this](ProductModule::VirtualProduct& arProduct, const CoreModule::RawData& arData,
                                           CoreModule::eSystemDataType aType) { OnRawData(arProduct, arData, aType); });
        StandIn::SetSystemDataObserver([this](const StandIn::SystemData& arData, const StandIn::SystemData::sUpdate& arUpdate) {
            OnSystemData(arData, arUpdate);
        });
        eExitCode wCode = EXIT_OK;
        if (mConfig.IsLocalIo())
        {
            // The || chain stops at the first failure and leaves its exit code in wCode, so the
            // product plug-in is not touched when the driver plug-in failed.
            if ((wCode = LoadAndRegister(mDriverPlugin, ResolvePlugin(mConfig, mConfig.mDriverPlugin, mPluginDirectory),
                                         *mpManager, gscDriverIdentifier, &StandIn::ExtensionManager::GetDrivers,
                                         "fieldbus driver", mpDriver, arError)) != EXIT_OK ||
                (wCode = RegisterProduct(arError)) != EXIT_OK)
            {
                return wCode;
            }
        }
        else
        {
            // The plug-in first, so that a missing plug-in is reported before any line is opened.
            if ((wCode = RegisterProduct(arError)) != EXIT_OK || (wCode = OpenModbusLine(arError)) != EXIT_OK)
            {
                return wCode;
            }
        }

        auto wpCard = std::make_shared<StandIn::ProductIdentityCard>();
        // The driver's own name is the key for the card's data and for ConnectFieldbus alike. The
        // two must agree for the product to find its card data.
        const std::string wFieldbusType = mpDriver->GetName();
        if (mConfig.mHasGroups)
        {
            wpCard->SetGroupData(wFieldbusType, mConfig.mGroups);
        }
        for (const auto& wEntry : mConfig.mValues)
        {
            // Entries outside the card are not lost: their configured records go straight to the
            // product with the requests further down.
            if (!wEntry.mInCard)
            {
                continue;
            }
            if (wEntry.mIsSetting)
            {
                wpCard->SetSettingData(wFieldbusType, wEntry.mChannel, wEntry.mId, wEntry.mSetting);
            }
            else
            {
                wpCard->SetServiceData(wFieldbusType, wEntry.mChannel, wEntry.mId, wEntry.mService);
            }
        }
        StandIn::ProductSide(*mpProduct).SetProductIdentityCard(wpCard);
        if (!mConfig.mProductType.empty())
        {
            StandIn::ProductSide(*mpProduct).SetConfiguredProductType(mConfig.mProductType);
        }
        StandIn::ProductSide(*mpProduct).ConnectFieldbus(wFieldbusType, mpDriver);
        // Read after the configured type was set, and kept as a copy: OnRawData must not ask the
        // product itself, which may already be in its destructor.
        mProductName = mpProduct->GetProductType();
        // Marks the end of the log so that a refusal is explained only by entries written from
        // here on.
        const size_t wLogBefore = StandIn::LogEntries().size();
        for (const auto& wEntry : mConfig.mValues)
        {
            // Each datum is held by its own unique_ptr, so its address stays the same when the
            // vector grows. The product and the keys of mSettingEntries depend on that address.
            mSystemData.push_back(std::make_unique<StandIn::SystemData>(wEntry.mId, wEntry.mFormat));
            if (wEntry.mIsSetting)
            {
                StandIn::ProductSide(*mpProduct).AttachSetting(wEntry.mChannel, mSystemData.back().get());
                // The lock is taken only after AttachSetting has returned, in keeping with the
                // rule that mMutex is not held during product calls. The stored pointer leads into
                // mConfig.mValues, which must not be resized while the session lives.
                std::lock_guard<std::mutex> wLock(mMutex);
                mSettingEntries[mSystemData.back().get()] = &wEntry;
            }
            else
            {
                StandIn::ProductSide(*mpProduct).AttachSystemData(wEntry.mChannel, mSystemData.back().get());
            }
        }
        if (!mpProduct->InitializeCommunication(mpDriver, mConfig.mCommunication))
        {
            std::string wReason;
            const auto wLog = StandIn::LogEntries();
            // Later matches overwrite earlier ones, so the last non-empty error is the one shown.
            for (size_t wIndex = wLogBefore; wIndex < wLog.size(); ++wIndex)
            {
                if (wLog[wIndex].mLevel == StandIn::LOG_ERROR && !wLog[wIndex].mText.empty())
                {
                    wReason = wLog[wIndex].mText;
                }
            }
            const auto wAddress = mConfig.mCommunication.find("address");
            arError = "product " + mPlugin.Name() + " refused its driver " + wFieldbusType +
                      " or its communication settings (address \"" +
                      StandIn::Printable(wAddress != mConfig.mCommunication.end() ? wAddress->second : std::string()) + "\")" +
                      (wReason.empty() ? std::string() : ": " + wReason);
            return EXIT_PRODUCT;
        }
        // The product gets the configured record, or an unconfigured one to complete from the card.
        const auto wAddRequest = [this](const sValueEntry& arEntry, auto aRecord) {
            // The record is a by-value copy, so clearing it leaves the configuration alone. One
            // generic lambda serves settings and services: decltype yields an empty record of
            // whichever type came in. The identifier is set afterwards because the reset would
            // wipe it.
            if (arEntry.mInCard)
            {
                aRecord = decltype(aRecord)();
            }
            aRecord.mId = arEntry.mId;
            return mpProduct->AddFieldbusRequest(arEntry.mChannel, arEntry.mId, aRecord);
        };
        for (const auto& wEntry : mConfig.mValues)
        {
            const bool wAdded = wEntry.mIsSetting ? wAddRequest(wEntry, wEntry.mSetting) : wAddRequest(wEntry, wEntry.mService);
            // An initial value is given only to a service whose request was accepted.
            if (wAdded && !wEntry.mIsSetting && wEntry.mHasInitialValue)
            {
                mpProduct->SetInitialValue(wEntry.mChannel, wEntry.mId, wEntry.mInitialValue, true);
            }
            // A refused request does not fail Open: the others are still added and EXIT_OK is
            // returned. A warning reads like "product P refused the request for service 0/3
            // (Flow)".
            if (!wAdded)
            {
                arWarnings.push_back("product " + mPlugin.Name() + " refused the request for " +
                                     (wEntry.mIsSetting ? "setting" : "service") + " " + std::to_string(wEntry.mChannel) + "/" +
                                     std::to_string(wEntry.mId) +
                                     (wEntry.mName.empty() ? std::string() : " (" + wEntry.mName + ")"));
            }
        }
        return EXIT_OK;
    }

    void Session::Start()
    {
        // With local inputs there is nothing to start; values arise only when Feed is called.
        if (mpModbusDriver)
        {
            mpModbusDriver->Activate();
        }
    }

    bool Session::WaitForCycles(std::uint64_t aCycles, std::chrono::milliseconds aTimeout)
    {
        if (!mpModbusDriver)
        {
            return false;
        }
        // The driver counts a cycle before its observer ran: wait for the report instead.
        std::unique_lock<std::mutex> wLock(mMutex);
        // Returns at once if the count was already reached, and on timeout gives the predicate's
        // last result. Don't wait for the current cycle from inside the cycle hook: the count
        // rises only after the hook returns, so that wait could only time out.
        return mCycleReported.wait_for(wLock, aTimeout, [&] { return mReportedCycles >= aCycles; });
    }

    void Session::StopPolling()
    {
        if (mpModbusDriver)
        {
            mpModbusDriver->Stop();
        }
    }

    bool Session::Feed(const sReading& arReading)
    {
        ExtensionModule::ILocalIoDriver* wpInputs = StandIn::PublishedLocalIoDriver();
        if (wpInputs == nullptr)
        {
            return false;
        }
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            // The number is set before the input is passed on, so that values arising during the
            // update carry it; the first reading is 1. The lock must end before the update,
            // because OnRawData takes the same non-recursive mutex and would deadlock if called
            // from within it. A reading without a published driver is not counted.
            mCurrentCycle = ++mReadings;
        }
        if (arReading.mIsFlag)
        {
            wpInputs->UpdateLocalInput(arReading.mInput, arReading.mFlag);
        }
        else
        {
            wpInputs->UpdateLocalInput(arReading.mInput, arReading.mText);
        }
        return true;
    }

    bool Session::RemoveRequest(const sValueEntry& arEntry)
    {
        // False also when the product is already destroyed.
        return mpProduct && mpProduct->RemoveFieldbusRequest(arEntry.mChannel, arEntry.mId);
    }

    void Session::DestroyProduct()
    {
        // As the backend does before it deletes a product: withdraw its requests first. A product
        // destroyed with reads still live takes their answers on the polling thread while its
        // destructor has already begun: a race on the object being destroyed.
        if (mpProduct)
        {
            for (const auto& wEntry : mConfig.mValues)
            {
                mpProduct->RemoveFieldbusRequest(wEntry.mChannel, wEntry.mId);
            }
        }
        // The manager's copy and ours: the product goes with the last of them. The driver stays:
        // the session holds its own pointer to it.
        mpManager->Clear();
        // A caller still holding the pointer from Product() keeps the product alive beyond this
        // point.
        mpProduct.reset();
    }

    sSummary Session::Summary() const
    {
        sSummary wSummary;
        // Driver and simulator are asked before the lock is taken, as mMutex is not held during
        // calls into the driver. While polling runs, the line's figures may therefore be slightly
        // older than the session's counters.
        if (mpModbusDriver)
        {
            wSummary.mLine = mpModbusDriver->GetLineStatistics();
        }
        if (mpSimulator)
        {
            wSummary.mSimulatorServed = mpSimulator->ServedCount();
        }
        std::lock_guard<std::mutex> wLock(mMutex);
        wSummary.mValuesPerCycle = mValuesPerCycle;
        wSummary.mValuesPerCycleCut = mValuesPerCycleCut;
        wSummary.mReadings = mReadings;
        wSummary.mValues = mValues;
        return wSummary;
    }

    void Session::OnSystemData(const StandIn::SystemData& arData, const StandIn::SystemData::sUpdate& arUpdate)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        // Data not in the map belong to services, which OnRawData reports. Each update is queued,
        // so a setting updated twice in a cycle is reported twice.
        auto wIt = mSettingEntries.find(&arData);
        if (wIt != mSettingEntries.end())
        {
            mPendingSettings.emplace_back(wIt->second, arUpdate);
        }
    }

    void Session::OnCycle(const StandIn::sCycleReport& arReport)
    {
        std::vector<std::pair<const sValueEntry*, StandIn::SystemData::sUpdate>> wPending;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            // Swapping empties the queue in one short step. An update arriving after this waits
            // for the next cycle's report.
            wPending.swap(mPendingSettings);
        }
        std::vector<sValue> wSettings;
        for (const auto& wItem : wPending)
        {
            const auto& wUpdate = wItem.second;
            sValue wValue;
            wValue.mCycle = arReport.mCycle;
            wValue.mProduct = mProductName;
            wValue.mIsSetting = true;
            wValue.mChannel = wItem.first->mChannel;
            wValue.mId = wItem.first->mId;
            wValue.mName = wItem.first->mName;
            wValue.mStatus = wUpdate.mStatus;
            wValue.mIsText = wUpdate.mIsText;
            wValue.mValue = wUpdate.mValue;
            wValue.mText = wUpdate.mText;
            wValue.mUnit = 1; // settings carry no unit
            wSettings.push_back(wValue);
        }
        ValueSink wSink;
        CycleHook wHook;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            // Settings are added to the services already counted, so the figure covers the whole
            // cycle before it is filed as a run. Cycles with 5, 5, 4 and 5 values give the runs
            // (5,2), (4,1), (5,1): only neighbouring equal counts are joined.
            mValues += wSettings.size();
            mValuesThisCycle += wSettings.size();
            wSink = mSink;
            // Deliberately empty. Once a cycle has been left out, no later one may be added, even
            // if its count equals the last run's; otherwise the runs would no longer describe an
            // unbroken stretch from cycle 1.
            if (mValuesPerCycleCut)
            {
            }
            else if (!mValuesPerCycle.empty() && mValuesPerCycle.back().first == mValuesThisCycle)
            {
                ++mValuesPerCycle.back().second;
            }
            else if (mValuesPerCycle.size() < gscMaxValueRuns)
            {
                mValuesPerCycle.emplace_back(mValuesThisCycle, 1);
            }
            else
            {
                mValuesPerCycleCut = true;
            }
            // Both are moved on under the same lock, so a value arriving next is numbered and
            // counted for the following cycle.
            mValuesThisCycle = 0;
            mCurrentCycle = arReport.mCycle + 1;
            wHook = mCycleHook;
        }
        // Sink and hook run without the lock, so they may call Summary or the setters, which take
        // it.
        if (wSink)
        {
            for (const auto& wValue : wSettings)
            {
                wSink(wValue);
            }
        }
        if (wHook)
        {
            wHook(arReport);
        }
        {
            // Raised only after sink and hook are done, which is what WaitForCycles promises. The
            // change is made under the mutex so that a waiter cannot miss it between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> wLock(mMutex);
            mReportedCycles = arReport.mCycle;
        }
        mCycleReported.notify_all();
    }

    void Session::OnRawData(ProductModule::VirtualProduct& arProduct, const CoreModule::RawData& arData,
                            CoreModule::eSystemDataType aType)
    {
        if (aType == CoreModule::SettingType)
        {
            return; // reported from the setting's system data at the end of the cycle
        }
        (void)arProduct; // no virtual call here: the product may be in its destructor on another thread
        sValue wValue;
        wValue.mProduct = mProductName;
        wValue.mChannel = arData.GetChannel();
        wValue.mId = arData.GetIdentifier();
        wValue.mStatus = arData.GetStatus();
        wValue.mUnit = StandIn::UnitOf(arData);
        // mIsSetting still has its default false here, as settings returned above, so only service
        // entries are searched. A value without an entry is still reported, as a number and
        // without a name.
        const sValueEntry* wpEntry = FindEntry(mConfig, wValue.mIsSetting, wValue.mChannel, wValue.mId);
        if (wpEntry != nullptr)
        {
            wValue.mName = wpEntry->mName;
            // String and version formats are read as text, all others as a number; only the
            // matching member of wValue is filled.
            wValue.mIsText = wpEntry->mFormat == ConfigurationModule::VALUE_FORMAT_STRING ||
                             wpEntry->mFormat == ConfigurationModule::VALUE_FORMAT_VERSION;
        }
        if (wValue.mIsText)
        {
            wValue.mText = arData.GetStringValue();
        }
        else
        {
            wValue.mValue = arData.GetValue();
        }
        ValueSink wSink;
        {
            // Number and counters are handled in one locked step, so a value is counted in the
            // very cycle it is labelled with, even if OnCycle runs on another thread. The sink is
            // called after the lock is released.
            std::lock_guard<std::mutex> wLock(mMutex);
            wValue.mCycle = mCurrentCycle;
            wValue.mIsReading = mConfig.IsLocalIo();
            ++mValues;
            ++mValuesThisCycle;
            wSink = mSink;
        }
        if (wSink)
        {
            wSink(wValue);
        }
    }
} // namespace Host
