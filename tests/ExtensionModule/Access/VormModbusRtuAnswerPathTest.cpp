// Access layer: what a receiver may do from inside an answer (withdraw the value it receives, throw),
// and what the teardown owes when the driver is gone.
#include <stdexcept>

#include "AccessLayerFixture.h"
#include "Bounded.h"

namespace AccessTest
{
    using namespace ConfigurationModule;
    using StandIn::LOG_DEBUG;
    using TestSupport::CountLog;
    using TestSupport::FinishWithin;

    const std::uint16_t gcGroup = 5;

    class AnswerPathTest : public AccessLayerTest
    {
    protected:
        void SetUp() override
        {
            AccessLayerTest::SetUp();
            Connect("1");
            GroupsConfigMap wGroups = {{gcGroup, {gcGroup, 100, 10}}};
            mpAccess->InitializeGroupData(wGroups);
        }

        // Services 1..aCount of group 5, service n at register 100 + n, one register each.
        void AddGroupMembers(std::uint16_t aCount)
        {
            for (std::uint16_t wId = 1; wId <= aCount; ++wId)
            {
                ASSERT_TRUE(
                    mpAccess->AddRequest(1, wId, Service(static_cast<std::uint16_t>(100 + wId), 1, VALUE_FORMAT_U16, gcGroup)));
            }
        }

        std::uint64_t GroupRequestId()
        {
            std::uint16_t wId = 0;
            EXPECT_TRUE(Inspector::GroupRequest(*mpAccess, gcGroup, wId));
            return wId;
        }

        // Register n of the block holds n.
        bool AnswerGroup(std::uint64_t aId)
        {
            return mpDriver->AnswerWithRegisters(aId, [](std::uint16_t aIndex) { return aIndex; });
        }

        std::vector<std::uint16_t> DeliveredIds()
        {
            std::vector<std::uint16_t> wIds;
            for (const sDelivery& wDelivery : Deliveries())
            {
                wIds.push_back(wDelivery.mData.GetIdentifier());
            }
            return wIds;
        }
    };

    TEST_F(AnswerPathTest, ReceiverWithdrawingItsSingleRequestHasItDeletedAfterItsCallBack)
    {
        ASSERT_TRUE(mpAccess->AddRequest(1, 1, Service(10, 1, VALUE_FORMAT_U16)));
        const std::uint64_t wId = mpDriver->LiveIds().at(0);
        bool wRemoved = false;
        double wValueAfterRemoval = 0.0;
        mOnDelivery = [&](CoreModule::RawData& arData) {
            wRemoved = mpAccess->RemoveRequest(1, 1);
            // The raw datum handed over still belongs to a live container until the receiver returns.
            wValueAfterRemoval = arData.GetValue();
        };
        FinishWithin("an answer whose receiver withdraws it", [&] {
            ASSERT_TRUE(mpDriver->Answer(wId, ErrorType::NO_ERROR, {0x00, 0x2A}));
        });

        EXPECT_TRUE(wRemoved);
        EXPECT_DOUBLE_EQ(42.0, wValueAfterRemoval);
        EXPECT_EQ(std::vector<std::uint16_t>({1}), DeliveredIds());
        EXPECT_TRUE(Inspector::Filed(*mpAccess).empty());
        EXPECT_TRUE(mpDriver->LiveIds().empty());
        EXPECT_EQ(1, CountLog(LOG_DEBUG, "Delete ModbusContainer"));
        EXPECT_EQ(0, Inspector::ContainersAlive(*mpAccess)) << "the withdrawn container was not deleted";
        EXPECT_EQ("", Consistency());
    }

    struct sGroupRemovalCase
    {
        const char* mName;
        std::uint16_t mMembers;                // services 1..n of the group
        std::uint16_t mRemover;                // the receiver of this service removes...
        std::uint16_t mRemoved;                // ...this one
        std::vector<std::uint16_t> mDelivered; // by the answer during which it happens
        std::uint16_t mCountAfter;
        long mContainersAfter; // singles, members and group request alive afterwards
    };

    class GroupRemovalTest : public AnswerPathTest, public ::testing::WithParamInterface<sGroupRemovalCase>
    {
    };

