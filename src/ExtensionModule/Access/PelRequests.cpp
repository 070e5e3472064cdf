// Identifiers of the single and group requests of each register group.
#include "ExtensionModule/Access/PelRequests.h"

#include <algorithm>

namespace ExtensionModule
{
    PelRequests::PelRequests() = default;

    PelRequests::PelRequests(const PelRequests& arOther) = default;

    PelRequests& PelRequests::operator=(const PelRequests& arOther)
    {
        if (this != &arOther)
        {
            mSingleRequestMap = arOther.mSingleRequestMap;
            mGroupRequestMap = arOther.mGroupRequestMap;
        }
        return *this;
    }

    PelRequests::~PelRequests()
    {
        mSingleRequestMap.clear();
        mGroupRequestMap.clear();
    }

    void PelRequests::AddSingleRequest(std::uint16_t aGroupId, std::uint16_t aFBrequestId)
    {
        mSingleRequestMap[aGroupId].push_front(aFBrequestId);
    }

    bool PelRequests::IsSingleRequestListNotEmpty(std::uint16_t aGroupId) const
    {
        auto wIt = mSingleRequestMap.find(aGroupId);
        return wIt != mSingleRequestMap.end() && !wIt->second.empty();
    }

    bool PelRequests::GetAndRemoveFrontListRequest(std::uint16_t aGroupId, std::uint16_t& arFBrequestId)
    {
        auto wIt = mSingleRequestMap.find(aGroupId);
        if (wIt == mSingleRequestMap.end() || wIt->second.empty())
        {
            return false;
        }
        arFBrequestId = wIt->second.front();
        wIt->second.pop_front();
        if (wIt->second.empty())
        {
            mSingleRequestMap.erase(wIt);
        }
        return true;
    }

    bool PelRequests::RemoveSingleRequest(std::uint16_t aFBrequestId)
    {
        for (auto wIt = mSingleRequestMap.begin(); wIt != mSingleRequestMap.end(); ++wIt)
        {
            auto& wList = wIt->second;
            auto wFound = std::find(wList.begin(), wList.end(), aFBrequestId);
            if (wFound != wList.end())
            {
                wList.erase(wFound);
                if (wList.empty())
                {
                    mSingleRequestMap.erase(wIt);
                }
                return true;
            }
        }
        return false;
    }

    bool PelRequests::GetGroupIdFromSingleRequestFBID(std::uint16_t aFBrequestId, std::uint16_t& arGroupId) const
    {
        for (const auto& wEntry : mSingleRequestMap)
        {
            if (std::find(wEntry.second.begin(), wEntry.second.end(), aFBrequestId) != wEntry.second.end())
            {
                arGroupId = wEntry.first;
                return true;
            }
        }
        return false;
    }

    void PelRequests::AddGroupRequest(std::uint16_t aGroupId, std::uint16_t aFBrequestId)
    {
        mGroupRequestMap.emplace(aGroupId, aFBrequestId);
    }

    bool PelRequests::IsGroupRequestExist(std::uint16_t aGroupId) const
    {
        return mGroupRequestMap.count(aGroupId) > 0;
    }

    bool PelRequests::GetAndRemoveGroupRequest(std::uint16_t aGroupId, std::uint16_t& arFBrequestId)
    {
        auto wIt = mGroupRequestMap.find(aGroupId);
        if (wIt == mGroupRequestMap.end())
        {
            return false;
        }
        arFBrequestId = wIt->second;
        mGroupRequestMap.erase(wIt);
        return true;
    }

    bool PelRequests::GetGroupIdFromRequestFBID(std::uint16_t aFBrequestId, std::uint16_t& arGroupId) const
    {
        for (const auto& wEntry : mGroupRequestMap)
        {
            if (wEntry.second == aFBrequestId)
            {
                arGroupId = wEntry.first;
                return true;
            }
        }
        return false;
    }
}
