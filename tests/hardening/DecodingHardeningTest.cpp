// Regressions of what the decoding fuzz target found: answers of hand-built containers whose parameter
// texts no request building writes still decode to a sound status and log what went wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        {"15", "15"},                  // within the type's range, no format
        {"16", "16"},                  // just beyond the type's range
        {"51456", "51456"},            // the fuzz target's finding
        {"-1", "-1"},
        {"2147483648", "2147483648"},  // beyond 32 bits
    };

    INSTANTIATE_TEST_SUITE_P(Formats, DecodingHardeningTest, ::testing::ValuesIn(gcFormatCases));
}