    // Members answer in the order 4, 1, 2, 3 (four members) and 5, 4, 1, 2, 3 (five).
    TEST_P(GroupRemovalTest, RemovalFromInsideAGroupAnswer)
    {
        const sGroupRemovalCase& wCase = GetParam();
        AddGroupMembers(wCase.mMembers);
        const std::uint64_t wGroupId = GroupRequestId();
        ClearDeliveries();
        bool wRemoved = false;
        mOnDelivery = [&](CoreModule::RawData& arData) {
            if (arData.GetIdentifier() == wCase.mRemover && !wRemoved)
            {
                wRemoved = mpAccess->RemoveRequest(1, wCase.mRemoved);
            }
        };
        FinishWithin("a group answer whose receiver removes a member", [&] { ASSERT_TRUE(AnswerGroup(wGroupId)); });

        EXPECT_TRUE(wRemoved);
        EXPECT_EQ(wCase.mDelivered, DeliveredIds());
        for (const sDelivery& wDelivery : Deliveries())
        {
            EXPECT_EQ(CoreModule::RAW_DATA_STATUS_VALID, wDelivery.mData.GetStatus());
            EXPECT_DOUBLE_EQ(wDelivery.mData.GetIdentifier(), wDelivery.mData.GetValue());
        }
        EXPECT_EQ(wCase.mCountAfter, Inspector::Count(*mpAccess, gcGroup));
        EXPECT_EQ(wCase.mContainersAfter, Inspector::ContainersAlive(*mpAccess));
        EXPECT_EQ("", Consistency());
        mOnDelivery = nullptr;
        mpAccess.reset();
        EXPECT_TRUE(mpDriver->LiveIds().empty());
    }

    INSTANTIATE_TEST_SUITE_P(Cases, GroupRemovalTest,
                             ::testing::Values(
                                 // Stays folded: the member that removed itself had its value; the others go on.
                                 sGroupRemovalCase{"ItselfFromFive", 5, 1, 1, {5, 4, 1, 2, 3}, 4, 5},
                                 // A member removed before its turn gets nothing more.
                                 sGroupRemovalCase{"ALaterOneFromFive", 5, 4, 2, {5, 4, 1, 3}, 4, 5},
                                 // Dissolves: the group request goes from inside its own answer, the members left are sent on
                                 // their own and get nothing more from the block.
                                 sGroupRemovalCase{"ItselfFromFour", 4, 2, 2, {4, 1, 2}, 3, 3}),
                             [](const ::testing::TestParamInfo<sGroupRemovalCase>& arInfo) {
                                 return std::string(arInfo.param.mName);
                             });

    TEST_F(AnswerPathTest, ThrowingReceiverLeavesNothingEnteredOrLocked)
    {
        ASSERT_TRUE(mpAccess->AddRequest(2, 1, Service(10, 1, VALUE_FORMAT_U16)));
        const std::uint64_t wSingleId = mpDriver->LiveIds().at(0);
        AddGroupMembers(4);
        const std::uint64_t wGroupId = GroupRequestId();
        mOnDelivery = [](CoreModule::RawData&) { throw std::runtime_error("backend"); };

        // The exception goes on to the driver's thread, single and grouped.
        EXPECT_THROW(mpDriver->Answer(wSingleId, ErrorType::NO_ERROR, {0x00, 0x01}), std::runtime_error);
        EXPECT_THROW(AnswerGroup(wGroupId), std::runtime_error);
        EXPECT_EQ(2u, Deliveries().size()); // the group answer stopped at its first member
        mOnDelivery = nullptr;

        // No lock stays held: adding and removing (which take the table lock and the answer mutex) finish.
        FinishWithin("operations after a receiver threw", [&] {
            EXPECT_TRUE(mpAccess->AddRequest(2, 2, Service(11, 1, VALUE_FORMAT_U16)));
            EXPECT_TRUE(mpAccess->RemoveRequest(1, 3));
            EXPECT_TRUE(mpAccess->RemoveRequest(2, 1));
        });
        EXPECT_EQ("", Consistency());
        // No answer stays inside the gate: the destructor does not wait for it.
        FinishWithin("the destructor after a receiver threw", [&] { mpAccess.reset(); });
        EXPECT_TRUE(mpDriver->LiveIds().empty());
    }

    TEST_F(AnswerPathTest, DriverGoneBeforeTheTeardownLeavesNoContainerBehind)
    {
        ASSERT_TRUE(mpAccess->AddRequest(2, 1, Service(10, 1, VALUE_FORMAT_U16)));
        ASSERT_TRUE(mpAccess->AddRequest(2, 2, Setting(11, 1, VALUE_FORMAT_U16)));
        AddGroupMembers(4);
        // Two singles, four members and the group request.
        ASSERT_EQ(7, Inspector::ContainersAlive(*mpAccess));
        const std::weak_ptr<AnswerRouting> wpRouting = Inspector::Routing(*mpAccess);
        mpDriver.reset();
        StandIn::ClearLog();

        mpAccess.reset();
        EXPECT_TRUE(wpRouting.expired()) << "a container outlived its access layer";
        // Each withdrawal found no driver.
        EXPECT_EQ(3, TestSupport::CountLog(StandIn::LOG_ERROR, "No connected fieldbus driver."));
    }
} // namespace AccessTest
