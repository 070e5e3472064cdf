// Access layer: decoding of answers by value format, word order, mask, rank and not-available value.
#include <cmath>
#include <limits>

#include "AccessLayerFixture.h"
#include "StandInObjects.h"

namespace AccessTest
{
    using namespace ConfigurationModule;
    using TestSupport::LogLines;

    const double gcInf = std::numeric_limits<double>::infinity();
    const double gcNaN = std::numeric_limits<double>::quiet_NaN();
    // Must stay negative: the test body turns a negative length into one register, and clears
    // mAccessConfigured only for exactly this value.
    const int gcNoAccess = -1; // the record has no register address and length

    // One row of the decoding table: the record's settings, the driver's answer and the expected
    // delivery. Case() fills the first eight members by position, so their order must not change.
    // Members with a default are set through With().
    struct sDecodeCase
    {
        const char* mName;
        eValueFormatType mFormat;
        int mLength;
        std::vector<std::uint8_t> mBytes;
        int mStatus;
        double mValue; // NaN: a NaN is expected
        // Compared for numeric formats too, where the empty default demands that no text is
        // delivered.
        std::string mText;
        // The complete log in order. An empty list demands that the answer logs nothing.
        std::vector<std::string> mLog; // "level|operation|text" after the answer
        double mResolution = 1.0;
        // Zero means no masking, not an AND with zero: the S16 row leaves it at 0 and still
        // expects -2.
        std::int64_t mMask = 0;
        // Counts bits from 1, so rank 3 reads the bit worth 4. Zero selects no bit.
        std::int64_t mRank = 0;
        // While this is false, mNotAvailable has no effect: ZeroRegisters decodes to 0.0, equal to
        // the default, and stays VALID.
        bool mHasNotAvailable = false;
        double mNotAvailable = 0.0;
        // Reaches service records only; the setting branch of the test does not pass it on.
        bool mLittleEndian = false;
        ErrorType mError = ErrorType::NO_ERROR;
        bool mSetting = false;
    };

    const int VALID = CoreModule::RAW_DATA_STATUS_VALID;
    const int NOT_AVAILABLE = CoreModule::RAW_DATA_STATUS_NOT_AVAILABLE;
    const int TIMEOUT = CoreModule::RAW_DATA_STATUS_TIMEOUT;
    const int ERROR = CoreModule::RAW_DATA_STATUS_ERROR;

    // Channel 3 and identifier 44 are the ones the test body passes to AddRequest, so both places
    // have to change together.
    const std::string gcBadConversion = "W|ProcessResponse|Dunlin data not updated due to bad conversion (3, 44)";

    // Builds a row for a plain service answer without error. Text rows set mText on the result
    // afterwards.
    sDecodeCase Case(const char* apName, eValueFormatType aFormat, int aLength, std::vector<std::uint8_t> aBytes, int aStatus,
                     double aValue, std::vector<std::string> aLog = {})
    {
        // Aggregate initialization goes by declaration order; the empty string is mText, and the
        // members after mLog keep their defaults.
        sDecodeCase wCase{apName, aFormat, aLength, std::move(aBytes), aStatus, aValue, "", std::move(aLog)};
        return wCase;
    }

    // Changes its own copy of the row and returns it, so a row can be built inside one push_back.
    // The plain function pointer accepts only lambdas without captures, which is why they use
    // constants alone.
    sDecodeCase With(sDecodeCase aCase, void (*apChange)(sDecodeCase&))
    {
        apChange(aCase);
        return aCase;
    }

