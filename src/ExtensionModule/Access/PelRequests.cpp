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
            mGroupsOfSingleRequest = arOther.mGroupsOfSingleRequest;
            mGroupsOfGroupRequest = arOther.mGroupsOfGroupRequest;
        }
        return *this;
    }

    PelRequests::~PelRequests()
    {
        mSingleRequestMap.clear();
        mGroupRequestMap.clear();
        mGroupsOfSingleRequest.clear();
        mGroupsOfGroupRequest.clear();
    }

    void PelRequests::ForgetSingle(std::uint16_t aGroupId, std::uint16_t aFBrequestId)
    {
        auto wIt = mGroupsOfSingleRequest.find(aFBrequestId);
        if (wIt == mGroupsOfSingleRequest.end())
        {
            return;
        }
        auto wGroupIt = wIt->second.find(aGroupId);
        if (wGroupIt != wIt->second.end() && --wGroupIt->second == 0)
        {
            wIt->second.erase(wGroupIt);
            if (wIt->second.empty())
            {
                mGroupsOfSingleRequest.erase(wIt);
            }
        }
    }

    void PelRequests::AddSingleRequest(std::uint16_t aGroupId, std::uint16_t aFBrequestId)
    {
        mSingleRequestMap[aGroupId].push_front(aFBrequestId);
        ++mGroupsOfSingleRequest[aFBrequestId][aGroupId];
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
        ForgetSingle(aGroupId, arFBrequestId);
        if (wIt->second.empty())
        {
            mSingleRequestMap.erase(wIt);
        }
        return true;
    }

    bool PelRequests::RemoveSingleRequest(std::uint16_t aFBrequestId)
    {
        std::uint16_t wGroupId = 0;
        if (!GetGroupIdFromSingleRequestFBID(aFBrequestId, wGroupId))
        {
            return false;
        }
        auto wIt = mSingleRequestMap.find(wGroupId);
        auto& wList = wIt->second;
        wList.erase(std::find(wList.begin(), wList.end(), aFBrequestId));
        ForgetSingle(wGroupId, aFBrequestId);
        if (wList.empty())
        {
            mSingleRequestMap.erase(wIt);
        }
        return true;
    }

    bool PelRequests::GetGroupIdFromSingleRequestFBID(std::uint16_t aFBrequestId, std::uint16_t& arGroupId) const
    {
        // The lowest group holding it: the one a walk over the groups in ascending order finds first.
        auto wIt = mGroupsOfSingleRequest.find(aFBrequestId);
        if (wIt == mGroupsOfSingleRequest.end())
        {
            return false;
        }
        arGroupId = wIt->second.begin()->first;
        return true;
    }

    void PelRequests::AddGroupRequest(std::uint16_t aGroupId, std::uint16_t aFBrequestId)
    {
        if (mGroupRequestMap.emplace(aGroupId, aFBrequestId).second)
        {
            mGroupsOfGroupRequest[aFBrequestId].insert(aGroupId);
        }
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
        auto wOwners = mGroupsOfGroupRequest.find(arFBrequestId);
        wOwners->second.erase(aGroupId);
        if (wOwners->second.empty())
        {
            mGroupsOfGroupRequest.erase(wOwners);
        }
        return true;
    }

    bool PelRequests::GetGroupIdFromRequestFBID(std::uint16_t aFBrequestId, std::uint16_t& arGroupId) const
    {
        auto wIt = mGroupsOfGroupRequest.find(aFBrequestId);
        if (wIt == mGroupsOfGroupRequest.end())
        {
            return false;
        }
        arGroupId = *wIt->second.begin();
        return true;
    }
} // namespace ExtensionModule
