// Answers coming in: the gate, and deletion deferred past a running call-back.
#include "ExtensionModule/Access/AnswerRouting.h"

#include <algorithm>
#include <utility>

#include "ExtensionModule/Common/ModbusContainer.h"

namespace ExtensionModule
{
    AnswerRouting::CallBack::CallBack(AnswerRouting* apRouting, ModbusContainer* apContainer) noexcept
        : mpRouting(apRouting), mpContainer(apContainer)
    {
    }

    AnswerRouting::CallBack::CallBack(CallBack&& arOther) noexcept
        : mpRouting(std::exchange(arOther.mpRouting, nullptr)), mpContainer(std::exchange(arOther.mpContainer, nullptr))
    {
    }

    AnswerRouting::CallBack& AnswerRouting::CallBack::operator=(CallBack&& arOther) noexcept
    {
        if (this != &arOther)
        {
            Leave();
            mpRouting = std::exchange(arOther.mpRouting, nullptr);
            mpContainer = std::exchange(arOther.mpContainer, nullptr);
        }
        return *this;
    }

    AnswerRouting::CallBack::~CallBack()
    {
        Leave();
    }

    void AnswerRouting::CallBack::Leave() noexcept
    {
        if (mpRouting == nullptr)
        {
            return;
        }
        ModbusContainer* wpDelete = nullptr;
        bool wWaited = false;
        {
            std::lock_guard<std::mutex> wLock(mpRouting->mMutex);
            std::vector<sCalledBack>& wrCalledBack = mpRouting->mCalledBack;
            const std::thread::id wSelf = std::this_thread::get_id();
            // Call-backs end in the reverse order they started on a thread: usually the last entry.
            for (auto wIt = wrCalledBack.rbegin(); wIt != wrCalledBack.rend(); ++wIt)
            {
                if (wIt->mpContainer == mpContainer && wIt->mThread == wSelf)
                {
                    wrCalledBack.erase(std::next(wIt).base());
                    break;
                }
            }
            if (!mpRouting->mDiscarded.empty() && !mpRouting->IsCalledBack(mpContainer))
            {
                std::vector<const ModbusContainer*>& wrDiscarded = mpRouting->mDiscarded;
                auto wDiscarded = std::find(wrDiscarded.begin(), wrDiscarded.end(), mpContainer);
                if (wDiscarded != wrDiscarded.end())
                {
                    wrDiscarded.erase(wDiscarded);
                    wpDelete = mpContainer;
                }
            }
            wWaited = mpRouting->mWaiting > 0;
        }
        // Only a withdrawing thread waits, for a call-back on another thread to return.
        if (wWaited)
        {
            mpRouting->mReturned.notify_all();
        }
        mpRouting = nullptr;
        mpContainer = nullptr;
        // The result callable that is running belongs to this container: nothing of it is used after this.
        delete wpDelete;
    }

    bool AnswerRouting::IsCalledBack(const ModbusContainer* apContainer) const
    {
        for (const sCalledBack& wrEntry : mCalledBack)
        {
            if (wrEntry.mpContainer == apContainer)
            {
                return true;
            }
        }
        return false;
    }

    bool AnswerRouting::IsCalledBackOnOtherThread(const ModbusContainer* apContainer) const
    {
        const std::thread::id wSelf = std::this_thread::get_id();
        for (const sCalledBack& wrEntry : mCalledBack)
        {
            if (wrEntry.mpContainer == apContainer && wrEntry.mThread != wSelf)
            {
                return true;
            }
        }
        return false;
    }

    AnswerRouting::CallBack AnswerRouting::StartCallBack(ModbusContainer* apContainer)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        for (const sCalledBack& wrStop : mStopped)
        {
            if (wrStop.mpContainer == apContainer)
            {
                return CallBack();
            }
        }
        mCalledBack.push_back({apContainer, std::this_thread::get_id()});
        return CallBack(this, apContainer);
    }

    bool AnswerRouting::Discard(ModbusContainer* apContainer)
    {
        if (apContainer == nullptr)
        {
            return false;
        }
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            mStopped.erase(std::remove_if(mStopped.begin(), mStopped.end(),
                                          [apContainer](const sCalledBack& arStop) { return arStop.mpContainer == apContainer; }),
                           mStopped.end());
            if (IsCalledBack(apContainer))
            {
                if (std::find(mDiscarded.begin(), mDiscarded.end(), apContainer) == mDiscarded.end())
                {
                    mDiscarded.push_back(apContainer);
                }
                return IsCalledBackOnOtherThread(apContainer);
            }
        }
        delete apContainer;
        return false;
    }

    bool AnswerRouting::StopCallBacks(const ModbusContainer* apContainer)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mStopped.push_back({apContainer, std::this_thread::get_id()});
        return IsCalledBackOnOtherThread(apContainer);
    }

    void AnswerRouting::ResumeCallBacks(const ModbusContainer* apContainer)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        const std::thread::id wSelf = std::this_thread::get_id();
        for (auto wIt = mStopped.rbegin(); wIt != mStopped.rend(); ++wIt)
        {
            if (wIt->mpContainer == apContainer && wIt->mThread == wSelf)
            {
                mStopped.erase(std::next(wIt).base());
                return;
            }
        }
    }

    void AnswerRouting::WaitForOtherThreads(const ModbusContainer* apContainer)
    {
        std::unique_lock<std::mutex> wLock(mMutex);
        ++mWaiting;
        mReturned.wait(wLock, [this, apContainer] { return !IsCalledBackOnOtherThread(apContainer); });
        --mWaiting;
    }
} // namespace ExtensionModule
