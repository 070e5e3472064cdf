// Identifiers of the single and group requests of each register group.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>

namespace ExtensionModule
{
    class PelRequests
    {
    public:
        using SingleRequestMapType = std::map<std::uint16_t, std::list<std::uint16_t>>;
        using GroupRequestMapType = std::map<std::uint16_t, std::uint16_t>;

        PelRequests();
        PelRequests(const PelRequests& arOther);
        PelRequests& operator=(const PelRequests& arOther);
        ~PelRequests();

        void AddSingleRequest(std::uint16_t aGroupId, std::uint16_t aFBrequestId);
        bool IsSingleRequestListNotEmpty(std::uint16_t aGroupId) const;
        bool GetAndRemoveFrontListRequest(std::uint16_t aGroupId, std::uint16_t& arFBrequestId);
        bool RemoveSingleRequest(std::uint16_t aFBrequestId);
        bool GetGroupIdFromSingleRequestFBID(std::uint16_t aFBrequestId, std::uint16_t& arGroupId) const;

        void AddGroupRequest(std::uint16_t aGroupId, std::uint16_t aFBrequestId);
        bool IsGroupRequestExist(std::uint16_t aGroupId) const;
        bool GetAndRemoveGroupRequest(std::uint16_t aGroupId, std::uint16_t& arFBrequestId);
        bool GetGroupIdFromRequestFBID(std::uint16_t aFBrequestId, std::uint16_t& arGroupId) const;

        const SingleRequestMapType& GetSingleRequests() const { return mSingleRequestMap; }
        const GroupRequestMapType& GetGroupRequests() const { return mGroupRequestMap; }

    private:
        // The groups (ascending) whose lists hold a request identifier, with how often each holds it,
        // and the groups whose group request has an identifier: the lookups by identifier go
        // through these instead of walking every group.
        using GroupsOfRequestMapType = std::map<std::uint16_t, std::map<std::uint16_t, std::uint16_t>>;
        using GroupRequestOwnersMapType = std::map<std::uint16_t, std::set<std::uint16_t>>;

        void ForgetSingle(std::uint16_t aGroupId, std::uint16_t aFBrequestId);

        SingleRequestMapType mSingleRequestMap;
        GroupRequestMapType mGroupRequestMap;
        GroupsOfRequestMapType mGroupsOfSingleRequest;
        GroupRequestOwnersMapType mGroupsOfGroupRequest;
    };
} // namespace ExtensionModule
