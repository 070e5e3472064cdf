// Regressions of what the decoding fuzz target found: answers of hand-built containers whose parameter
// texts no request building writes still decode to a sound status and log what went wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtensionModule/Access/NumberText.h"
#include "ExtensionModule/Access/RequestParameters.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "LogMatchers.h"
#include "StandInBackend.h"

namespace
{
    using namespace ExtensionModule;

    struct sFormatCase
    {
        const char* mFormatText;
        const char* mNumberText; // as the error names it
    };

    class DecodingHardeningTest : public ::testing::TestWithParam<sFormatCase>
    {
    protected:
        void SetUp() override { StandIn::Reset(); }

        std::vector<CoreModule::RawData> mDelivered;
        VormModbusRtu mAccess{"Fuzz", [this](CoreModule::RawData& arData) { mDelivered.push_back(arData); }, nullptr};
    };

    // A format number outside the value formats is unhandled, as any unknown format, without being
    // taken as a format value first.
    TEST_P(DecodingHardeningTest, FormatNumberOutsideTheFormatsIsUnhandled)
    {
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, GetParam().mFormatText);
        wContainer.GetTheContainerRawData().SetSystemId(3, 7);
        wContainer.SetResults({0x12, 0x34});

        mAccess.ProcessResponse(&wContainer, CoreModule::ServiceType);

