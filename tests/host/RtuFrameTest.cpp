// Modbus RTU frames of a read, on their own: checksum, request body, and the reply check that
// decides when a reply is whole and whether it can be trusted.
#include <gtest/gtest.h>

#include <vector>

#include "RtuFrame.h"

namespace
{
    using StandIn::RtuFrame;
    using Bytes = std::vector<std::uint8_t>;

    TEST(RtuFrameTest, ChecksumOfPublishedFramesIsSentLowByteFirst)
    {
        // Request of slave 0x11 for 3 registers from 0x006B, sent as ... 76 87.
        const Bytes wRequest = {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
        EXPECT_EQ(RtuFrame::Crc(wRequest.data(), wRequest.size()), 0x8776);
        // Its reply: 0xAE41, 0x5652, 0x4340, sent as ... 49 AD.
        const Bytes wReply = {0x11, 0x03, 0x06, 0xAE, 0x41, 0x56, 0x52, 0x43, 0x40};
        EXPECT_EQ(RtuFrame::Crc(wReply.data(), wReply.size()), 0xAD49);
        EXPECT_EQ(RtuFrame::ReadRequestBody(0x11, 0x006B, 3), wRequest);
        EXPECT_EQ(RtuFrame::ReadRequestBody(1, 0xFF00, 125), (Bytes{0x01, 0x03, 0xFF, 0x00, 0x00, 0x7D}));
    }

    struct sReplyCase
    {
        const char* mName;
        int mSlave;
        std::uint16_t mCount;
        Bytes mBytes;
        RtuFrame::eReplyState mState;
    };

    class RtuFrameReplyTest : public ::testing::TestWithParam<sReplyCase>
    {
    };

    TEST_P(RtuFrameReplyTest, ReplyStateFollowsItsBytes)
    {
        const auto& wCase = GetParam();
        EXPECT_EQ(RtuFrame::CheckReadReply(wCase.mSlave, wCase.mCount, wCase.mBytes), wCase.mState);
    }

    // Slave 1, one register 0xDEAD: 01 03 02 DE AD, checksum 20 59. Exception 02: 01 83 02, checksum C0 F1.
    const sReplyCase gscReplyCases[] = {
        {"Nothing", 1, 1, {}, RtuFrame::REPLY_INCOMPLETE},
        {"SlaveOnly", 1, 1, {0x01}, RtuFrame::REPLY_INCOMPLETE},
        {"UpToTheCount", 1, 1, {0x01, 0x03, 0x02}, RtuFrame::REPLY_INCOMPLETE},
        {"ChecksumMissing", 1, 1, {0x01, 0x03, 0x02, 0xDE, 0xAD, 0x20}, RtuFrame::REPLY_INCOMPLETE},
        {"WholeData", 1, 1, {0x01, 0x03, 0x02, 0xDE, 0xAD, 0x20, 0x59}, RtuFrame::REPLY_DATA},
        {"PublishedThreeRegisters",
         0x11,
         3,
         {0x11, 0x03, 0x06, 0xAE, 0x41, 0x56, 0x52, 0x43, 0x40, 0x49, 0xAD},
         RtuFrame::REPLY_DATA},
        {"ChecksumBytesSwapped", 1, 1, {0x01, 0x03, 0x02, 0xDE, 0xAD, 0x59, 0x20}, RtuFrame::REPLY_BROKEN},
        {"DataByteChanged", 1, 1, {0x01, 0x03, 0x02, 0xDE, 0xAC, 0x20, 0x59}, RtuFrame::REPLY_BROKEN},
        {"ByteAfterTheFrame", 1, 1, {0x01, 0x03, 0x02, 0xDE, 0xAD, 0x20, 0x59, 0x01}, RtuFrame::REPLY_BROKEN},
        {"AnotherSlave", 2, 1, {0x01, 0x03, 0x02, 0xDE, 0xAD, 0x20, 0x59}, RtuFrame::REPLY_BROKEN},
        {"AnotherSlaveFirstByte", 2, 1, {0x01}, RtuFrame::REPLY_BROKEN},
        {"CountOfAnotherRead", 1, 2, {0x01, 0x03, 0x02}, RtuFrame::REPLY_BROKEN},
        {"AnotherFunction", 1, 1, {0x01, 0x04}, RtuFrame::REPLY_BROKEN},
        {"WholeException", 1, 1, {0x01, 0x83, 0x02, 0xC0, 0xF1}, RtuFrame::REPLY_EXCEPTION},
        {"ExceptionCut", 1, 1, {0x01, 0x83, 0x02, 0xC0}, RtuFrame::REPLY_INCOMPLETE},
        {"ExceptionBadChecksum", 1, 1, {0x01, 0x83, 0x02, 0xC0, 0xF2}, RtuFrame::REPLY_BROKEN},
        // A whole data frame followed at once by another (a stale frame, then the answer).
        {"TwoFrames",
         1,
         1,
         {0x01, 0x03, 0x02, 0xDE, 0xAD, 0x20, 0x59, 0x01, 0x03, 0x02, 0xDE, 0xAD, 0x20, 0x59},
         RtuFrame::REPLY_BROKEN},
    };
    INSTANTIATE_TEST_SUITE_P(Replies, RtuFrameReplyTest, ::testing::ValuesIn(gscReplyCases),
                             [](const auto& arInfo) { return std::string(arInfo.param.mName); });
} // namespace
