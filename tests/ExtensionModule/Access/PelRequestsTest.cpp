// Group bookkeeping of request identifiers: scripted cases of operations, results and final tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "ExtensionModule/Access/PelRequests.h"

using ExtensionModule::PelRequests;

namespace
{
    // Runs scripted operations against the two request tables, one holding a list of single
    // requests per group and one holding a single group request per group. A case is a row of
    // steps plus the tables expected at the end; the parameterised test plays the steps in order
    // on a fresh object, checks each result and out-argument, and then compares both tables whole.
    // Steps build on the state left by the steps before them, so their order within a case
    // matters. A separate test covers copying and assignment.
    enum eOp
    {
        ADD_SINGLE,       // (group, id)
        SINGLE_NOT_EMPTY, // (group) -> result
        POP_SINGLE,       // (group) -> result, out
        REMOVE_SINGLE,    // (id) -> result
        GROUP_OF_SINGLE,  // (id) -> result, out
        ADD_GROUP,        // (group, id)
        GROUP_EXISTS,     // (group) -> result
        POP_GROUP,        // (group) -> result, out
        GROUP_OF_GROUP,   // (id) -> result, out
    };

    // Out-arguments start as this; on a miss they must still hold it.
    constexpr std::uint16_t gscUntouched = 0xBEEF;

    // What mA and mB mean depends on the operation: adding takes group and identifier, while the
    // other operations read only mA, which is a group for some and an identifier for others. mOut
    // is compared only for operations that have an out-argument.
    struct sStep
    {
        eOp mOp;
        std::uint16_t mA;
        std::uint16_t mB;
        bool mResult;       // expected result of a lookup
        std::uint16_t mOut; // expected out-argument when mResult is true
    };

    // The final tables are compared entry by entry, so a group whose list became empty but stayed
    // in the map would fail a case that expects no entry.
    struct sCase
    {
        const char* mName;
        std::vector<sStep> mSteps;
        PelRequests::SingleRequestMapType mSingles;
        PelRequests::GroupRequestMapType mGroups;
    };

    // GoogleTest prints a parameter through this operator, so a failing case shows its name
    // instead of raw bytes.
    std::ostream& operator<<(std::ostream& arStream, const sCase& arCase)
    {
        return arStream << arCase.mName;
    }

    // The expected result is true because the runner starts with true and an add does not change
    // it.
    sStep Add(std::uint16_t aGroup, std::uint16_t aId)
    {
        return {ADD_SINGLE, aGroup, aId, true, 0};
    }
    // Adding does not report whether the request was taken. When group 4 already records 20,
    // adding 21 changes nothing, and that shows only in the later steps and the final table.
    sStep AddGroup(std::uint16_t aGroup, std::uint16_t aId)
    {
        return {ADD_GROUP, aGroup, aId, true, 0};
    }

