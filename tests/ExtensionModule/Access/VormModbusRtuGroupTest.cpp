// Access layer: register-group folding, slicing of group answers, group errors, re-addressing and teardown of groups.
#include <algorithm>
#include <list>
#include <memory>

#include "AccessLayerFixture.h"
#include "ExtensionModule/Access/RequestBuilding.h"

namespace AccessTest
{
    using namespace ConfigurationModule;
    using StandIn::LOG_DEBUG;
    using StandIn::LOG_ERROR;
    using StandIn::LOG_WARNING;
    using TestSupport::CountLog;

    const std::uint16_t gcGroup = 5;

    // One request as the tests describe it: identifier, first register and number of registers.
    // Add() supplies the channel, 1, and derives the format.
    struct sMember
    {
        std::uint16_t mId;
        std::uint16_t mAddress;
        std::uint16_t mLength;
    };

    // r1..r5 of group 5 (registers 100 to 109): r4 starts before the block, r5 ends after it.
    const sMember gcR1{1, 100, 1};
    const sMember gcR2{2, 104, 2};
    // Takes registers 108 and 109 and so touches the upper edge of the block from inside.
    const sMember gcR3{3, 108, 2};
    const sMember gcR4{4, 99, 1};
    const sMember gcR5{5, 109, 2};

    // Fixture for requests that share a register group. Up to three members are read by single
    // requests; the fourth withdraws these and folds all of them into one block read, and falling
    // back to three dissolves it. The helpers add members, answer the block read and look at the
    // driver's calls, the deliveries and the internal lists.
    class GroupTest : public AccessLayerTest
    {
    protected:
        void SetUp() override
        {
            AccessLayerTest::SetUp();
            Connect("1");
            // Group 5 covers ten registers starting at 100. It is the only entry, so a test can
            // use group 7 as one that the table does not know.
            GroupsConfigMap wGroups = {{gcGroup, {gcGroup, 100, 10}}};
            mpAccess->InitializeGroupData(wGroups);
        }

        void TearDown() override
        {
            // The destructor tests reset mpAccess themselves, and then nothing is left to inspect.
            // Otherwise every test ends with a check that the internal lists agree; an empty
            // string means they do.
            if (mpAccess)
            {
                EXPECT_EQ("", Consistency());
            }
        }

        // One register is read as U16 and anything longer as U32, so a member may have one or two
        // registers. The result is that of AddRequest: false when the request was not accepted.
        bool Add(const sMember& arMember, std::uint16_t aGroup = gcGroup, bool aLittleEndian = false)
        {
            sServiceConfigType wRecord =
                Service(arMember.mAddress, arMember.mLength, arMember.mLength == 1 ? VALUE_FORMAT_U16 : VALUE_FORMAT_U32,
                        static_cast<std::int16_t>(aGroup));
            wRecord.mLittleEndian = aLittleEndian;
            return mpAccess->AddRequest(1, arMember.mId, wRecord);
        }

        // Brings group 5 into the folded state. The driver has then seen seven calls: three single
        // reads, their three withdrawals and the block read. The member list is 4, 1, 2, 3.
        void AddFour()
        {
            for (const sMember& wMember : {gcR1, gcR2, gcR3, gcR4})
            {
                ASSERT_TRUE(Add(wMember));
            }
            ASSERT_TRUE(GroupRequestId() != 0);
        }

        // Returns 0 when the group has no block read. The result is widened to 64 bits to compare
        // directly with the driver's identifiers.
        std::uint64_t GroupRequestId(std::uint16_t aGroup = gcGroup)
        {
            std::uint16_t wId = 0;
            return Inspector::GroupRequest(*mpAccess, aGroup, wId) ? wId : 0;
        }

        // Keeps the order of the member list, since the answer is delivered and the members are
        // sent again in that order.
        std::vector<std::uint16_t> MemberIds(std::uint16_t aGroup = gcGroup)
        {
            std::vector<std::uint16_t> wIds;
            for (ModbusContainer* wpMember : Inspector::Members(*mpAccess, aGroup))
            {
                wIds.push_back(wpMember->GetTheContainerRawData().GetIdentifier());
            }
            return wIds;
        }

        std::vector<std::uint16_t> DeliveredIds()
        {
            std::vector<std::uint16_t> wIds;
            for (const auto& wDelivery : Deliveries())
            {
                wIds.push_back(wDelivery.mData.GetIdentifier());
            }
            return wIds;
        }

        // Returns the first delivery for the identifier, or null when there was none. The pointer
        // leads into mLastDeliveries and is valid only until the next call of this method.
        const CoreModule::RawData* DeliveredTo(std::uint16_t aId)
        {
            mLastDeliveries = Deliveries();
            for (const auto& wDelivery : mLastDeliveries)
            {
                if (wDelivery.mData.GetIdentifier() == aId)
                {
                    return &wDelivery.mData;
                }
            }
            return nullptr;
        }

        // Register i of the block reads 0x0100 + i.
        bool AnswerGroup()
        {
            // Each register holds a different value, so a delivered value tells where it was cut
            // from: index 4, register 104, reads 0x0104.
            return mpDriver->AnswerWithRegisters(GroupRequestId(), [](std::uint16_t aIndex) { return 0x0100 + aIndex; });
        }

        // Counts the calls of one type from index aFromCall on. Taking CallCount() before an
        // action and passing it here counts only what that action sent.
        int CountType(int aFromCall, eModbusContainerRequestType aType)
        {
            const auto wCalls = mpDriver->Calls();
            return static_cast<int>(
                std::count_if(wCalls.begin() + aFromCall, wCalls.end(),
                              [aType](const TestSupport::ScriptedModbusDriver::sCall& arCall) { return arCall.mType == aType; }));
        }

        // Owns the data that the pointers returned by DeliveredTo() refer to.
        std::vector<sDelivery> mLastDeliveries;
    };

