// The Modbus request container: parameters, request type, word order, callback, lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DriverAnswer.h"
#include "ExtensionModule/Common/ModbusContainer.h"

using namespace ExtensionModule;

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    TEST(ModbusContainer, NewContainerHasNoIdentifierErrorOrParameters)
    {
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        // Zero is what a container reports before SetFieldbusRequestId has given it a number.
        EXPECT_EQ(wContainer.GetFieldbusRequestId(), 0u);
        EXPECT_EQ(wContainer.GetRequestError(), eFieldbusErrorType::NO_ERROR);
        EXPECT_TRUE(wContainer.GetRequestParameterList().empty());
        EXPECT_EQ(wContainer.GetContainerRequestType(), MODBUS_REQ_DATA_CYCLIC_READ);
    }

    TEST(ModbusContainer, ParameterOperationsKeepOneValuePerKind)
    {
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        // Set only replaces: for a kind that is absent it returns false and, as the next line
        // shows, does not add it.
        EXPECT_FALSE(wContainer.SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "3"));
        EXPECT_FALSE(wContainer.IsRequestParameterSet(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
        EXPECT_TRUE(wContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1"));
        // Add only inserts: a second value for the same kind is refused and the first one stays,
        // which the later read of "1" confirms.
        EXPECT_FALSE(wContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "2"));
        std::string wValue = "untouched";
        // A failed read leaves the caller's string as it was, so a default put there beforehand
        // survives and the return value has to be checked to tell the two apart.
        EXPECT_FALSE(wContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_DATA_LENGTH, wValue));
        EXPECT_EQ(wValue, "untouched");
        EXPECT_TRUE(wContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wValue));
        EXPECT_EQ(wValue, "1");
        EXPECT_TRUE(wContainer.SetRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "7"));
        wContainer.GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wValue);
        EXPECT_EQ(wValue, "7");
        EXPECT_TRUE(wContainer.RemoveRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
        // The second removal finds nothing and says so by returning false; it is not an error that
        // throws.
        EXPECT_FALSE(wContainer.RemoveRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS));
    }

    TEST(ModbusContainer, ParameterListIsAscendingAndClearEmptiesIt)
    {
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        // Added out of order on purpose, as 15, 1 and 4; the set lists them by enumerator value as
        // 1, 4, 15.
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_RANK, "3");
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_SLAVE_ADDRESS, "1");
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, "2");
        EXPECT_EQ(wContainer.GetRequestParameterList(),
                  (std::set<eModbusRequestParameterType>{MODBUS_REQ_PARAM_SLAVE_ADDRESS, MODBUS_REQ_PARAM_DATA_LENGTH,
                                                         MODBUS_REQ_PARAM_RANK}));
        EXPECT_TRUE(wContainer.RemoveRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH));
        EXPECT_EQ(wContainer.GetRequestParameterList(),
                  (std::set<eModbusRequestParameterType>{MODBUS_REQ_PARAM_SLAVE_ADDRESS, MODBUS_REQ_PARAM_RANK}));
        wContainer.ClearRequestParameters();
        EXPECT_TRUE(wContainer.GetRequestParameterList().empty());
        EXPECT_FALSE(wContainer.IsRequestParameterSet(MODBUS_REQ_PARAM_RANK));
        // After a clear a kind can be added anew.
        EXPECT_TRUE(wContainer.AddRequestParameter(MODBUS_REQ_PARAM_RANK, "4"));
    }

    TEST(ModbusContainer, RequestTypeCanBeChangedAndRestored)
    {
        ModbusContainer wContainer(MODBUS_REQ_DATA_LONG_TIME_READ, nullptr);
        // A request can be turned into its own removal and back, so the type must not be fixed at
        // construction.
        wContainer.SetContainerRequestType(MODBUS_REQ_REMOVE);
        EXPECT_EQ(wContainer.GetContainerRequestType(), MODBUS_REQ_REMOVE);
        wContainer.SetContainerRequestType(MODBUS_REQ_DATA_LONG_TIME_READ);
        EXPECT_EQ(wContainer.GetContainerRequestType(), MODBUS_REQ_DATA_LONG_TIME_READ);
    }

    TEST(ModbusContainer, ReverseRegisterOrderConsumesItsInput)
    {
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        Bytes wInput{0x10, 0x00, 0x01, 0x02, 0x03};
        // Registers are two bytes and are taken from the end: 02 03 first, then 00 01. The order
        // of the bytes inside a register does not change, only the order of the registers. The
        // argument is taken by reference and shortened on the way, so a caller that still needs
        // its bytes must pass a copy.
        EXPECT_EQ(wContainer.ReverseRegisterOrder(wInput), (Bytes{0x02, 0x03, 0x00, 0x01}));
        // Only the odd leading byte is left behind; it is not copied.
        EXPECT_EQ(wInput, (Bytes{0x10}));
    }

    TEST(ModbusContainer, DeletingThroughTheInterfaceReleasesTheCallable)
    {
        auto wpToken = std::make_shared<int>(0);
        IContainer* wpContainer = new ModbusContainer(MODBUS_REQ_DATA_CYCLIC_READ, [wpToken](ModbusContainer*) { ++*wpToken; });
        // The test holds one reference and the stored callable the other. Deleting through
        // IContainer must run the derived destructor, or the captured one would stay behind.
        EXPECT_EQ(wpToken.use_count(), 2);
        delete wpContainer;
        EXPECT_EQ(wpToken.use_count(), 1);
    }

    // One answer and what must be stored for it, given the text of the
    // MODBUS_REQ_PARAM_DATA_LITTLEENDIAN parameter.
    struct sWordOrderCase
    {
        const char* mParameter; // nullptr: absent
        Bytes mInput;
        Bytes mStored;
    };

    class ModbusContainerWordOrder : public ::testing::TestWithParam<sWordOrderCase>
    {
    };

    // The parameter is matched as text, not read as a number or a truth value: "1" reverses the
    // registers, while "01", "true", "0" and an absent parameter leave the bytes alone.
    TEST_P(ModbusContainerWordOrder, SetResultsReversesRegistersOnlyForExactlyOne)
    {
        const sWordOrderCase& wCase = GetParam();
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        if (wCase.mParameter != nullptr)
        {
            wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, wCase.mParameter);
        }
        // The case is const and shared with the other test, so SetResults must work without
        // emptying its input, unlike ReverseRegisterOrder.
        wContainer.SetResults(wCase.mInput);
        EXPECT_EQ(wContainer.GetResults(), wCase.mStored);
    }

    // A driver built apart stores an answer straight into the raw datum; the container's own
    // SetResults must leave exactly what that leaves.
    TEST_P(ModbusContainerWordOrder, DriverStoringIntoTheRawDatumLeavesWhatSetResultsLeaves)
    {
        const sWordOrderCase& wCase = GetParam();
        ModbusContainer wOwn(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        ModbusContainer wApart(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        // Both containers get the same parameter, so a difference found below can only come from
        // the way the answer was stored.
        for (ModbusContainer* wpContainer : {&wOwn, &wApart})
        {
            if (wCase.mParameter != nullptr)
            {
                wpContainer->AddRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, wCase.mParameter);
            }
        }
        // StoreAnswer takes the error together with the bytes, so the own container is given both
        // as well before the two are compared.
        wOwn.SetRequestError(eFieldbusErrorType::NO_ERROR);
        wOwn.SetResults(wCase.mInput);
        StandIn::StoreAnswer(wApart, eFieldbusErrorType::NO_ERROR, wCase.mInput);

        // Checked against the expected bytes first: comparing the two containers alone would pass
        // if both were wrong in the same way.
        EXPECT_EQ(wApart.GetTheContainerRawData().GetRawBytes(), wCase.mStored);
        EXPECT_EQ(wOwn.GetTheContainerRawData().GetRawBytes(), wApart.GetTheContainerRawData().GetRawBytes());
        EXPECT_EQ(wOwn.GetResults(), wApart.GetResults());
        EXPECT_EQ(wOwn.GetRequestError(), wApart.GetRequestError());
        EXPECT_EQ(wOwn.GetRequestParameterList(), wApart.GetRequestParameterList());
    }

    // With "1", a lone 0xAA is no whole register and leaves nothing, and the odd leading 0xFF of
    // five bytes is dropped. Eight bytes 0 1, 2 3, 4 5, 6 7 become 6 7, 4 5, 2 3, 0 1. Without the
    // parameter five bytes stay five, so an odd length costs a byte only when registers are
    // reversed.
    INSTANTIATE_TEST_SUITE_P(Cases, ModbusContainerWordOrder,
                             ::testing::Values(sWordOrderCase{"1", {}, {}}, sWordOrderCase{"1", {0xAA}, {}},
                                               sWordOrderCase{"1", {0x01, 0x02}, {0x01, 0x02}},
                                               sWordOrderCase{"1", {0x00, 0x01, 0x02, 0x03}, {0x02, 0x03, 0x00, 0x01}},
                                               sWordOrderCase{"1", {0xFF, 0x00, 0x01, 0x02, 0x03}, {0x02, 0x03, 0x00, 0x01}},
                                               sWordOrderCase{"1", {0, 1, 2, 3, 4, 5, 6, 7}, {6, 7, 4, 5, 2, 3, 0, 1}},
                                               sWordOrderCase{"0", {0x00, 0x01, 0x02, 0x03}, {0x00, 0x01, 0x02, 0x03}},
                                               sWordOrderCase{"01", {0x00, 0x01, 0x02, 0x03}, {0x00, 0x01, 0x02, 0x03}},
                                               sWordOrderCase{"true", {0x00, 0x01, 0x02, 0x03}, {0x00, 0x01, 0x02, 0x03}},
                                               sWordOrderCase{
                                                   nullptr, {0x00, 0x01, 0x02, 0x03, 0x04}, {0x00, 0x01, 0x02, 0x03, 0x04}}));

    TEST(ModbusContainer, CallbackRunsOnlyWhenSetAndFlushKeepsEverythingButParameters)
    {
        ModbusContainer wEmpty(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        wEmpty.ResultCallback(); // must not throw or crash

        int wCalls = 0;
        ModbusContainer* wpSeen = nullptr;
        ModbusContainer wContainer(MODBUS_REQ_DATA_LONG_TIME_READ, [&](ModbusContainer* apContainer) {
            ++wCalls;
            wpSeen = apContainer;
        });
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, "2");
        wContainer.SetFieldbusRequestId(42);
        wContainer.SetRequestError(eFieldbusErrorType::TIMEOUT_ERROR);
        wContainer.GetTheContainerRawData().SetSystemId(3, 4);
        // The callable runs inside this call, on the calling thread, so its effects can be checked
        // on the next line without waiting.
        wContainer.ResultCallback();
        EXPECT_EQ(wCalls, 1);
        EXPECT_EQ(wpSeen, &wContainer);

        // Flushing drops the parameters alone. The identifier, the error, the type and the raw
        // datum's channel stay, so a container used again still carries its last outcome until
        // someone overwrites it.
        wContainer.FlushMe();
        EXPECT_TRUE(wContainer.GetRequestParameterList().empty());
        EXPECT_EQ(wContainer.GetFieldbusRequestId(), 42u);
        EXPECT_EQ(wContainer.GetRequestError(), eFieldbusErrorType::TIMEOUT_ERROR);
        EXPECT_EQ(wContainer.GetContainerRequestType(), MODBUS_REQ_DATA_LONG_TIME_READ);
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetChannel(), 3);
    }
} // namespace