    // In LookupAndRemovalWalkGroupsAscending identifier 7 sits in groups 9 and 3: the lookup gives
    // 3, the first removal takes it from there, the next lookup gives 9, and the second removal
    // leaves nothing. In RemovalTakesTheOccurrenceNearerTheFront the adds 7, 8, 7 build the list
    // 7, 8, 7, since new entries go to the front; removing 7 once leaves 8, 7.
    const sCase gscCases[] = {
        {"SingleListIsMostRecentFirstAndDropsItsEntryWhenEmptied",
         {Add(5, 10),
          Add(5, 11),
          {SINGLE_NOT_EMPTY, 5, 0, true, 0},
          {POP_SINGLE, 5, 0, true, 11},
          {POP_SINGLE, 5, 0, true, 10},
          {SINGLE_NOT_EMPTY, 5, 0, false, 0},
          {POP_SINGLE, 5, 0, false, 0}},
         {},
         {}},
        {"PopOfAnUnknownGroupMisses",
         {Add(1, 10), {POP_SINGLE, 2, 0, false, 0}, {SINGLE_NOT_EMPTY, 2, 0, false, 0}},
         {{1, {10}}},
         {}},
        {"LookupAndRemovalWalkGroupsAscending",
         {Add(9, 7),
          Add(3, 7),
          {GROUP_OF_SINGLE, 7, 0, true, 3},
          {REMOVE_SINGLE, 7, 0, true, 0},
          {GROUP_OF_SINGLE, 7, 0, true, 9},
          {REMOVE_SINGLE, 7, 0, true, 0},
          {GROUP_OF_SINGLE, 7, 0, false, 0},
          {REMOVE_SINGLE, 7, 0, false, 0}},
         {},
         {}},
        {"RemovalTakesTheOccurrenceNearerTheFront",
         {Add(4, 7), Add(4, 8), Add(4, 7), {REMOVE_SINGLE, 7, 0, true, 0}},
         {{4, {8, 7}}},
         {}},
        {"RemovalKeepsOtherGroupsAndIdentifiers",
         {Add(1, 5), Add(2, 6), Add(2, 7), {REMOVE_SINGLE, 6, 0, true, 0}, {REMOVE_SINGLE, 99, 0, false, 0}},
         {{1, {5}}, {2, {7}}},
         {}},
        {"FullSixteenBitRange",
         {Add(0xFFFF, 0xFFFF), Add(0, 0), {GROUP_OF_SINGLE, 0xFFFF, 0, true, 0xFFFF}, {GROUP_OF_SINGLE, 0, 0, true, 0}},
         {{0, {0}}, {0xFFFF, {0xFFFF}}},
         {}},
        {"GroupRequestIsRecordedOnlyOnce",
         {AddGroup(4, 20),
          AddGroup(4, 21),
          {GROUP_EXISTS, 4, 0, true, 0},
          {GROUP_OF_GROUP, 21, 0, false, 0},
          {POP_GROUP, 4, 0, true, 20},
          {GROUP_EXISTS, 4, 0, false, 0},
          {POP_GROUP, 4, 0, false, 0},
          AddGroup(4, 21)},
         {},
         {{4, 21}}},
        {"GroupOfAGroupRequestIsTheLowestRecordingIt",
         {AddGroup(8, 30),
          AddGroup(2, 30),
          {GROUP_OF_GROUP, 30, 0, true, 2},
          {POP_GROUP, 2, 0, true, 30},
          {GROUP_OF_GROUP, 30, 0, true, 8}},
         {},
         {{8, 30}}},
        {"SingleAndGroupTablesAreSeparate",
         {Add(3, 40),
          AddGroup(3, 41),
          {GROUP_OF_SINGLE, 41, 0, false, 0},
          {GROUP_OF_GROUP, 40, 0, false, 0},
          {REMOVE_SINGLE, 41, 0, false, 0},
          {GROUP_EXISTS, 3, 0, true, 0},
          {POP_SINGLE, 3, 0, true, 40},
          {GROUP_EXISTS, 3, 0, true, 0}},
         {},
         {{3, 41}}},
    };

    class PelRequestsScript : public ::testing::TestWithParam<sCase>
    {
    };

