// A long run of the host keeps its memory flat: the program turns the backend's recording off,
// so the log, the system data histories and the simulator's requests do not grow per cycle.
// Every allocation of this test program is counted (live and peak bytes) by its own operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>

#include "CoreModule/SystemData.h"
#include "Host.h"
#include "HostRun.h"
#include "LoggingModule/LoggerManager.h"
#include "StandInBackend.h"

namespace
{
    std::atomic<long long> gLiveBytes{0};
    std::atomic<long long> gPeakBytes{0};

    // Each block carries its size in front, so that the plain delete can count it off.
    constexpr std::size_t gscHeader = alignof(std::max_align_t);

    void* Allocate(std::size_t aSize)
    {
        void* wpBlock = std::malloc(aSize + gscHeader);
        if (wpBlock == nullptr)
        {
            throw std::bad_alloc();
        }
        *static_cast<std::size_t*>(wpBlock) = aSize;
        const long long wLive = gLiveBytes += static_cast<long long>(aSize);
        long long wPeak = gPeakBytes.load();
        while (wLive > wPeak && !gPeakBytes.compare_exchange_weak(wPeak, wLive))
        {
        }
        return static_cast<char*>(wpBlock) + gscHeader;
    }

    void Release(void* apMemory)
    {
        if (apMemory == nullptr)
        {
            return;
        }
        void* wpBlock = static_cast<char*>(apMemory) - gscHeader;
        gLiveBytes -= static_cast<long long>(*static_cast<std::size_t*>(wpBlock));
        std::free(wpBlock);
    }
} // namespace

void* operator new(std::size_t aSize)
{
    return Allocate(aSize);
}
void* operator new[](std::size_t aSize)
{
    return Allocate(aSize);
}
void operator delete(void* apMemory) noexcept
{
    Release(apMemory);
}
void operator delete[](void* apMemory) noexcept
{
    Release(apMemory);
}
void operator delete(void* apMemory, std::size_t) noexcept
{
    Release(apMemory);
}
void operator delete[](void* apMemory, std::size_t) noexcept
{
    Release(apMemory);
}

namespace
{
    // Peak bytes in use while the program runs aCycles cycles; what it prints is thrown away
    // (a stream without a buffer), so only the host's own keeping counts.
    long long PeakOfRun(const std::string& arConfig, int aCycles)
    {
        const std::string wCycles = std::to_string(aCycles);
        const char* const wArgv[] = {"ovel-host", "--cycles", wCycles.c_str(), arConfig.c_str()};
        std::istringstream wIn;
        std::ostream wOut(nullptr);
        std::ostringstream wErr;
        const long long wBefore = gLiveBytes.load();
        gPeakBytes = wBefore;
        EXPECT_EQ(Host::Main(4, wArgv, wIn, wOut, wErr), 0) << wErr.str();
        EXPECT_EQ(wErr.str(), "");
        const long long wPeak = gPeakBytes.load() - wBefore;
        StandIn::Reset();
        return wPeak;
    }

    TEST(HostMemoryTest, LongerRunsOfTheProgramNeedNoMoreMemory)
    {
        const std::string wConfig = TestHost::BackToBackExample("bristow-memory.json");
        const long long wShort = PeakOfRun(wConfig, 50);
        const long long wLong = PeakOfRun(wConfig, 450);
        std::remove(wConfig.c_str());
        // Keeping every value would cost about 19 * 400 * 60 bytes more; the bound is generous
        // against allocator and stream noise and far below that.
        EXPECT_LT(wLong - wShort, 64 * 1024) << "short run peak " << wShort << " bytes, long run peak " << wLong << " bytes";
        EXPECT_TRUE(StandIn::IsRecording()) << "the program gives the recording back as it found it";
    }

    TEST(HostMemoryTest, WithoutRecordingTheLogKeepsNothingAndADatumItsLatestUpdate)
    {
        StandIn::Reset();
        StandIn::SystemData wData(1, ConfigurationModule::VALUE_FORMAT_U16);
        int wObserved = 0;
        StandIn::SetSystemDataObserver([&](const StandIn::SystemData& arData, const StandIn::SystemData::sUpdate& arUpdate) {
            EXPECT_EQ(&arData, &wData);
            EXPECT_EQ(arUpdate.mValue, static_cast<double>(++wObserved));
        });
        wData.UpdateValue(1, 1.0, 10);
        LoggingModule::LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, "origin", "kept");
        StandIn::SetRecording(false);
        for (int wIndex = 2; wIndex <= 5; ++wIndex)
        {
            wData.UpdateValue(1, static_cast<double>(wIndex), 10);
            LoggingModule::LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_EXTENSION, "origin", "dropped");
        }
        EXPECT_EQ(wObserved, 5);
        const auto wUpdates = wData.GetUpdates();
        ASSERT_EQ(wUpdates.size(), 1U);
        EXPECT_EQ(wUpdates[0].mValue, 5.0);
        const auto wLog = StandIn::LogEntries();
        ASSERT_EQ(wLog.size(), 1U);
        EXPECT_EQ(wLog[0].mText, "kept");

        StandIn::Reset(); // recording on again, observer gone
        EXPECT_TRUE(StandIn::IsRecording());
        wData.UpdateValue(1, 6.0, 10);
        wData.UpdateValue(1, 7.0, 10);
        EXPECT_EQ(wObserved, 5);
        EXPECT_EQ(wData.GetUpdates().size(), 3U);
    }
} // namespace
