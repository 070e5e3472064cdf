// The stand-in logger: every entry recorded with level, module, origin and text, and echoed on request.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LoggingModule/LoggerManager.h"
#include "StandInBackend.h"

using LoggingModule::LoggerManager;

namespace
{
    class StandInLogging : public ::testing::Test
    {
    protected:
        void SetUp() override { StandIn::Reset(); }
        void TearDown() override
        {
            // The echo test switches echoing on and leaves it on, so it is switched off here,
            // where it also happens after a failed assertion.
            StandIn::SetLogEcho(false);
            StandIn::Reset();
        }
    };

    struct sLogCall
    {
        // Deferred so that building the table logs nothing; the entries arise in the loop, in row
        // order.
        std::function<void()> mCall;
        StandIn::eLogLevel mLevel;
        // The plain number expected for the module constant: 7 for LOG_MODULE_EXTENSION, 9 for
        // LOG_MODULE_PRODUCT.
        int mModule;
        const char* mOrigin;
        const char* mText;
        // Tells an entry logged without a text from one logged with an empty text. The third and
        // fifth rows both expect "" and differ in this flag.
        bool mOriginOnly;
    };

    TEST_F(StandInLogging, RecordsEveryEntryInOrder)
    {
        const sLogCall wCalls[] = {
            {[] { LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, "P4Vorm::Add", "bad"); },
             StandIn::LOG_ERROR, 7, "P4Vorm::Add", "bad", false},
            {[] { LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_PRODUCT, "P6Pulse::Set", "warn"); },
             StandIn::LOG_WARNING, 9, "P6Pulse::Set", "warn", false},
            {[] { LoggerManager::LogInformationMessage(LoggingModule::LOG_MODULE_PRODUCT, "o", ""); }, StandIn::LOG_INFORMATION,
             9, "o", "", false},
            {[] { LoggerManager::LogDebugMessage(LoggingModule::LOG_MODULE_EXTENSION, "o", "debug text"); }, StandIn::LOG_DEBUG,
             7, "o", "debug text", false},
            {[] { LoggerManager::LogInformationObjectMethod(LoggingModule::LOG_MODULE_PRODUCT, "P6Pulse::Init"); },
             StandIn::LOG_INFORMATION, 9, "P6Pulse::Init", "", true},
        };
        for (const sLogCall& wCall : wCalls)
        {
            wCall.mCall();
        }
        const auto wEntries = StandIn::LogEntries();
        // Has to stop the test on a mismatch, since the loop below runs to the number of entries
        // and uses the same index into wCalls.
        ASSERT_EQ(wEntries.size(), sizeof(wCalls) / sizeof(wCalls[0]));
        for (std::size_t wIndex = 0; wIndex < wEntries.size(); ++wIndex)
        {
            SCOPED_TRACE("entry " + std::to_string(wIndex));
            EXPECT_EQ(wEntries[wIndex].mLevel, wCalls[wIndex].mLevel);
            EXPECT_EQ(wEntries[wIndex].mModule, wCalls[wIndex].mModule);
            EXPECT_EQ(wEntries[wIndex].mOrigin, wCalls[wIndex].mOrigin);
            EXPECT_EQ(wEntries[wIndex].mText, wCalls[wIndex].mText);
            EXPECT_EQ(wEntries[wIndex].mOriginOnly, wCalls[wIndex].mOriginOnly);
        }
        StandIn::ClearLog();
        EXPECT_TRUE(StandIn::LogEntries().empty());
    }

    TEST_F(StandInLogging, EchoesToStandardErrorOnlyWhenAsked)
    {
        ::testing::internal::CaptureStderr();
        // Logged before echoing is switched on, so it must be recorded but missing from the
        // captured output.
        LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, "quiet", "x");
        StandIn::SetLogEcho(true);
        LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_PRODUCT, "P3Foo::Bar", "Request failed.");
        LoggerManager::LogInformationObjectMethod(LoggingModule::LOG_MODULE_EXTENSION, "P3Foo::Baz");
        // A text holding a line end stays on its line.
        LoggerManager::LogWarnMessage(LoggingModule::LOG_MODULE_PRODUCT, "P3\r", "a\n[ERROR] forged");
        // The whole output is compared, which also proves that "quiet" was not printed. An entry
        // without text ends after its origin, with no colon. Carriage return and line feed are
        // written as \x0D and \x0A, so three echoed entries give exactly three lines.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[WARN] 9 P3Foo::Bar: Request failed.\n[INFO] 7 P3Foo::Baz\n[WARN] 9 P3\\x0D: a\\x0A[ERROR] forged\n");
        // Three echoed entries and the quiet one: recording does not depend on the echo setting.
        EXPECT_EQ(StandIn::LogEntries().size(), 4u);
        EXPECT_EQ(StandIn::LogEntries().back().mText, "a\n[ERROR] forged"); // recorded as given
    }
} // namespace
