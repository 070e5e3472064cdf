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
        {
            std::lock_guard<std::mutex> wLock(mpRouting->mMutex);
            auto wIt = mpRouting->mCalledBack.find(mpContainer);
            if (wIt != mpRouting->mCalledBack.end())
            {
                std::vector<std::thread::id>& wrThreads = wIt->second.mThreads;
                auto wThreadIt = std::find(wrThreads.begin(), wrThreads.end(), std::this_thread::get_id());
                if (wThreadIt != wrThreads.end())
                {
                    wrThreads.erase(wThreadIt);
                }
                if (wrThreads.empty())
                {
                    if (wIt->second.mDiscarded)
                    {
                        wpDelete = mpContainer;
                    }
                    mpRouting->mCalledBack.erase(wIt);
                }
            }
        }
        mpRouting->mReturned.notify_all();
        mpRouting = nullptr;
        mpContainer = nullptr;
        // The result callable that is running belongs to this container: nothing of it is used after this.
        delete wpDelete;
    }

    AnswerRouting::CallBack AnswerRouting::StartCallBack(ModbusContainer* apContainer)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mCalledBack[apContainer].mThreads.push_back(std::this_thread::get_id());
        return CallBack(this, apContainer);
    }

    void AnswerRouting::Discard(ModbusContainer* apContainer)
    {
        if (apContainer == nullptr)
        {
            return;
        }
        {
            std::unique_lock<std::mutex> wLock(mMutex);
            const std::thread::id wSelf = std::this_thread::get_id();
            for (;;)
            {
                auto wIt = mCalledBack.find(apContainer);
                if (wIt == mCalledBack.end())
                {
                    break;
                }
                const std::vector<std::thread::id>& wrThreads = wIt->second.mThreads;
                if (std::find(wrThreads.begin(), wrThreads.end(), wSelf) != wrThreads.end())
                {
                    wIt->second.mDiscarded = true;
                    return;
                }
                mReturned.wait(wLock);
            }
        }
        delete apContainer;
    }
}