    // Each mName becomes part of a test name, so it must be unique and made of letters, digits or
    // underscores.
    std::vector<sDecodeCase> DecodeCases()
    {
        std::vector<sDecodeCase> wCases;
        // 0x1234 = 4660, times the resolution.
        wCases.push_back(With(Case("U16Resolution", VALUE_FORMAT_U16, 1, {0x12, 0x34}, VALID, 4660 * 0.1),
                              [](sDecodeCase& arCase) { arCase.mResolution = 0.1; }));
        // The same bits read as signed would give -1.
        wCases.push_back(Case("DcharIsUnsigned", VALUE_FORMAT_DCHAR, 1, {0xFF, 0xFF}, VALID, 65535.0));
        // Two's complement: 0xFFFE is 65534, and 65534 - 65536 = -2.
        wCases.push_back(Case("S16", VALUE_FORMAT_S16, 1, {0xFF, 0xFE}, VALID, -2.0));
        wCases.push_back(Case("U32", VALUE_FORMAT_U32, 2, {0x00, 0x01, 0x00, 0x02}, VALID, 65538.0)); // 0x00010002
        // Stored as 00 02 00 01: 0x00020001 = 131073.
        wCases.push_back(With(Case("U32LeastSignificantFirst", VALUE_FORMAT_U32, 2, {0x00, 0x01, 0x00, 0x02}, VALID, 131073.0),
                              [](sDecodeCase& arCase) { arCase.mLittleEndian = true; }));
        wCases.push_back(Case("S32", VALUE_FORMAT_S32, 2, {0xFF, 0xFF, 0xFF, 0xFE}, VALID, -2.0));
        // A double cannot hold 2^64 - 1. Both the literal and the decoded value round to 2^64, so
        // the comparison still holds.
        wCases.push_back(
            Case("U64", VALUE_FORMAT_U64, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, VALID, 18446744073709551615.0));
        wCases.push_back(Case("S64", VALUE_FORMAT_S64, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, VALID, -2.0));
        // Four registers of a device storing the least significant first: 0001 0000 0000 0000 -> 0x0000000000000001.
        wCases.push_back(With(Case("S64LeastSignificantFirst", VALUE_FORMAT_S64, 4, {0x00, 0x01, 0, 0, 0, 0, 0, 0}, VALID, 1.0),
                              [](sDecodeCase& arCase) { arCase.mLittleEndian = true; }));
        // 0x3F800000 is 1.0, so the delivered value is the resolution itself.
        wCases.push_back(With(Case("Float32", VALUE_FORMAT_IEE754_32, 2, {0x3F, 0x80, 0x00, 0x00}, VALID, 2.5),
                              [](sDecodeCase& arCase) { arCase.mResolution = 2.5; }));
        // A NaN answer counts as not available even though the record configures no not-available
        // value.
        wCases.push_back(Case("Float32NaN", VALUE_FORMAT_IEE754_32, 2, {0x7F, 0xC0, 0x00, 0x00}, NOT_AVAILABLE, gcNaN));
        // 0xC004000000000000 has the sign set, exponent 1 and fraction 0.25: -(1.25 * 2) = -2.5.
        wCases.push_back(Case("Float64", VALUE_FORMAT_IEE754_64, 4, {0xC0, 0x04, 0, 0, 0, 0, 0, 0}, VALID, -2.5));
        // Only the low byte of the register counts: 0x80 is 128 and the 0x12 is ignored.
        wCases.push_back(Case("U8", VALUE_FORMAT_U8, 1, {0x12, 0x80}, VALID, 128.0));
        // The same low byte with a sign: 128 - 256 = -128.
        wCases.push_back(Case("S8", VALUE_FORMAT_S8, 1, {0x12, 0x80}, VALID, -128.0));
        // Not available: the value itself, without the resolution.
        wCases.push_back(
            With(Case("NotAvailable65535", VALUE_FORMAT_U16, 1, {0xFF, 0xFF}, NOT_AVAILABLE, 65535.0), [](sDecodeCase& arCase) {
                // Scaling would give 6553.5. Expecting 65535 shows that the comparison and the
                // delivery both use the unscaled value.
                arCase.mResolution = 0.1;
                arCase.mHasNotAvailable = true;
                arCase.mNotAvailable = 65535.0;
            }));
        wCases.push_back(
            With(Case("NotAvailableMinusOne", VALUE_FORMAT_S16, 1, {0xFF, 0xFF}, NOT_AVAILABLE, -1.0), [](sDecodeCase& arCase) {
                // The comparison comes after the sign is applied: 0xFFFF matches -1.0 here, not
                // 65535.
                arCase.mHasNotAvailable = true;
                arCase.mNotAvailable = -1.0;
            }));
        wCases.push_back(
            With(Case("NotAvailableOtherValue", VALUE_FORMAT_S16, 1, {0xFF, 0xFE}, VALID, -2.0), [](sDecodeCase& arCase) {
                // One off the configured value is an ordinary reading.
                arCase.mHasNotAvailable = true;
                arCase.mNotAvailable = -1.0;
            }));
        // 0xFF800000 is minus infinity; any infinity matches an infinite not-available value.
        wCases.push_back(
            With(Case("NotAvailableInfinities", VALUE_FORMAT_IEE754_32, 2, {0xFF, 0x80, 0x00, 0x00}, NOT_AVAILABLE, -gcInf),
                 [](sDecodeCase& arCase) {
                     arCase.mHasNotAvailable = true;
                     // The configured infinity is positive and the received one negative. They
                     // match, and the delivered value keeps its own sign.
                     arCase.mNotAvailable = gcInf;
                 }));
        // Unlike a NaN, an infinity is a valid value as long as no not-available value is
        // configured.
        wCases.push_back(Case("InfinityWithoutNotAvailable", VALUE_FORMAT_IEE754_32, 2, {0x7F, 0x80, 0x00, 0x00}, VALID, gcInf));
        wCases.push_back(
            With(Case("NotAvailableNaNConfigured", VALUE_FORMAT_U16, 1, {0x00, 0x05}, VALID, 5.0), [](sDecodeCase& arCase) {
                arCase.mHasNotAvailable = true;
                // A NaN equals nothing, so configuring one leaves ordinary values such as 5 valid.
                arCase.mNotAvailable = gcNaN;
            }));
        // 0xFF80 AND 0x00FF = 0x0080: the sign is taken after masking.
        wCases.push_back(With(Case("MaskBeforeSign", VALUE_FORMAT_S16, 1, {0xFF, 0x80}, VALID, 128.0),
                              [](sDecodeCase& arCase) { arCase.mMask = 0x00FF; }));
        // 0x12345678 AND 0xFFFF0000 = 0x12340000 = 305397760.
        wCases.push_back(With(Case("MaskAboveInt32", VALUE_FORMAT_U32, 2, {0x12, 0x34, 0x56, 0x78}, VALID, 305397760.0),
                              [](sDecodeCase& arCase) { arCase.mMask = 4294901760LL; }));
        // Bit 3 of 0x0004 is set, so the value is 1. The mask 0x0001 would clear that bit and the
        // resolution would make it 10, so neither applies to a binary value.
        wCases.push_back(With(Case("BinaryBitSet", VALUE_FORMAT_BINARY, 1, {0x00, 0x04}, VALID, 1.0), [](sDecodeCase& arCase) {
            arCase.mRank = 3;
            arCase.mResolution = 10.0;
            arCase.mMask = 0x0001;
        }));
        // 0x0003 sets ranks 1 and 2 only, so rank 3 reads 0.
        wCases.push_back(With(Case("BinaryBitClear", VALUE_FORMAT_BINARY, 1, {0x00, 0x03}, VALID, 0.0),
                              [](sDecodeCase& arCase) { arCase.mRank = 3; }));
        // The bytes arrive in the right size, but rank 0 names no bit to read.
        wCases.push_back(Case("BinaryWithoutRank", VALUE_FORMAT_BINARY, 1, {0x00, 0x04}, NOT_AVAILABLE, 0.0));
        wCases.push_back(
            With(Case("BinaryNotAvailable", VALUE_FORMAT_BINARY, 1, {0x00, 0x04}, NOT_AVAILABLE, 0.0), [](sDecodeCase& arCase) {
                arCase.mRank = 3;
                arCase.mHasNotAvailable = true;
                // The whole register, 0x0004 = 4, is compared before the bit is taken. The
                // delivered value is 0, neither 4 nor the bit's 1.
                arCase.mNotAvailable = 4.0;
            }));
        // Rank 65 lies past the widest value and reads 0. All bits are set here, so a shift that
        // wrapped round to the first bit would show up as 1.
        wCases.push_back(With(Case("BinaryRankBeyond64", VALUE_FORMAT_BINARY, 1, {0xFF, 0xFF}, VALID, 0.0),
                              [](sDecodeCase& arCase) { arCase.mRank = 65; }));
        // Zero registers expect zero bytes, so the empty answer fits and decodes to a valid 0.
        wCases.push_back(Case("ZeroRegisters", VALUE_FORMAT_U16, 0, {}, VALID, 0.0));
        // Two registers need 4 bytes and 3 arrive. The missing space before "Real" belongs to the
        // logged text, which is compared character by character.
        wCases.push_back(
            Case("WrongByteCount", VALUE_FORMAT_U32, 2, {0x00, 0x01, 0x02}, ERROR, 0.0,
                 {"E|ConvertRawData|Format ID and data size are not consistent. Expected (byte) : 4Real : 3", gcBadConversion}));
        // Without an access in the record the decoder expects one register, 2 bytes, so 4 bytes
        // are refused.
        wCases.push_back(
            Case("NoAccessMeansOneRegister", VALUE_FORMAT_U16, gcNoAccess, {0x00, 0x01, 0x00, 0x02}, ERROR, 0.0,
                 {"E|ConvertRawData|Format ID and data size are not consistent. Expected (byte) : 2Real : 4", gcBadConversion}));
        wCases.push_back(Case("NoAccessOneRegister", VALUE_FORMAT_U16, gcNoAccess, {0x00, 0x07}, VALID, 7.0));
        // The size is checked before the rank: an empty answer gives ERROR, not the NOT_AVAILABLE
        // that rank 0 gives in BinaryWithoutRank.
        wCases.push_back(
            Case("BinaryWrongByteCount", VALUE_FORMAT_BINARY, 1, {}, ERROR, 0.0,
                 {"E|ConvertRawData|Format ID and data size are not consistent. Expected (byte) : 2Real : 0", gcBadConversion}));
        // Two bytes fit the one register, so the size check passes and the format itself is
        // refused.
        wCases.push_back(Case("UnknownFormat", VALUE_FORMAT_UNKNOWN, 1, {0x00, 0x01}, ERROR, 0.0,
                              {"E|SetRawValueFromItsFormat|Unhandled format ID .0", gcBadConversion}));

        // A zero byte is skipped and does not end the text: the B after it is kept.
        sDecodeCase wText = Case("TextSkipsZeroBytes", VALUE_FORMAT_STRING, 2, {0x41, 0x00, 0x42, 0x00}, VALID, 0.0);
        wText.mText = "AB";
        wCases.push_back(wText);
        // 0xE9 is e with an acute accent in code page 1252, which is C3 A9 in UTF-8. The leading
        // zero byte is dropped.
        sDecodeCase wCp1252 = Case("TextFromCp1252", VALUE_FORMAT_STRING, 1, {0x00, 0xE9}, VALID, 0.0);
        wCp1252.mText = "\xC3\xA9";
        wCases.push_back(wCp1252);
        // Three bytes make the version, 0x0C being 12; the fourth byte, 0x09, is not used.
        sDecodeCase wVersion = Case("Version", VALUE_FORMAT_VERSION, 2, {0x01, 0x04, 0x0C, 0x09}, VALID, 0.0);
        wVersion.mText = "1.4.12";
        wCases.push_back(wVersion);
        // The 2 bytes match the one register, but a version takes 3, so its record needs at least
        // two registers.
        wCases.push_back(Case("VersionTooShort", VALUE_FORMAT_VERSION, 1, {0x01, 0x04}, ERROR, 0.0,
                              {"E|SetRawValueFromItsFormat|Version needs 3 bytes. Real : 2", gcBadConversion}));
        // Text goes through its own size check, so the error comes from SetRawValueFromItsFormat
        // instead of ConvertRawData.
        wCases.push_back(
            Case("TextWrongByteCount", VALUE_FORMAT_STRING, 2, {0x41}, ERROR, 0.0,
                 {"E|SetRawValueFromItsFormat|Format ID and data size are not consistent. Expected (byte) : 4Real : 1",
                  gcBadConversion}));

        // A driver error is handled before any decoding, otherwise the empty answer would log a
        // size error. The log stays empty.
        wCases.push_back(With(Case("Timeout", VALUE_FORMAT_U16, 1, {}, TIMEOUT, 0.0),
                              [](sDecodeCase& arCase) { arCase.mError = ErrorType::TIMEOUT_ERROR; }));
        // An error other than a timeout gives ERROR, again without the log lines of a bad
        // conversion.
        wCases.push_back(With(Case("OtherError", VALUE_FORMAT_U16, 1, {}, ERROR, 0.0),
                              [](sDecodeCase& arCase) { arCase.mError = ErrorType::FRAME_ERROR; }));
        // 0xFF9C is 65436 - 65536 = -100, and half of that is delivered.
        wCases.push_back(
            With(Case("SettingScaled", VALUE_FORMAT_S16, 1, {0xFF, 0x9C}, VALID, -100 * 0.5), [](sDecodeCase& arCase) {
                arCase.mSetting = true;
                arCase.mResolution = 0.5;
            }));
        wCases.push_back(With(Case("SettingTimeout", VALUE_FORMAT_S16, 1, {}, TIMEOUT, 0.0), [](sDecodeCase& arCase) {
            arCase.mSetting = true;
            arCase.mError = ErrorType::TIMEOUT_ERROR;
        }));
        return wCases;
    }

