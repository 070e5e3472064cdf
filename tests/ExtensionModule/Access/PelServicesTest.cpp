// Group bookkeeping of member containers and service counts: scripted cases and final tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ExtensionModule/Access/PelServices.h"
#include "ExtensionModule/Common/ModbusContainer.h"

using ExtensionModule::ModbusContainer;
using ExtensionModule::PelServices;

namespace
{
    // Runs scripted operations against the bookkeeping of member containers and service counts per
    // group. Cases name containers by index; the fixture creates the real containers, stamps each
    // with a channel and service id, and translates indices into pointers both for the calls and
    // for the expected tables. The member lists and the counts are filled by separate operations,
    // but removing a service works on both. Each case starts with empty tables, and its steps
    // depend on the ones before them. A last test checks that copies are independent and that the
    // tables do not own the containers.
    enum eOp
    {
        SET,    // (group, container index or -1 for null)
        REMOVE, // (channel, service id) -> result, out group
        INC,    // (group)
        DEC,    // (group)
        COUNT,  // (group) -> count in mOut
        LIST,   // (group) -> result; the list must equal mList (or stay untouched on a miss)
    };

    constexpr std::uint16_t gscUntouched = 0xBEEF;

    // The operation decides how the fields are read: for SET mB carries a container index, for
    // REMOVE a service id. For COUNT mOut holds the expected count and mResult is not looked at.
    struct sStep
    {
        eOp mOp;
        std::uint16_t mA;
        std::uint16_t mB;
        bool mResult;
        std::uint16_t mOut;
        std::vector<int> mList; // container indices, front first
    };

    // Container index -> (channel, service id) stamped into its raw datum; 3 repeats 0's pair.
    const std::pair<std::uint16_t, std::uint16_t> gscStamps[] = {{1, 10}, {1, 11}, {2, 10}, {1, 10}};

    // Members are given as indices because the containers do not exist yet when this static table
    // is built; the test turns them into pointers at the end.
    struct sCase
    {
        const char* mName;
        std::vector<sStep> mSteps;
        std::map<std::uint16_t, std::vector<int>> mMembers;
        PelServices::ServicesNumberByGroupIdMapType mCounts;
    };

    std::ostream& operator<<(std::ostream& arStream, const sCase& arCase)
    {
        return arStream << arCase.mName;
    }

    // An index of -1 is stored as 0xFFFF in the unsigned field, and the runner casts it back to a
    // signed 16-bit value to get -1 again.
    sStep Set(std::uint16_t aGroup, int aIndex)
    {
        return {SET, aGroup, static_cast<std::uint16_t>(aIndex), true, 0, {}};
    }
    sStep Inc(std::uint16_t aGroup)
    {
        return {INC, aGroup, 0, true, 0, {}};
    }
    sStep Dec(std::uint16_t aGroup)
    {
        return {DEC, aGroup, 0, true, 0, {}};
    }
    sStep Count(std::uint16_t aGroup, std::uint16_t aCount)
    {
        return {COUNT, aGroup, 0, true, aCount, {}};
    }
    // The group may be left out for an expected miss, since the runner then compares with the
    // untouched marker instead.
    sStep Remove(std::uint16_t aChannel, std::uint16_t aId, bool aResult, std::uint16_t aGroup = 0)
    {
        return {REMOVE, aChannel, aId, aResult, aGroup, {}};
    }
    sStep List(std::uint16_t aGroup, bool aResult, std::vector<int> aList)
    {
        return {LIST, aGroup, 0, aResult, 0, aList};
    }