        ASSERT_EQ(mDelivered.size(), 1U);
        EXPECT_EQ(mDelivered[0].GetStatus(), CoreModule::RAW_DATA_STATUS_ERROR);
        EXPECT_EQ(mDelivered[0].GetValue(), 0.0);
        EXPECT_EQ(TestSupport::CountLog(StandIn::LOG_ERROR, std::string("Unhandled format ID .") + GetParam().mNumberText), 1);
        EXPECT_EQ(TestSupport::CountLog(StandIn::LOG_WARNING, "Fuzz data not updated due to bad conversion (3, 7)"), 1);
    }

    const sFormatCase gcFormatCases[] = {
        {"15", "15"},                                     // within the type's range, no format
        {"16", "16"},                                     // just beyond the type's range
        {"51456", "51456"},                               // the fuzz target's finding
        {"-1", "-1"},       {"2147483648", "2147483648"}, // beyond 32 bits
    };

    INSTANTIATE_TEST_SUITE_P(Formats, DecodingHardeningTest, ::testing::ValuesIn(gcFormatCases));

    // The numbers the access layer reads from a container's parameters are those the texts say at
    // every moment: after an addition, an overwrite, a removal, a flush, for every kind; and answers
    // decode by them.
    TEST(ParsedParameters, FollowTheTextsThroughEveryChange)
    {
        const std::vector<const char*> wTexts = {"12", " -7", "+3", "1.5", "x", "", "9223372036854775808", "inf", "65535.000000"};
        std::vector<eModbusRequestParameterType> wKinds;
        for (int wKind = MODBUS_REQ_PARAM_UNKNOWN; wKind <= MODBUS_REQ_PARAM_RANK; ++wKind)
        {
            wKinds.push_back(static_cast<eModbusRequestParameterType>(wKind));
        }
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        // What the texts say, read from them now.
        auto wExpectSame = [&wContainer](eModbusRequestParameterType aKind, const std::string& arStep) {
            std::string wText;
            const bool wPresent = wContainer.GetRequestParameterValue(aKind, wText);
            std::int64_t wInteger = -99;
            std::int64_t wExpectedInteger = -99;
            const bool wIsInteger = wPresent && NumberText::ParseInteger(wText, wExpectedInteger);
            EXPECT_EQ(RequestParameters::ReadInteger(wContainer, aKind, wInteger), wIsInteger) << arStep << " kind " << aKind;
            EXPECT_EQ(wInteger, wExpectedInteger) << arStep << " kind " << aKind;
            double wExpectedReal = -99.0;
            const bool wIsReal = wPresent && NumberText::ParseReal(wText, wExpectedReal);
            EXPECT_EQ(RequestParameters::Real(wContainer, aKind, -99.0), wIsReal ? wExpectedReal : -99.0)
                << arStep << " kind " << aKind;
        };
        for (std::size_t wIndex = 0; wIndex < wKinds.size(); ++wIndex)
        {
            const eModbusRequestParameterType wKind = wKinds[wIndex];
            wExpectSame(wKind, "absent");
            wContainer.AddRequestParameter(wKind, wTexts[wIndex % wTexts.size()]);
            wExpectSame(wKind, "added");
            EXPECT_FALSE(wContainer.AddRequestParameter(wKind, "5"));
            wExpectSame(wKind, "added twice");
            wContainer.SetRequestParameter(wKind, wTexts[(wIndex + 1) % wTexts.size()]);
            wExpectSame(wKind, "overwritten");
        }
        for (std::size_t wIndex = 0; wIndex < wKinds.size(); wIndex += 2)
        {
            wContainer.RemoveRequestParameter(wKinds[wIndex]);
        }
        for (eModbusRequestParameterType wKind : wKinds)
        {
            wExpectSame(wKind, "some removed");
        }
        wContainer.FlushMe();
        for (eModbusRequestParameterType wKind : wKinds)
        {
            wExpectSame(wKind, "flushed");
        }

        // The word order follows its text too: "1" reverses the registers, anything else does not.
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "1");
        wContainer.SetResults({0x00, 0x01, 0x00, 0x02});
        EXPECT_EQ(wContainer.GetResults(), (std::vector<std::uint8_t>{0x00, 0x02, 0x00, 0x01}));
        EXPECT_EQ(wContainer.GetTheContainerRawData().GetRawBytes(), wContainer.GetResults());
        wContainer.SetRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "01");
        wContainer.SetResults({0x00, 0x01, 0x00, 0x02});
        EXPECT_EQ(wContainer.GetResults(), (std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x02}));
        wContainer.SetRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN, "1");
        wContainer.RemoveRequestParameter(MODBUS_REQ_PARAM_DATA_LITTLEENDIAN);
        wContainer.SetResults({0x00, 0x01, 0x00, 0x02});
        EXPECT_EQ(wContainer.GetResults(), (std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x02}));
    }

    // A changed length or format is what the next answer decodes by.
    TEST(ParsedParameters, AnswerDecodesByTheTextsAsTheyStandThen)
    {
        StandIn::Reset();
        std::vector<CoreModule::RawData> wDelivered;
        VormModbusRtu wAccess{"Fuzz", [&wDelivered](CoreModule::RawData& arData) { wDelivered.push_back(arData); }, nullptr};
        ModbusContainer wContainer(MODBUS_REQ_DATA_CYCLIC_READ, nullptr);
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, "2"); // U16
        wContainer.AddRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, "1");
        wContainer.SetResults({0xFF, 0xFE});
        wAccess.ProcessResponse(&wContainer, CoreModule::ServiceType);
        wContainer.SetRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT, "3"); // S16
        wAccess.ProcessResponse(&wContainer, CoreModule::ServiceType);
        wContainer.SetRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH, "2");
        wAccess.ProcessResponse(&wContainer, CoreModule::ServiceType);
        wContainer.RemoveRequestParameter(MODBUS_REQ_PARAM_DATA_LENGTH);
        wContainer.RemoveRequestParameter(MODBUS_REQ_PARAM_DATA_FORMAT);
        wAccess.ProcessResponse(&wContainer, CoreModule::ServiceType);
        ASSERT_EQ(wDelivered.size(), 4U);
        EXPECT_EQ(wDelivered[0].GetValue(), 65534.0);
        EXPECT_EQ(wDelivered[1].GetValue(), -2.0);
        EXPECT_EQ(wDelivered[2].GetStatus(), CoreModule::RAW_DATA_STATUS_ERROR);
        EXPECT_EQ(wDelivered[3].GetValue(), 65534.0); // U16 and one register when absent
    }
} // namespace