    // Adds the table row as a test parameter to the shared access layer fixture, so each row runs
    // with a fixture of its own.
    class DecodingTest : public AccessLayerTest, public ::testing::WithParamInterface<sDecodeCase>
    {
    };

    // Files one request built from the row, lets the scripted driver answer it, then compares the
    // single delivery and the complete log with the row.
    TEST_P(DecodingTest, DeliversStatusAndValueToTheReceiver)
    {
        const sDecodeCase& wCase = GetParam();
        Connect();
        const std::uint16_t wLength = static_cast<std::uint16_t>(wCase.mLength < 0 ? 1 : wCase.mLength);
        if (wCase.mSetting)
        {
            sSettingConfigType wRecord = Setting(10, wLength, wCase.mFormat);
            wRecord.mResolution = wCase.mResolution;
            wRecord.mValueMask = wCase.mMask;
            wRecord.mValueRank = wCase.mRank;
            wRecord.mHasValueNotAvailable = wCase.mHasNotAvailable;
            wRecord.mValueNotAvailable = wCase.mNotAvailable;
            ASSERT_TRUE(mpAccess->AddRequest(3, 44, wRecord));
        }
        else
        {
            sServiceConfigType wRecord = Service(10, wLength, wCase.mFormat);
            // The length in the record is 1 for such a row, so this flag alone marks the access as
            // missing.
            wRecord.mAccessConfigured = wCase.mLength != gcNoAccess;
            wRecord.mResolution = wCase.mResolution;
            wRecord.mValueMask = wCase.mMask;
            wRecord.mValueRank = wCase.mRank;
            wRecord.mHasValueNotAvailable = wCase.mHasNotAvailable;
            wRecord.mValueNotAvailable = wCase.mNotAvailable;
            wRecord.mLittleEndian = wCase.mLittleEndian;
            // Deliberately not zero: an offset applied during decoding would turn an expected 5
            // into 12.
            wRecord.mOffset = 7.0;
            ASSERT_TRUE(mpAccess->AddRequest(3, 44, wRecord));
        }
        // Adding a request may log as well; after this only the lines caused by the answer are
        // left to compare.
        StandIn::ClearLog();
        ASSERT_TRUE(mpDriver->Answer(mpDriver->LiveIds().at(0), wCase.mError, wCase.mBytes));

        const auto wDeliveries = Deliveries();
        // Errors and timeouts are delivered as well, exactly once. The check must be fatal because
        // the next line reads element 0.
        ASSERT_EQ(1u, wDeliveries.size());
        const CoreModule::RawData& wrData = wDeliveries[0].mData;
        EXPECT_EQ(wCase.mSetting ? CoreModule::SettingType : CoreModule::ServiceType, wDeliveries[0].mType);
        EXPECT_EQ(3, wrData.GetChannel());
        EXPECT_EQ(44, wrData.GetIdentifier());
        EXPECT_EQ(wCase.mStatus, wrData.GetStatus());
        // A NaN compares unequal even to itself, so it needs its own check.
        if (std::isnan(wCase.mValue))
        {
            EXPECT_TRUE(std::isnan(wrData.GetValue())) << wrData.GetValue();
        }
        else
        {
            // Tolerates the last few bits of rounding, as in 4660 * 0.1, and accepts equal
            // infinities.
            EXPECT_DOUBLE_EQ(wCase.mValue, wrData.GetValue());
        }
        EXPECT_EQ(wCase.mText, wrData.GetStringValue());
        // The offset travels with the raw datum and is not applied here.
        EXPECT_DOUBLE_EQ(wCase.mSetting ? 0.0 : 7.0, StandIn::OffsetOf(wrData));

        // Expands the short form of the table: "E|ConvertRawData|text" becomes "E|7|", then
        // gcOrigin, then "ConvertRawData|text".
        std::vector<std::string> wExpected;
        for (const std::string& wLine : wCase.mLog)
        {
            const std::size_t wFirst = wLine.find('|');
            // Only the first two bars separate fields; a later one would stay part of the text.
            const std::size_t wSecond = wLine.find('|', wFirst + 1);
            wExpected.push_back(wLine.substr(0, wFirst) + "|7|" + gcOrigin + wLine.substr(wFirst + 1, wSecond - wFirst - 1) +
                                wLine.substr(wSecond));
        }
        EXPECT_EQ(wExpected, LogLines());
    }