    // Walks one group through its whole life: singles, fold, a silent join, an answer, removals
    // above the limit, the dissolve, and a removal among singles. Each stage builds on the state
    // and call count of the one before.
    TEST_F(GroupTest, StateMachineFromSinglesToFoldAndBack)
    {
        // Three singles.
        for (const sMember& wMember : {gcR1, gcR2, gcR3})
        {
            ASSERT_TRUE(Add(wMember));
        }
        EXPECT_EQ(3, mpDriver->CallCount());
        EXPECT_EQ(3u, Inspector::Filed(*mpAccess).size());
        EXPECT_EQ(3, Inspector::Count(*mpAccess, gcGroup));
        // New singles go to the front, so the latest identifier comes first.
        EXPECT_EQ(std::list<std::uint16_t>({3, 2, 1}), Inspector::SingleList(*mpAccess, gcGroup));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin single request added (1)"));
        EXPECT_EQ("", Consistency());

        // The fourth folds: three withdrawals, front of the single list first, then one block read.
        StandIn::ClearLog();
        ASSERT_TRUE(Add(gcR4));
        const auto wCalls = mpDriver->Calls();
        // Three reads from before, three withdrawals and one block read. The fourth member is
        // never sent on its own.
        ASSERT_EQ(7u, wCalls.size());
        for (int wIndex = 0; wIndex < 3; ++wIndex)
        {
            EXPECT_EQ(MODBUS_REQ_REMOVE, wCalls[3 + wIndex].mType);
            // The single list is 3, 2, 1, so call 3 withdraws request 3, call 4 request 2 and call
            // 5 request 1.
            EXPECT_EQ(static_cast<std::uint64_t>(3 - wIndex), wCalls[3 + wIndex].mId);
            EXPECT_EQ(1, CountLog(LOG_DEBUG, "Remove group request of GID: 5 and FBID: " + std::to_string(3 - wIndex)));
        }
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wCalls[6].mType);
        // Address and length come from the group table, not from the members, which here span
        // registers 99 to 110 once r5 joins.
        EXPECT_EQ(Params({{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1"},
                          {MODBUS_REQ_PARAM_DATA_ADDRESS, "100"},
                          {MODBUS_REQ_PARAM_DATA_LENGTH, "10"},
                          {MODBUS_REQ_PARAM_DATA_PRIORITY, "2"}}),
                  wCalls[6].mParameters);
        EXPECT_EQ(wCalls[6].mId, GroupRequestId());
        // Moving 3, 2 and 1 to the front one after another gives 1, 2, 3; the new member then goes
        // ahead of them.
        EXPECT_EQ(std::vector<std::uint16_t>({4, 1, 2, 3}), MemberIds());
        EXPECT_EQ(4, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_TRUE(Inspector::SingleList(*mpAccess, gcGroup).empty());
        // Only the block read is filed with the driver now; members of a fold are not filed on
        // their own.
        EXPECT_EQ(1u, Inspector::Filed(*mpAccess).size());
        EXPECT_EQ("", Consistency());

        // A fifth joins silently.
        ASSERT_TRUE(Add(gcR5));
        // The block is already being read, so a further member costs no driver call.
        EXPECT_EQ(7, mpDriver->CallCount());
        EXPECT_EQ(std::vector<std::uint16_t>({5, 4, 1, 2, 3}), MemberIds());

        // One answer reaches the five members in list order; the two outside the block get nothing.
        ASSERT_TRUE(AnswerGroup());
        EXPECT_EQ(std::vector<std::uint16_t>({5, 4, 1, 2, 3}), DeliveredIds());
        // r5 needs register 110 and r4 register 99. Neither slice lies fully inside the block, so
        // both members are told ERROR instead of being left out.
        EXPECT_EQ(CoreModule::RAW_DATA_STATUS_ERROR, DeliveredTo(5)->GetStatus());
        EXPECT_EQ(CoreModule::RAW_DATA_STATUS_ERROR, DeliveredTo(4)->GetStatus());
        EXPECT_DOUBLE_EQ(256.0, DeliveredTo(1)->GetValue());      // register 100: 0x0100
        EXPECT_DOUBLE_EQ(17039621.0, DeliveredTo(2)->GetValue()); // registers 104, 105: 0x01040105
        EXPECT_DOUBLE_EQ(17301769.0, DeliveredTo(3)->GetValue()); // registers 108, 109: 0x01080109
        EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, DeliveredTo(3)->GetStatus());

        // Down to four: still folded, nothing sent, nothing logged.
        StandIn::ClearLog();
        // Five members become four, which is still enough for a fold.
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 1));
        EXPECT_EQ(7, mpDriver->CallCount());
        EXPECT_TRUE(StandIn::LogEntries().empty());
        EXPECT_EQ(4, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ("", Consistency());

        // Down to three: the group request goes and the rest are sent on their own, in member-list order.
        const std::uint64_t wGroupRequest = GroupRequestId();
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 4));
        const auto wAfter = mpDriver->Calls();
        // Seven calls so far, one withdrawal of the block read and three single reads.
        ASSERT_EQ(11u, wAfter.size());
        EXPECT_EQ(MODBUS_REQ_REMOVE, wAfter[7].mType);
        EXPECT_EQ(wGroupRequest, wAfter[7].mId);
        std::vector<std::uint16_t> wSentIds;
        for (std::size_t wIndex = 8; wIndex < 11; ++wIndex)
        {
            EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wAfter[wIndex].mType);
            // The members get new identifiers when they are sent again, so the driver's live
            // container is asked which member each one belongs to.
            wSentIds.push_back(mpDriver->LiveContainer(wAfter[wIndex].mId)->GetTheContainerRawData().GetIdentifier());
            EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin single request added (" + std::to_string(wAfter[wIndex].mId) + ")"));
        }
        EXPECT_EQ(std::vector<std::uint16_t>({5, 2, 3}), wSentIds);
        EXPECT_EQ(0u, GroupRequestId());
        EXPECT_TRUE(MemberIds().empty());
        EXPECT_EQ(3, Inspector::Count(*mpAccess, gcGroup));
        // The new identifiers again stand latest first. The casts bring the driver's 64-bit values
        // to the type of the list.
        EXPECT_EQ(std::list<std::uint16_t>({static_cast<std::uint16_t>(wAfter[10].mId), static_cast<std::uint16_t>(wAfter[9].mId),
                                            static_cast<std::uint16_t>(wAfter[8].mId)}),
                  Inspector::SingleList(*mpAccess, gcGroup));
        EXPECT_EQ("", Consistency());

        // A single of a small group: counted out, nothing built or removed besides it.
        StandIn::ClearLog();
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 2));
        // Eleven calls before, plus the one withdrawal.
        EXPECT_EQ(12, mpDriver->CallCount());
        EXPECT_EQ(2, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlin (1, 2) request removed."));
    }

    // When every member is a setting the block is read as a long-time request, and the members'
    // cycle of 600 seconds goes into its parameters.
    TEST_F(GroupTest, SettingsBuildALongTimeGroupWithTheirCycle)
    {
        for (std::uint16_t wId = 1; wId <= 4; ++wId)
        {
            ASSERT_TRUE(mpAccess->AddRequest(2, wId, Setting(100 + wId, 1, VALUE_FORMAT_U16, gcGroup)));
        }
        // The block read is the last call of a fold, after the withdrawals of the singles.
        const auto wGroupCall = mpDriver->Calls().back();
        EXPECT_EQ(MODBUS_REQ_DATA_LONG_TIME_READ, wGroupCall.mType);
        EXPECT_EQ(Params({{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1"},
                          {MODBUS_REQ_PARAM_DATA_ADDRESS, "100"},
                          {MODBUS_REQ_PARAM_DATA_LENGTH, "10"},
                          {MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, "600"},
                          {MODBUS_REQ_PARAM_DATA_PRIORITY, "2"}}),
                  wGroupCall.mParameters);
        ASSERT_TRUE(AnswerGroup());
        ASSERT_EQ(4u, Deliveries().size());
        for (const auto& wDelivery : Deliveries())
        {
            EXPECT_EQ(CoreModule::SettingType, wDelivery.mType);
            // Setting n lies at register 100 + n, which is index n of the block, so it reads
            // 0x0100 + n.
            EXPECT_DOUBLE_EQ(0x0100 + wDelivery.mData.GetIdentifier(), wDelivery.mData.GetValue());
        }
    }

    // A member is never read less often than on its own: services (cyclic) and settings (every 600 s)
    // of one group, a setting last.
    TEST_F(GroupTest, GroupOfServicesAndSettingsIsACyclicReadWhateverComesLast)
    {
        ASSERT_TRUE(Add({1, 100, 1}));
        ASSERT_TRUE(Add({2, 101, 1}));
        // Settings go on channel 2 and services on channel 1, which lets the delivery check below
        // tell them apart.
        ASSERT_TRUE(mpAccess->AddRequest(2, 3, Setting(102, 1, VALUE_FORMAT_U16, gcGroup)));
        ASSERT_TRUE(mpAccess->AddRequest(2, 4, Setting(103, 1, VALUE_FORMAT_U16, gcGroup)));
        const auto wGroupCall = mpDriver->Calls().back();
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wGroupCall.mType);
        // There is no cycle time among the parameters: the settings' 600 seconds are dropped once
        // a cyclic member takes part.
        EXPECT_EQ(Params({{MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1"},
                          {MODBUS_REQ_PARAM_DATA_ADDRESS, "100"},
                          {MODBUS_REQ_PARAM_DATA_LENGTH, "10"},
                          {MODBUS_REQ_PARAM_DATA_PRIORITY, "2"}}),
                  wGroupCall.mParameters);
        ASSERT_TRUE(AnswerGroup());
        ASSERT_EQ(4u, Deliveries().size());
        for (const auto& wDelivery : Deliveries())
        {
            EXPECT_EQ(wDelivery.mData.GetChannel() == 1 ? CoreModule::ServiceType : CoreModule::SettingType, wDelivery.mType);
            // Here identifier n lies at register 99 + n, hence index n - 1.
            EXPECT_DOUBLE_EQ(0x0100 + wDelivery.mData.GetIdentifier() - 1, wDelivery.mData.GetValue());
        }
    }

    // A joining member normally sends nothing. This one needs the block more often than the
    // running read delivers it, so that read is replaced.
    TEST_F(GroupTest, CyclicMemberJoiningALongTimeGroupSendsTheBlockReadAgainAsACyclicRead)
    {
        for (std::uint16_t wId = 1; wId <= 4; ++wId)
        {
            ASSERT_TRUE(mpAccess->AddRequest(2, wId, Setting(100 + wId, 1, VALUE_FORMAT_U16, gcGroup)));
        }
        const std::uint64_t wLongTimeId = GroupRequestId();
        ASSERT_EQ(MODBUS_REQ_DATA_LONG_TIME_READ, mpDriver->Calls().back().mType);
        StandIn::ClearLog();

        ASSERT_TRUE(Add({9, 109, 1}));
        const auto wCalls = mpDriver->Calls();
        // Seven calls for the fold, then the withdrawal of the long-time read and the new cyclic
        // read, in that order.
        ASSERT_EQ(9u, wCalls.size());
        EXPECT_EQ(MODBUS_REQ_REMOVE, wCalls[7].mType);
        EXPECT_EQ(wLongTimeId, wCalls[7].mId);
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, wCalls[8].mType);
        EXPECT_EQ(0u, wCalls[8].mParameters.count(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Remove group request of GID: 5 and FBID: " + std::to_string(wLongTimeId)));
        // Just one container is deleted, that of the old block read. The members outlive the
        // exchange and are delivered to below.
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Delete ModbusContainer"));
        EXPECT_EQ(std::vector<std::uint64_t>({wCalls[8].mId}), mpDriver->LiveIds());
        EXPECT_EQ(wCalls[8].mId, GroupRequestId());
        EXPECT_EQ(std::vector<std::uint16_t>({9, 4, 1, 2, 3}), MemberIds());
        ASSERT_TRUE(AnswerGroup());
        EXPECT_EQ(std::vector<std::uint16_t>({9, 4, 1, 2, 3}), DeliveredIds());

        // Already read every cycle: a further setting changes nothing.
        ASSERT_TRUE(mpAccess->AddRequest(2, 5, Setting(105, 1, VALUE_FORMAT_U16, gcGroup)));
        // The cyclic read already serves a 600 second setting often enough.
        EXPECT_EQ(9, mpDriver->CallCount());
    }

    // A refusal at either step of the exchange must not fail the addition itself: the member is
    // accepted and the next addition makes up for the missing step.
    TEST_F(GroupTest, RefusedRescheduleOfTheBlockReadIsTriedAgainByTheNextAddition)
    {
        for (std::uint16_t wId = 1; wId <= 4; ++wId)
        {
            ASSERT_TRUE(mpAccess->AddRequest(2, wId, Setting(100 + wId, 1, VALUE_FORMAT_U16, gcGroup)));
        }
        const std::uint64_t wLongTimeId = GroupRequestId();

        // Withdrawal refused: the long-time read goes on as it was.
        mpDriver->RefuseCall(8);
        // The member has joined although the block is still read every 600 seconds only.
        ASSERT_TRUE(Add({9, 109, 1}));
        EXPECT_EQ(8, mpDriver->CallCount());
        EXPECT_EQ(wLongTimeId, GroupRequestId());
        EXPECT_EQ(std::vector<std::uint64_t>({wLongTimeId}), mpDriver->LiveIds());
        EXPECT_EQ("", Consistency());

        // The next member tries again; the cyclic read is refused: no block read until the next addition.
        mpDriver->RefuseCall(10);
        ASSERT_TRUE(mpAccess->AddRequest(2, 5, Setting(105, 1, VALUE_FORMAT_U16, gcGroup)));
        EXPECT_EQ(10, mpDriver->CallCount());
        // Calls() is indexed from 0, so index 8 is call 9.
        EXPECT_EQ(MODBUS_REQ_REMOVE, mpDriver->Calls()[8].mType);
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlingroup request (5) can not be added"));
        EXPECT_EQ(0u, GroupRequestId());
        EXPECT_TRUE(mpDriver->LiveIds().empty());
        EXPECT_EQ("", Consistency());

        // A setting's addition builds it again, cyclic since a member is.
        ASSERT_TRUE(mpAccess->AddRequest(2, 6, Setting(106, 1, VALUE_FORMAT_U16, gcGroup)));
        // The schedule is worked out from all members, not from the one just added: service 9
        // makes it cyclic.
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, mpDriver->Calls().back().mType);
        ASSERT_NE(0u, GroupRequestId());
        ASSERT_TRUE(AnswerGroup());
        // Settings 1 to 4, service 9 and settings 5 and 6.
        EXPECT_EQ(7u, Deliveries().size());
    }

    // How often a block read goes out for the members it reads.
    TEST(GroupSchedule, CyclicWhenAnyMemberIsOtherwiseTheShortestCycle)
    {
        // A list of members and the schedule expected for it. A null mCycle means that the result
        // carries no cycle time.
        struct sCase
        {
            const char* mName;
            std::vector<std::pair<eModbusContainerRequestType, const char*>> mMembers; // nullptr: no cycle time
            eModbusContainerRequestType mType;
            const char* mCycle;
        };
        // Cycle times are compared as numbers: as texts "120" would come before "30". A text that
        // is no number, or a missing cycle, gives way to a number even when it stands first in the
        // list.
        const std::vector<sCase> wCases = {
            {"AnyCyclic",
             {{MODBUS_REQ_DATA_LONG_TIME_READ, "600"}, {MODBUS_REQ_DATA_CYCLIC_READ, nullptr}},
             MODBUS_REQ_DATA_CYCLIC_READ,
             nullptr},
            {"ShortestCycle",
             {{MODBUS_REQ_DATA_LONG_TIME_READ, "600"},
              {MODBUS_REQ_DATA_LONG_TIME_READ, "30"},
              {MODBUS_REQ_DATA_LONG_TIME_READ, "120"}},
             MODBUS_REQ_DATA_LONG_TIME_READ,
             "30"},
            {"NumbersBeforeOtherTexts",
             {{MODBUS_REQ_DATA_LONG_TIME_READ, "soon"}, {MODBUS_REQ_DATA_LONG_TIME_READ, "600"}},
             MODBUS_REQ_DATA_LONG_TIME_READ,
             "600"},
            {"MembersWithoutCycle",
             {{MODBUS_REQ_DATA_LONG_TIME_READ, nullptr}, {MODBUS_REQ_DATA_LONG_TIME_READ, "600"}},
             MODBUS_REQ_DATA_LONG_TIME_READ,
             "600"},
            {"NoCycleAtAll", {{MODBUS_REQ_DATA_LONG_TIME_READ, nullptr}}, MODBUS_REQ_DATA_LONG_TIME_READ, nullptr},
        };
        for (const sCase& wCase : wCases)
        {
            SCOPED_TRACE(wCase.mName);
            // Owns the containers, since the list passed to GroupSchedule holds plain pointers.
            // Both live for one case only.
            std::vector<std::unique_ptr<ModbusContainer>> wOwned;
            std::list<ModbusContainer*> wMembers;
            for (const auto& wMember : wCase.mMembers)
            {
                // No callback is needed because these containers are never sent or answered.
                wOwned.push_back(std::make_unique<ModbusContainer>(wMember.first, nullptr));
                if (wMember.second != nullptr)
                {
                    wOwned.back()->AddRequestParameter(MODBUS_REQ_PARAM_DATA_CYCLIC_TIME_SECS, wMember.second);
                }
                wMembers.push_back(wOwned.back().get());
            }
            const RequestBuilding::sGroupSchedule wSchedule = RequestBuilding::GroupSchedule(wMembers);
            EXPECT_EQ(wCase.mType, wSchedule.mType);
            EXPECT_EQ(wCase.mCycle != nullptr, wSchedule.mHasCycle);
            // Turns the null pointer into an empty text, as a std::string cannot be compared with
            // null.
            EXPECT_EQ(wCase.mCycle != nullptr ? wCase.mCycle : "", wSchedule.mCycle);
        }
        RequestBuilding::sGroupSchedule wLongTime{MODBUS_REQ_DATA_LONG_TIME_READ, true, "600"};
        RequestBuilding::sGroupSchedule wShorter{MODBUS_REQ_DATA_LONG_TIME_READ, true, "30"};
        // A default schedule is a cyclic one, as the checks below rely on.
        RequestBuilding::sGroupSchedule wCyclic;
        EXPECT_TRUE(RequestBuilding::ReadsMoreOften(wCyclic, wLongTime));
        EXPECT_TRUE(RequestBuilding::ReadsMoreOften(wShorter, wLongTime));
        EXPECT_FALSE(RequestBuilding::ReadsMoreOften(wLongTime, wShorter));
        EXPECT_FALSE(RequestBuilding::ReadsMoreOften(wLongTime, wCyclic));
        // The comparison is strict: equal schedules give false, so a member with the same needs is
        // no reason to send the block read again.
        EXPECT_FALSE(RequestBuilding::ReadsMoreOften(wCyclic, wCyclic));
    }

    // An instantaneous read does not take part in folding even when its record names a group. Four
    // of them stay four calls, and the group number only travels along as a parameter.
    TEST_F(GroupTest, RequestsThatAreNotGroupedAreNeitherFoldedNorCounted)
    {
        sServiceConfigType wInstant = Service(100, 1, VALUE_FORMAT_U16, gcGroup);
        wInstant.mType = eRequestType::REQUEST_TYPE_READ_DATA_INSTANTANEOUS;
        for (std::uint16_t wId = 1; wId <= 4; ++wId)
        {
            ASSERT_TRUE(mpAccess->AddRequest(1, wId, wInstant));
        }
        EXPECT_EQ(4, mpDriver->CallCount());
        EXPECT_EQ("5", mpDriver->Calls().back().mParameters.at(MODBUS_REQ_PARAM_DATA_GROUP_ID));
        EXPECT_EQ(0, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(0u, GroupRequestId());
    }

    // Without any group table the group number in a record is ignored: no counting and no fold,
    // even with five requests. This differs from a group that is merely absent from a table, which
    // does fold.
    TEST_F(AccessLayerTest, WithoutGroupDataNothingIsFolded)
    {
        Connect();
        for (std::uint16_t wId = 1; wId <= 5; ++wId)
        {
            ASSERT_TRUE(mpAccess->AddRequest(1, wId, Service(100, 1, VALUE_FORMAT_U16, gcGroup)));
        }
        EXPECT_EQ(5, mpDriver->CallCount());
        EXPECT_EQ(0, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ("", Consistency());
    }

    // ---- Slicing ----

    TEST_F(GroupTest, SliceUsesEachMembersOwnWordOrder)
    {
        ASSERT_TRUE(Add(gcR1));
        // Only r2 stores its least significant register first. The order must be applied to its
        // slice, as swapping the whole block would change r3 as well.
        ASSERT_TRUE(Add(gcR2, gcGroup, true));
        ASSERT_TRUE(Add(gcR3));
        ASSERT_TRUE(Add(gcR4));
        ASSERT_TRUE(AnswerGroup());
        EXPECT_DOUBLE_EQ(17105156.0, DeliveredTo(2)->GetValue()); // 0x0104 0x0105 stored as 0x01050104
        EXPECT_DOUBLE_EQ(17301769.0, DeliveredTo(3)->GetValue()); // 0x01080109 as sent
    }

    // A block answer of the wrong size is not cut up at all. Even r1, whose register would be
    // among the bytes received, gets nothing.
    TEST_F(GroupTest, AnswerOfTheWrongSizeGivesEveryMemberNothing)
    {
        AddFour();
        StandIn::ClearLog();
        // Ten registers need 20 bytes; this is one register short.
        std::vector<std::uint8_t> wEighteen(18, 0x01);
        ASSERT_TRUE(mpDriver->Answer(GroupRequestId(), ErrorType::NO_ERROR, wEighteen));
        ASSERT_EQ(4u, Deliveries().size());
        for (const auto& wDelivery : Deliveries())
        {
            EXPECT_EQ(CoreModule::RAW_DATA_STATUS_ERROR, wDelivery.mData.GetStatus());
        }
        // Each member then converts an empty slice and reports its own size: r1 and r4 expect 2
        // bytes, r2 and r3 expect 4.
        EXPECT_EQ(2, CountLog(LOG_ERROR, "Format ID and data size are not consistent. Expected (byte) : 2Real : 0"));
        EXPECT_EQ(2, CountLog(LOG_ERROR, "Format ID and data size are not consistent. Expected (byte) : 4Real : 0"));
        EXPECT_EQ(1, CountLog(LOG_WARNING, "Dunlin data not updated due to bad conversion (1, 4)"));
    }

    // An error is passed on without slicing, so r4, which lies outside the block, gets the timeout
    // too and not the ERROR of a failed slice.
    TEST_F(GroupTest, TimeoutReachesEveryMember)
    {
        AddFour();
        StandIn::ClearLog();
        ASSERT_TRUE(mpDriver->Answer(GroupRequestId(), ErrorType::TIMEOUT_ERROR));
        EXPECT_EQ(std::vector<std::uint16_t>({4, 1, 2, 3}), DeliveredIds());
        for (const auto& wDelivery : Deliveries())
        {
            EXPECT_EQ(CoreModule::RAW_DATA_STATUS_TIMEOUT, wDelivery.mData.GetStatus());
        }
        EXPECT_TRUE(StandIn::LogEntries().empty());
    }

    // ---- Errors ----

    TEST_F(GroupTest, GroupMissingFromTheTableFoldsWithoutAGroupRequest)
    {
        for (const sMember& wMember : {gcR1, gcR2, gcR3})
        {
            ASSERT_TRUE(Add(wMember, 7));
        }
        StandIn::ClearLog();
        // The addition succeeds and the singles are withdrawn, although no block read can be built
        // without the group's address and length.
        EXPECT_TRUE(Add(gcR4, 7));
        EXPECT_EQ(3, CountType(3, MODBUS_REQ_REMOVE));
        // Three reads and three withdrawals, with no block read after them.
        EXPECT_EQ(6, mpDriver->CallCount());
        EXPECT_EQ(1, CountLog(LOG_ERROR, "No configuration found for group 7"));
        EXPECT_EQ(std::vector<std::uint16_t>({4, 1, 2, 3}), MemberIds(7));
        EXPECT_EQ("", Consistency());
        EXPECT_TRUE(Add(gcR5, 7));
        // Each addition looks for the missing block read again and so logs the error once more.
        EXPECT_EQ(2, CountLog(LOG_ERROR, "No configuration found for group 7"));
        // Removal down to three sends nothing: there is no group request to dissolve.
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 5));
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 4));
        EXPECT_EQ(6, mpDriver->CallCount());
        EXPECT_EQ(3, Inspector::Count(*mpAccess, 7));
    }

    TEST_F(GroupTest, RefusedGroupRequestIsDeletedAndTriedAgainByTheNextAddition)
    {
        for (const sMember& wMember : {gcR1, gcR2, gcR3})
        {
            ASSERT_TRUE(Add(wMember));
        }
        // Calls 1 to 3 are the single reads, 4 to 6 their withdrawals and 7 the block read.
        mpDriver->RefuseCall(7);
        EXPECT_TRUE(Add(gcR4));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Dunlingroup request (5) can not be added"));
        EXPECT_EQ(0u, GroupRequestId());
        // The members stay folded without a block read, which is the state the next addition
        // repairs.
        EXPECT_EQ(std::vector<std::uint16_t>({4, 1, 2, 3}), MemberIds());
        EXPECT_EQ("", Consistency());

        EXPECT_TRUE(Add(gcR5));
        EXPECT_NE(0u, GroupRequestId());
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, mpDriver->Calls().back().mType);
        ASSERT_TRUE(AnswerGroup());
        EXPECT_EQ(5u, Deliveries().size());
    }

    // A request that the driver refuses must leave no trace in the group's count, or the group
    // would fold too early.
    TEST_F(GroupTest, RefusedSingleOfASmallGroupIsNotCounted)
    {
        mpDriver->RefuseNextCall();
        EXPECT_FALSE(Add(gcR1));
        EXPECT_EQ(0, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Fail to add fielbus request (ReqId) : 0"));
        // Three more real requests do not fold.
        for (const sMember& wMember : {gcR2, gcR3, gcR4})
        {
            ASSERT_TRUE(Add(wMember));
        }
        // Three accepted requests. Had r1 been counted, r4 would have been the fourth and started
        // the fold.
        EXPECT_EQ(0u, GroupRequestId());
        EXPECT_EQ(3, Inspector::Count(*mpAccess, gcGroup));
    }

    TEST_F(GroupTest, RefusedWithdrawalWhileFoldingLeavesThatRequestSingle)
    {
        for (const sMember& wMember : {gcR1, gcR2, gcR3})
        {
            ASSERT_TRUE(Add(wMember));
        }
        // Withdrawals start after three reads with request 3, so call 4 is that of r3, call 5 that
        // of r2 and call 6 that of r1.
        mpDriver->RefuseCall(5); // the withdrawal of r2
        EXPECT_TRUE(Add(gcR4));
        EXPECT_EQ(std::vector<std::uint16_t>({4, 1, 3}), MemberIds());
        EXPECT_EQ(std::list<std::uint16_t>({2}), Inspector::SingleList(*mpAccess, gcGroup));
        EXPECT_EQ(0, CountLog(LOG_DEBUG, "Remove group request of GID: 5 and FBID: 2"));
        // The count covers folded and single members alike: three in the fold plus r2.
        EXPECT_EQ(4, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_NE(0u, GroupRequestId());
        // The refused withdrawal must not leave the container marked as a removal, since it goes
        // on as a read.
        EXPECT_EQ(MODBUS_REQ_DATA_CYCLIC_READ, Inspector::Filed(*mpAccess).at(2)->GetContainerRequestType());
        EXPECT_EQ("", Consistency());

        // It keeps answering on its own, and the next addition folds it.
        ASSERT_TRUE(mpDriver->Answer(2, ErrorType::NO_ERROR, {0x00, 0x00, 0x00, 0x07}));
        EXPECT_DOUBLE_EQ(7.0, DeliveredTo(2)->GetValue());
        EXPECT_TRUE(Add(gcR5));
        // r2 is withdrawn and moved to the front first, then r5 goes ahead of it.
        EXPECT_EQ(std::vector<std::uint16_t>({5, 2, 4, 1, 3}), MemberIds());
        EXPECT_TRUE(Inspector::SingleList(*mpAccess, gcGroup).empty());
    }

    // As long as the driver keeps the request, the group has to keep it too. The removal reports
    // false and changes nothing, so it can simply be repeated.
    TEST_F(GroupTest, RefusedWithdrawalOfASingleKeepsItCountedAndRemovable)
    {
        ASSERT_TRUE(Add(gcR1));
        ASSERT_TRUE(Add(gcR2));
        mpDriver->RefuseNextCall();
        EXPECT_FALSE(mpAccess->RemoveRequest(1, 1));
        EXPECT_EQ(2, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(std::list<std::uint16_t>({2, 1}), Inspector::SingleList(*mpAccess, gcGroup));
        EXPECT_EQ("", Consistency());
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 1));
        EXPECT_EQ(1, Inspector::Count(*mpAccess, gcGroup));
    }

    TEST_F(GroupTest, RefusedDissolveKeepsTheFoldAndIsTriedAgainAtTheNextRemoval)
    {
        AddFour();
        const std::uint64_t wGroupRequest = GroupRequestId();
        // r4 itself has no request at the driver, so the next call is the withdrawal of the block
        // read.
        mpDriver->RefuseNextCall();
        // True, because r4 is gone from the group; only the dissolve failed.
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 4));
        EXPECT_EQ(wGroupRequest, GroupRequestId());
        // Three members in a fold are normally too few. This state is allowed until a withdrawal
        // succeeds, and the block read keeps serving them.
        EXPECT_EQ(std::vector<std::uint16_t>({1, 2, 3}), MemberIds());
        EXPECT_EQ(3, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ("", Consistency());
        ASSERT_TRUE(AnswerGroup());
        EXPECT_EQ(std::vector<std::uint16_t>({1, 2, 3}), DeliveredIds());

        const int wCalls = mpDriver->CallCount();
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 1));
        EXPECT_EQ(0u, GroupRequestId());
        // One withdrawal of the block read, then a single read for each of the two members left.
        EXPECT_EQ(1, CountType(wCalls, MODBUS_REQ_REMOVE));
        EXPECT_EQ(2, CountType(wCalls, MODBUS_REQ_DATA_CYCLIC_READ));
        EXPECT_EQ(2, Inspector::Count(*mpAccess, gcGroup));
    }

    // Two refused dissolves shrink the fold from four members to two while the block read stays.
    // The limit is checked again on addition: with r5 there are three, so the group goes back to
    // singles instead of growing the fold.
    TEST_F(GroupTest, AdditionToAFoldLeftSmallByARefusedDissolveDissolvesIt)
    {
        AddFour();
        mpDriver->RefuseNextCall();
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 4));
        mpDriver->RefuseNextCall();
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 3));
        EXPECT_EQ(2, Inspector::Count(*mpAccess, gcGroup));
        const std::uint64_t wGroupRequest = GroupRequestId();
        StandIn::ClearLog();
        EXPECT_TRUE(Add(gcR5));
        EXPECT_EQ(0u, GroupRequestId());
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Remove group request of GID: 5 and FBID: " + std::to_string(wGroupRequest)));
        // r1, r2 and the new r5, each with a request of its own.
        EXPECT_EQ(3u, Inspector::SingleList(*mpAccess, gcGroup).size());
        EXPECT_EQ(3, Inspector::Count(*mpAccess, gcGroup));
    }

    TEST_F(GroupTest, RefusedResendOfAMemberWhileDissolvingCountsItOut)
    {
        AddFour();
        const int wCalls = mpDriver->CallCount();
        // Call wCalls + 1 withdraws the block read.
        mpDriver->RefuseCall(wCalls + 2); // the first member sent on its own again
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 4));
        // Four members less the removed r4 and the one whose read was refused. A member without
        // any request must not be counted.
        EXPECT_EQ(2, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(2u, Inspector::SingleList(*mpAccess, gcGroup).size());
    }

    // Neither a block read that no group knows nor a container of another type may reach a member,
    // even while a group is folded.
    TEST_F(GroupTest, AnswerForAGroupWithoutRecordOrOfAnotherKindReachesNoOne)
    {
        AddFour();
        ModbusContainer wStale(MODBUS_REQ_DATA_CYCLIC_READ, ModbusContainer::ResultProcessingCallback());
        // An identifier that the driver has not given to group 5.
        wStale.SetFieldbusRequestId(999);
        Inspector::ProcessGroupedResponse(*mpAccess, &wStale);
        class Other : public IContainer
        {
        public:
            void ResultCallback() override {}
            void FlushMe() override {}
        } wOther;
        Inspector::ProcessGroupedResponse(*mpAccess, &wOther);
        EXPECT_TRUE(Deliveries().empty());
    }

    // Removal searches by channel and identifier. The pair (0, 0) fits no member, and it must not
    // hit the container of the block read either.
    TEST_F(GroupTest, RemovalOfChannelZeroIdentifierZeroLeavesTheBlockRead)
    {
        AddFour();
        const int wCalls = mpDriver->CallCount();
        EXPECT_FALSE(mpAccess->RemoveRequest(0, 0));
        EXPECT_EQ(wCalls, mpDriver->CallCount());
        EXPECT_EQ(1, CountLog(LOG_WARNING, "Dunlin (0, 0) request not found to remove it "));
        EXPECT_NE(0u, GroupRequestId());
    }

    // Groups 2 and 5 both hold members with channel 1 and identifiers 1 to 3. Dissolving group 5
    // has to unlink its own containers, not the first ones that match by channel and identifier.
    TEST_F(GroupTest, DissolveUnlinksItsOwnMemberWhenAnEarlierGroupHoldsAnEqualOne)
    {
        GroupsConfigMap wGroups = {{2, {2, 100, 10}}, {gcGroup, {gcGroup, 100, 10}}};
        // Called again after SetUp, while no group has a member yet.
        mpAccess->InitializeGroupData(wGroups);
        for (const sMember& wMember : {gcR1, gcR2, gcR3, gcR4, gcR5})
        {
            ASSERT_TRUE(Add(wMember, 2));
        }
        // Exists in group 5 only, so the removal below is unambiguous and takes that group from
        // four members to three.
        const sMember wR6{6, 101, 1};
        for (const sMember& wMember : {gcR1, gcR2, gcR3, wR6})
        {
            ASSERT_TRUE(Add(wMember));
        }
        ASSERT_EQ(4u, MemberIds().size());
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 6));
        EXPECT_EQ(0u, GroupRequestId());
        EXPECT_EQ(3u, Inspector::SingleList(*mpAccess, gcGroup).size());
        // Group 2 still has all five members; a search by channel and identifier alone would have
        // taken three of them.
        EXPECT_EQ(5u, MemberIds(2).size());
        EXPECT_EQ(5, Inspector::Count(*mpAccess, 2));
        EXPECT_EQ("", Consistency());
    }

    // ---- Re-addressing and teardown ----

    TEST_F(GroupTest, UpdateMovesTheGroupRequestAndReaddressesMembers)
    {
        // A new slave address replaces the block read, while the four members only get their
        // parameters changed, as they have no request of their own.
        AddFour();
        const std::uint64_t wOld = GroupRequestId();
        ASSERT_TRUE(mpAccess->Update({{"address", "9"}}));
        const std::uint64_t wNew = GroupRequestId();
        EXPECT_NE(0u, wNew);
        EXPECT_NE(wOld, wNew);
        EXPECT_EQ(wNew, mpDriver->Calls().back().mId);
        EXPECT_EQ("9", mpDriver->Calls().back().mParameters.at(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
        // The old block read was withdrawn, so only the new one is active.
        EXPECT_EQ(1, mpDriver->GetActiveRequestNumber());
        // The members keep the address for a later dissolve, which sends them from their own
        // parameters.
        for (ModbusContainer* wpMember : Inspector::Members(*mpAccess, gcGroup))
        {
            std::string wAddress;
            wpMember->GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
            EXPECT_EQ("9", wAddress);
        }
        EXPECT_EQ("", Consistency());
        ASSERT_TRUE(AnswerGroup());
        EXPECT_EQ(4u, Deliveries().size());

        // A later dissolve sends the members to the new device.
        const int wCalls = mpDriver->CallCount();
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 4));
        const auto wAfter = mpDriver->Calls();
        // Index wCalls is the withdrawal of the block read; the single reads start one later.
        for (std::size_t wIndex = wCalls + 1; wIndex < wAfter.size(); ++wIndex)
        {
            EXPECT_EQ("9", wAfter[wIndex].mParameters.at(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
        }
    }

    TEST_F(GroupTest, UpdateKeepsTheSingleListOnTheNewIdentifiers)
    {
        ASSERT_TRUE(Add(gcR1));
        ASSERT_TRUE(Add(gcR2));
        const int wCalls = mpDriver->CallCount();
        // The update first withdraws both singles, calls 1 and 2 from here, then sends r1 as call
        // 3 and r2 as call 4.
        mpDriver->RefuseCall(wCalls + 4); // the re-send of r2
        ASSERT_TRUE(mpAccess->Update({{"address", "9"}}));
        // r2 has no request any more and is counted out.
        EXPECT_EQ(1, Inspector::Count(*mpAccess, gcGroup));
        const auto wSingles = Inspector::SingleList(*mpAccess, gcGroup);
        ASSERT_EQ(1u, wSingles.size());
        // Re-sending gives new identifiers. The single list must hold the new one, as it is the
        // key under which the request is filed.
        EXPECT_EQ(1u, Inspector::Filed(*mpAccess).count(wSingles.front()));
        EXPECT_EQ("", Consistency());
        EXPECT_TRUE(mpAccess->RemoveRequest(1, 1));
        EXPECT_EQ(0, Inspector::Count(*mpAccess, gcGroup));
    }

    // Without the withdrawal a new block read would run beside the old one. The update therefore
    // leaves this group on its old request, still succeeds, and the answers keep arriving.
    TEST_F(GroupTest, UpdateWithARefusedGroupWithdrawalLeavesTheGroupAsItWas)
    {
        AddFour();
        const std::uint64_t wOld = GroupRequestId();
        mpDriver->RefuseNextCall();
        ASSERT_TRUE(mpAccess->Update({{"address", "9"}}));
        EXPECT_EQ(wOld, GroupRequestId());
        ASSERT_TRUE(AnswerGroup());
        EXPECT_EQ(4u, Deliveries().size());
    }

    TEST_F(GroupTest, DestructorWithdrawsTheGroupRequestAndDeletesMembers)
    {
        AddFour();
        // Adds a single request in another group, so the destructor meets both a block read and a
        // single one.
        ASSERT_TRUE(Add(gcR1, 7));
        mpAccess.reset();
        // The driver outlives the access layer and must not keep requests whose containers are
        // gone.
        EXPECT_TRUE(mpDriver->LiveIds().empty());
        // One line for the block read and one for the single of group 7, the two filed containers.
        // The four folded members add none.
        EXPECT_EQ(2, CountLog(LOG_DEBUG, "Delete ModbusContainer"));
    }

    // Group 7 has no table entry, so its four members hang on no request at the driver. The
    // destructor can find them only through the member list of the group.
    TEST_F(GroupTest, DestructorDeletesMembersOfAFoldWithoutGroupRequest)
    {
        for (const sMember& wMember : {gcR1, gcR2, gcR3, gcR4})
        {
            ASSERT_TRUE(Add(wMember, 7));
        }
        EXPECT_EQ(4u, MemberIds(7).size());
        mpAccess.reset();
        EXPECT_TRUE(mpDriver->LiveIds().empty());
    }
} // namespace AccessTest