    TEST_P(PelRequestsScript, ResultsOutArgumentsAndFinalTables)
    {
        const sCase& wCase = GetParam();
        PelRequests wRequests;
        int wIndex = 0;
        for (const sStep& wStep : wCase.mSteps)
        {
            // Expectations do not stop the loop, so a wrong step may make later ones fail too; the
            // lowest step number reported is the place to start.
            SCOPED_TRACE("step " + std::to_string(wIndex++));
            std::uint16_t wOut = gscUntouched;
            // Stays true for the two add operations, matching what their helpers expect.
            bool wResult = true;
            // Set by the operations that fill wOut; for the others there is nothing to compare.
            bool wHasOut = false;
            switch (wStep.mOp)
            {
            case ADD_SINGLE:
                wRequests.AddSingleRequest(wStep.mA, wStep.mB);
                break;
            case SINGLE_NOT_EMPTY:
                wResult = wRequests.IsSingleRequestListNotEmpty(wStep.mA);
                break;
            case POP_SINGLE:
                wResult = wRequests.GetAndRemoveFrontListRequest(wStep.mA, wOut);
                wHasOut = true;
                break;
            case REMOVE_SINGLE:
                wResult = wRequests.RemoveSingleRequest(wStep.mA);
                break;
            case GROUP_OF_SINGLE:
                wResult = wRequests.GetGroupIdFromSingleRequestFBID(wStep.mA, wOut);
                wHasOut = true;
                break;
            case ADD_GROUP:
                wRequests.AddGroupRequest(wStep.mA, wStep.mB);
                break;
            case GROUP_EXISTS:
                wResult = wRequests.IsGroupRequestExist(wStep.mA);
                break;
            case POP_GROUP:
                wResult = wRequests.GetAndRemoveGroupRequest(wStep.mA, wOut);
                wHasOut = true;
                break;
            case GROUP_OF_GROUP:
                wResult = wRequests.GetGroupIdFromRequestFBID(wStep.mA, wOut);
                wHasOut = true;
                break;
            }
            EXPECT_EQ(wResult, wStep.mResult);
            if (wHasOut)
            {
                // On a miss the marker must still be there. This keeps a step such as popping an
                // unknown group from passing when it writes a 0.
                EXPECT_EQ(wOut, wStep.mResult ? wStep.mOut : gscUntouched);
            }
        }
        EXPECT_EQ(wRequests.GetSingleRequests(), wCase.mSingles);
        EXPECT_EQ(wRequests.GetGroupRequests(), wCase.mGroups);
    }

    // The case name becomes part of the test name, so a new case needs a unique name made of
    // letters, digits or underscores.
    INSTANTIATE_TEST_SUITE_P(Cases, PelRequestsScript, ::testing::ValuesIn(gscCases),
                             [](const ::testing::TestParamInfo<sCase>& arInfo) { return std::string(arInfo.param.mName); });

    TEST(PelRequests, CopiesAreIndependentAndSelfAssignmentKeepsTheTables)
    {
        PelRequests wOriginal;
        wOriginal.AddSingleRequest(1, 10);
        wOriginal.AddSingleRequest(1, 11);
        wOriginal.AddGroupRequest(1, 12);

        PelRequests wCopy(wOriginal);
        std::uint16_t wId = 0;
        // Popping from the copy takes 11, the most recent entry; the original must still list 11
        // and 10.
        ASSERT_TRUE(wCopy.GetAndRemoveFrontListRequest(1, wId));
        EXPECT_EQ(wId, 11);
        EXPECT_EQ(wOriginal.GetSingleRequests(), (PelRequests::SingleRequestMapType{{1, {11, 10}}}));

        PelRequests wAssigned;
        // Gives the target an entry of its own, so the assignment is shown to replace the tables
        // and not merge into them: group 7 must be gone afterwards.
        wAssigned.AddGroupRequest(7, 70);
        wAssigned = wOriginal;
        EXPECT_EQ(wAssigned.GetSingleRequests(), wOriginal.GetSingleRequests());
        EXPECT_EQ(wAssigned.GetGroupRequests(), (PelRequests::GroupRequestMapType{{1, 12}}));

        // The reference makes source and target the same object. An assignment that cleared its
        // tables before copying would lose everything here.
        PelRequests& wSelf = wAssigned;
        wAssigned = wSelf;
        EXPECT_EQ(wAssigned.GetSingleRequests(), (PelRequests::SingleRequestMapType{{1, {11, 10}}}));
        EXPECT_EQ(wAssigned.GetGroupRequests(), (PelRequests::GroupRequestMapType{{1, 12}}));
    }
} // namespace