    // The row name ends the test name, as in
    // Table/DecodingTest.DeliversStatusAndValueToTheReceiver/S16.
    INSTANTIATE_TEST_SUITE_P(Table, DecodingTest, ::testing::ValuesIn(DecodeCases()),
                             [](const ::testing::TestParamInfo<sDecodeCase>& arInfo) { return std::string(arInfo.param.mName); });

    // The request stays live after an answer, so the same identifier is answered twice. The
    // timeout must not carry the earlier 9 along.
    TEST_F(AccessLayerTest, NextAnswerStartsAfresh)
    {
        Connect();
        ASSERT_TRUE(mpAccess->AddRequest(3, 44, Service(10, 1, VALUE_FORMAT_U16)));
        const std::uint64_t wId = mpDriver->LiveIds().at(0);
        ASSERT_TRUE(mpDriver->Answer(wId, ErrorType::NO_ERROR, {0x00, 0x09}));
        ASSERT_TRUE(mpDriver->Answer(wId, ErrorType::TIMEOUT_ERROR));
        const auto wDeliveries = Deliveries();
        ASSERT_EQ(2u, wDeliveries.size());
        EXPECT_DOUBLE_EQ(9.0, wDeliveries[0].mData.GetValue());
        EXPECT_EQ(TIMEOUT, wDeliveries[1].mData.GetStatus());
        EXPECT_DOUBLE_EQ(0.0, wDeliveries[1].mData.GetValue());
    }

    // A container of a type the access layer does not handle; its callbacks are never expected to
    // do anything.
    class OtherContainer : public IContainer
    {
    public:
        void ResultCallback() override {}
        void FlushMe() override {}
    };

    // A foreign container and a null pointer are refused alike: one error line each and no
    // delivery, whatever the type argument.
    TEST_F(AccessLayerTest, UnknownContainerIsNotDelivered)
    {
        OtherContainer wOther;
        mpAccess->ProcessResponse(&wOther, CoreModule::ServiceType);
        mpAccess->ProcessResponse(nullptr, CoreModule::SettingType);
        EXPECT_TRUE(Deliveries().empty());
        EXPECT_EQ(std::vector<std::string>({"E|7|" + gcOrigin + "ProcessResponse|Unknown container.",
                                            "E|7|" + gcOrigin + "ProcessResponse|Unknown container."}),
                  LogLines());
    }
} // namespace AccessTest