    // Linking a member does not count it, so a case that needs a count uses Inc as well. With
    // three Inc steps, removing one member brings the count from 3 to 2. In
    // RemovalWithinAGroupTakesTheOneNearerTheFront the list is 3, 1, 0 and both 3 and 0 carry the
    // pair (1, 10): 3 goes, 1 and 0 stay, and the count falls from 1 to 0, which drops its entry.
    const sCase gscCases[] = {
        {"MembersAreMostRecentFirstAndUncounted", {Set(5, 0), Set(5, 1), List(5, true, {1, 0}), Count(5, 0)}, {{5, {1, 0}}}, {}},
        {"CountStartsAtOneAndIsDroppedAtZero", {Inc(2), Count(2, 1), Inc(2), Count(2, 2), Dec(2), Dec(2), Count(2, 0)}, {}, {}},
        {"DecrementOfAnUncountedGroupCreatesNothing", {Dec(8), Count(8, 0), Inc(1), Dec(8)}, {}, {{1, 1}}},
        {"RemovalUnlinksTheMemberAndCountsItOut",
         {Set(3, 0), Set(3, 1), Inc(3), Inc(3), Inc(3), Remove(1, 11, true, 3)},
         {{3, {0}}},
         {{3, 2}}},
        {"RemovingTheLastMemberDropsBothEntries",
         {Set(3, 2), Inc(3), Remove(2, 10, true, 3), List(3, false, {}), Count(3, 0)},
         {},
         {}},
        {"RemovingTheLastMemberKeepsACountOfSingleRequests", {Set(3, 2), Inc(3), Inc(3), Remove(2, 10, true, 3)}, {}, {{3, 1}}},
        {"RemovalNeedsChannelAndIdentifierToMatch",
         {Set(1, 0), Inc(1), Remove(2, 11, false), Remove(1, 12, false), Remove(3, 10, false)},
         {{1, {0}}},
         {{1, 1}}},
        {"RemovalTakesTheFirstMatchGroupsAscending",
         {Set(9, 0), Set(4, 3), Inc(9), Inc(4), Remove(1, 10, true, 4), Remove(1, 10, true, 9), Remove(1, 10, false)},
         {},
         {}},
        {"RemovalWithinAGroupTakesTheOneNearerTheFront",
         {Set(6, 0), Set(6, 1), Set(6, 3), Inc(6), Remove(1, 10, true, 6)},
         {{6, {1, 0}}},
         {}},
        {"RemovalOfAnUncountedMemberLeavesTheCountsAlone", {Set(7, 1), Inc(2), Remove(1, 11, true, 7)}, {}, {{2, 1}}},
        {"NullMemberIsIgnored",
         {Set(1, -1), List(1, false, {}), Set(1, 0), Remove(1, 99, false), List(1, true, {0})},
         {{1, {0}}},
         {}},
        {"ListOfAnUnknownGroupMisses", {Set(1, 0), List(2, false, {})}, {{1, {0}}}, {}},
    };

    // GoogleTest builds a new fixture for each case, so no container or stamp carries over from
    // one to the next.
    class PelServicesScript : public ::testing::TestWithParam<sCase>
    {
    protected:
        PelServicesScript()
        {
            // The order of the stamps fixes the index of each container, so a new stamp belongs at
            // the end; inserting one earlier would shift the indices used in the cases.
            for (const auto& wStamp : gscStamps)
            {
                mContainers.push_back(std::make_unique<ModbusContainer>(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ, nullptr));
                mContainers.back()->GetTheContainerRawData().SetSystemId(wStamp.first, wStamp.second);
            }
        }

        // Index -1 stands for a null pointer.
        ModbusContainer* Pointer(int aIndex) const { return aIndex < 0 ? nullptr : mContainers[aIndex].get(); }

        // Keeps the order of the indices, because the lists are compared front first.
        PelServices::ContainerListType Pointers(const std::vector<int>& arIndices) const
        {
            PelServices::ContainerListType wList;
            for (int wIndex : arIndices)
            {
                wList.push_back(Pointer(wIndex));
            }
            return wList;
        }

        // Owns the containers for the length of a test. The tables under test hold plain pointers
        // and are local to the test body, so they are gone before the containers are.
        std::vector<std::unique_ptr<ModbusContainer>> mContainers;
    };

    TEST_P(PelServicesScript, ResultsOutArgumentsAndFinalTables)
    {
        const sCase& wCase = GetParam();
        PelServices wServices;
        // A list the caller already filled: a hit replaces it, a miss leaves it.
        const PelServices::ContainerListType wPrefilled = Pointers({2, 2});
        int wIndex = 0;
        for (const sStep& wStep : wCase.mSteps)
        {
            SCOPED_TRACE("step " + std::to_string(wIndex++));
            switch (wStep.mOp)
            {
            case SET:
                // Without the signed cast the null index would arrive as 65535 and read far beyond
                // the container vector.
                wServices.SetServiceContainer(wStep.mA, Pointer(static_cast<std::int16_t>(wStep.mB)));
                break;
            case REMOVE: {
                std::uint16_t wGroup = gscUntouched;
                EXPECT_EQ(wServices.RemoveService(wStep.mA, wStep.mB, wGroup), wStep.mResult);
                // A hit must name the group the member was found in; a miss must leave the marker
                // alone.
                EXPECT_EQ(wGroup, wStep.mResult ? wStep.mOut : gscUntouched);
                break;
            }
            case INC:
                wServices.IncServiceNumber(wStep.mA);
                break;
            case DEC:
                wServices.DecServiceNumber(wStep.mA);
                break;
            case COUNT:
                // An unknown group counts as 0, so this alone cannot tell a dropped entry from a
                // stored zero; the comparison of the final counts does.
                EXPECT_EQ(wServices.GetServicesNumber(wStep.mA), wStep.mOut);
                break;
            case LIST: {
                // A fresh copy for each step, so one lookup cannot affect what the next one starts
                // with.
                PelServices::ContainerListType wList = wPrefilled;
                EXPECT_EQ(wServices.GetServicesContainerList(wStep.mA, wList), wStep.mResult);
                EXPECT_EQ(wList, wStep.mResult ? Pointers(wStep.mList) : wPrefilled);
                break;
            }
            }
        }
        std::map<std::uint16_t, PelServices::ContainerListType> wMembers;
        for (const auto& wEntry : wCase.mMembers)
        {
            wMembers[wEntry.first] = Pointers(wEntry.second);
        }
        // Compares pointers, so the very same containers must be linked, not merely some with
        // equal stamps; containers 0 and 3 would otherwise be interchangeable.
        EXPECT_EQ(wServices.GetMembers(), wMembers);
        EXPECT_EQ(wServices.GetCounts(), wCase.mCounts);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, PelServicesScript, ::testing::ValuesIn(gscCases),
                             [](const ::testing::TestParamInfo<sCase>& arInfo) { return std::string(arInfo.param.mName); });

    TEST(PelServices, CopiesShareNoTableAndNeitherDeletesAContainer)
    {
        // Lives on the stack and is declared before the tables, so it outlasts them all; a table
        // that deleted its members would corrupt memory here.
        ModbusContainer wContainer(ExtensionModule::MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        wContainer.GetTheContainerRawData().SetSystemId(1, 2);
        PelServices wCopy;
        {
            PelServices wOriginal;
            wOriginal.SetServiceContainer(4, &wContainer);
            wOriginal.IncServiceNumber(4);
            wCopy = wOriginal;
            PelServices& wSelf = wCopy;
            // Assigning the object to itself must keep both the member and the count, which are
            // checked at the end.
            wCopy = wSelf;

            PelServices wConstructed(wOriginal);
            std::uint16_t wGroup = 0;
            // Empties the constructed copy only. The original must keep its count of 1, and the
            // scope then ends with one table empty and one still filled.
            ASSERT_TRUE(wConstructed.RemoveService(1, 2, wGroup));
            EXPECT_EQ(wOriginal.GetServicesNumber(4), 1);
        }
        // The original and the constructed copy are gone; the container is still ours.
        PelServices::ContainerListType wList;
        ASSERT_TRUE(wCopy.GetServicesContainerList(4, wList));
        EXPECT_EQ(wList, PelServices::ContainerListType{&wContainer});
        EXPECT_EQ(wList.front()->GetTheContainerRawData().GetIdentifier(), 2);
        EXPECT_EQ(wCopy.GetServicesNumber(4), 1);
    }
} // namespace
