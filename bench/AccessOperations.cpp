// The operations the benchmark measures, built on the access layer's public operations only.
#include "AccessOperations.h"

#include <modbus/modbus.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "AccessRecords.h"
#include "ConstantTimeDriver.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "StandInBackend.h"

namespace Bench
{
    namespace
    {
        using namespace ExtensionModule;
        using ConfigurationModule::eValueFormatType;
        using ConfigurationModule::sServiceConfigType;
        using Bytes = std::vector<std::uint8_t>;

        // Builds the named operations that the two bench programs time or count. MakeOperation
        // picks a class from the name, and the constructor does the set-up, so that Run() holds
        // little beyond the work to be measured. Except for the libmodbus floor, an operation owns
        // a Rig, which is an access layer joined to a constant-time driver, and the scaled ones
        // fill it through a Layout. Check() runs the operation and returns an empty text or what
        // went wrong, while a set-up that fails throws std::runtime_error. Adding and removing
        // change the table, so their Run() and Restore() must alternate.
        constexpr std::size_t gcGroupSize = 10;
        // With the 60000 services that Layout accepts at most, the last register is 1000 + 60000 -
        // 1 = 60999, which still fits in 16 bits.
        constexpr std::uint16_t gcFirstRegister = 1000;

        using TestSupport::Service;

        // Two bytes a register, high byte first, as the driver hands them over.
        Bytes RegisterBytes(std::size_t aCount, const std::function<std::uint16_t(std::size_t)>& arRegister)
        {
            Bytes wBytes;
            for (std::size_t wIndex = 0; wIndex < aCount; ++wIndex)
            {
                // arRegister is called twice for each index, so it must give the same value both
                // times. A register holding 0x0103 becomes the bytes 0x01, 0x03.
                wBytes.push_back(static_cast<std::uint8_t>(arRegister(wIndex) >> 8));
                wBytes.push_back(static_cast<std::uint8_t>(arRegister(wIndex) & 0xFF));
            }
            return wBytes;
        }

        // One access layer connected to a constant-time driver; its receivers keep what they get only when asked.
        class Rig
        {
        public:
            // The callbacks given to the access layer capture this, so a Rig must stay at the
            // address where it was built. Both pointers are already set here, as the default
            // member initialisers run before the constructor's body.
            Rig()
            {
                // Slave address 1 is the starting point that UpdateOperation counts on: its first
                // update goes to address 2 and is therefore a real change.
                if (!mpAccess->Initialize(mpDriver, {{"address", "1"}}))
                {
                    throw std::runtime_error("the access layer refused the driver");
                }
            }

            VormModbusRtu& Access() { return *mpAccess; }
            ConstantTimeDriver& Driver() { return *mpDriver; }

            void Add(std::uint16_t aId, const sServiceConfigType& arService)
            {
                // Requests go on channel 0, the channel that RemoveRequest and FindRead are also
                // given below. A refusal throws, since a table with fewer than N services would
                // give figures for the wrong size.
                if (!mpAccess->AddRequest(0, aId, arService))
                {
                    throw std::runtime_error("AddRequest refused service " + std::to_string(aId));
                }
            }

            void Keep(bool aKeep)
            {
                mKeep = aKeep;
                // The list is emptied when keeping is switched off as well as on, so a caller must
                // copy Kept() before it calls Keep(false).
                mKept.clear();
            }
            const std::vector<CoreModule::RawData>& Kept() const { return mKept; }

        private:
            // Both callbacks of the access layer end here. While mKeep is false a delivered value
            // costs one test and nothing is stored, so long measured runs neither copy values nor
            // grow mKept.
            void Receive(CoreModule::RawData& arData)
            {
                if (mKeep)
                {
                    mKept.push_back(arData);
                }
            }

            std::shared_ptr<ConstantTimeDriver> mpDriver = std::make_shared<ConstantTimeDriver>();
            // This flag and the list below are declared before mpAccess and so are destroyed after
            // it: a callback made while the access layer shuts down still finds them alive.
            bool mKeep = false;
            std::vector<CoreModule::RawData> mKept;
            // Declared after the driver, so that it withdraws its requests while the driver still lives.
            std::unique_ptr<VormModbusRtu> mpAccess = std::make_unique<VormModbusRtu>(
                "BENCH", [this](CoreModule::RawData& arData) { Receive(arData); },
                [this](CoreModule::RawData& arData) { Receive(arData); });
        };

        // N live U16 services on channel 0, identifiers 1..N, one register each from register 1000 on. Grouped:
        // group g (from 1) holds the ten consecutive registers from 1000 + 10 (g - 1) and services 10 (g - 1) + 1
        // to 10 g, so every group is folded into one block read.
        class Layout
        {
        public:
            Layout(bool aGrouped, std::size_t aCount) : mGrouped(aGrouped), mCount(aCount)
            {
                // Zero is refused because TargetId() would then name a service that does not
                // exist. A grouped count of 25 is refused because the third group would have only
                // five members and LiveReads() would give 25 / 10 = 2. The upper limit keeps
                // identifiers and registers within 16 bits.
                if (aCount == 0 || aCount > 60000 || (aGrouped && aCount % gcGroupSize != 0))
                {
                    throw std::runtime_error("bad count " + std::to_string(aCount) +
                                             (aGrouped ? " (grouped: a multiple of 10)" : ""));
                }
            }

            bool Grouped() const { return mGrouped; }
            std::size_t Count() const { return mCount; }
            // Reads the driver holds: one per service, or one block read per group.
            std::size_t LiveReads() const { return mGrouped ? mCount / gcGroupSize : mCount; }

            // The request the operations work on: the middle one; grouped, a member of the middle group.
            std::uint16_t TargetId() const
            {
                // Ungrouped, 100 services give 100 / 2 + 1 = 51. Grouped, they give (100 / 10 / 2)
                // * 10 + 6 = 56, the sixth member of group 6, so the target is never at the edge
                // of its block. With a single group of ten the result is 6.
                if (!mGrouped)
                {
                    return static_cast<std::uint16_t>(mCount / 2 + 1);
                }
                return static_cast<std::uint16_t>((mCount / gcGroupSize / 2) * gcGroupSize + 6);
            }
            // Identifiers start at 1, hence the subtraction: 10 gives 9 / 10 + 1 = 1 and 11 gives
            // 2. aId must not be 0, as the division is unsigned and -1 would wrap to a huge value.
            // An ungrouped service gets group 0.
            std::int16_t GroupOf(std::uint16_t aId) const
            {
                return mGrouped ? static_cast<std::int16_t>((aId - 1) / gcGroupSize + 1) : std::int16_t{0};
            }
            // Groups count from 1, so group 6 starts at 1000 + 5 * 10 = 1050.
            std::uint16_t GroupAddress(std::int16_t aGroupId) const
            {
                return static_cast<std::uint16_t>(gcFirstRegister + (aGroupId - 1) * gcGroupSize);
            }
            // Service 56 reads register 1055, which is the sixth register of the block that
            // GroupAddress(6) places at 1050. Identifier, register and group must keep agreeing
            // like this, or the driver's reads and the expected values no longer match.
            sServiceConfigType ServiceOf(std::uint16_t aId) const
            {
                return Service(static_cast<std::uint16_t>(gcFirstRegister + aId - 1), 1, ConfigurationModule::VALUE_FORMAT_U16,
                               GroupOf(aId));
            }

            void Populate(Rig& arRig) const
            {
                // The groups are described to the access layer before any service that names one
                // is added.
                if (mGrouped)
                {
                    ConfigurationModule::GroupsConfigMap wGroups;
                    for (std::size_t wGroup = 1; wGroup <= mCount / gcGroupSize; ++wGroup)
                    {
                        const auto wId = static_cast<std::uint16_t>(wGroup);
                        wGroups[wId] = {wId, GroupAddress(static_cast<std::int16_t>(wId)),
                                        static_cast<std::uint16_t>(gcGroupSize)};
                    }
                    arRig.Access().InitializeGroupData(wGroups);
                }
                for (std::size_t wId = 1; wId <= mCount; ++wId)
                {
                    arRig.Add(static_cast<std::uint16_t>(wId), ServiceOf(static_cast<std::uint16_t>(wId)));
                }
                // This proves that the set-up gave the intended table: 100 grouped services must
                // leave 10 block reads, not 100 single ones. If a member were not folded, the
                // constructor would throw instead of letting another path be measured.
                if (arRig.Driver().LiveCount() != LiveReads())
                {
                    throw std::runtime_error("the driver holds " + std::to_string(arRig.Driver().LiveCount()) +
                                             " reads instead of " + std::to_string(LiveReads()));
                }
                // Entries logged while the table was filled are dropped, so that they are not
                // taken for output of the measured operation.
                StandIn::ClearLog();
            }

            // The read the driver answers for the target: its own, or its group's block read.
            ModbusContainer* TargetRead(Rig& arRig) const
            {
                const std::uint16_t wId = TargetId();
                // A block is found by its first register and length, a single read by channel and
                // identifier. For 100 grouped services the target is 56, and the block looked for
                // starts at 1050 and has 10 registers.
                ModbusContainer* wpRead = mGrouped ? arRig.Driver().FindBlock(GroupAddress(GroupOf(wId)), gcGroupSize)
                                                   : arRig.Driver().FindRead(0, wId);
                if (wpRead == nullptr)
                {
                    throw std::runtime_error("no live read for service " + std::to_string(wId));
                }
                return wpRead;
            }

        private:
            bool mGrouped;
            std::size_t mCount;
        };

        // Removal and re-addition of the target: one of the two is measured, the other restores the table.
        class AddRemoveOperation : public Operation
        {
        public:
            AddRemoveOperation(bool aGrouped, std::size_t aCount, bool aMeasureAddition)
                : mLayout(aGrouped, aCount), mMeasureAddition(aMeasureAddition), mId(mLayout.TargetId()),
                  mService(mLayout.ServiceOf(mId))
            {
                mLayout.Populate(mRig);
                // To measure an addition the target must be absent beforehand, so Run() takes the
                // table from N - 1 services to N. To measure a removal the table is left full and
                // Run() takes it from N to N - 1.
                if (mMeasureAddition && !Remove())
                {
                    throw std::runtime_error("RemoveRequest refused the target");
                }
            }

            // The result is only stored here and judged in Check(), which keeps text building and
            // comparison out of the measured call. A second Run() without a Restore() between
            // would add a service already present or remove one already gone.
            void Run() override { mResult = mMeasureAddition ? Add() : Remove(); }
            void Restore() override { mRestored = mMeasureAddition ? Remove() : Add(); }
            bool Restores() const override { return true; }

            std::string Check() override
            {
                // Reads live while the target is held: an ungrouped target has its own, a member has none.
                const std::size_t wWith = mLayout.LiveReads();
                // Of 100 ungrouped reads, 99 remain without the target. In a grouped table of 100
                // the 10 block reads stay at 10, since the target's block still serves nine other
                // members.
                const std::size_t wWithout = mLayout.Grouped() ? wWith : wWith - 1;
                Run();
                // The count has to be taken between the two halves, because Restore() undoes the
                // change that it is meant to show.
                const std::size_t wAfterRun = mRig.Driver().LiveCount();
                Restore();
                const std::size_t wAfterRestore = mRig.Driver().LiveCount();
                const char* wRun = mMeasureAddition ? "AddRequest" : "RemoveRequest";
                const char* wRestore = mMeasureAddition ? "RemoveRequest" : "AddRequest";
                if (!mResult || !mRestored)
                {
                    // When both calls fail, the measured one is named, as it came first.
                    return std::string(mResult ? wRestore : wRun) + " returned false";
                }
                // Ungrouped at 100, a measured addition must show 100 reads and then 99, a
                // measured removal 99 and then 100.
                const std::size_t wExpectedAfterRun = mMeasureAddition ? wWith : wWithout;
                const std::size_t wExpectedAfterRestore = mMeasureAddition ? wWithout : wWith;
                if (wAfterRun != wExpectedAfterRun || wAfterRestore != wExpectedAfterRestore)
                {
                    return "live reads " + std::to_string(wAfterRun) + " then " + std::to_string(wAfterRestore) + ", expected " +
                           std::to_string(wExpectedAfterRun) + " then " + std::to_string(wExpectedAfterRestore);
                }
                return "";
            }

        private:
            bool Add() { return mRig.Access().AddRequest(0, mId, mService); }
            bool Remove() { return mRig.Access().RemoveRequest(0, mId); }

            Rig mRig;
            // Members are initialised in the order of declaration, whatever the order in the
            // constructor's list. mId is computed from mLayout, and mService from both, so these
            // three must stay in this order.
            Layout mLayout;
            bool mMeasureAddition;
            std::uint16_t mId;
            sServiceConfigType mService;
            bool mResult = false;
            bool mRestored = false;
        };

        // Re-addressing of every live request, alternately to slave 2 and back to slave 1.
        class UpdateOperation : public Operation
        {
        public:
            UpdateOperation(bool aGrouped, std::size_t aCount) : mLayout(aGrouped, aCount) { mLayout.Populate(mRig); }

            void Run() override
            {
                // The index flips after each call, so every Run() asks for an address other than
                // the one in use. The operation can thus be repeated as it stands, with no
                // restoring step.
                mResult = mRig.Access().Update(mSettings[mNext]);
                mNext ^= 1U;
            }
            // This counts requests, not reads: 100 grouped services count as 100 items although
            // the driver holds only 10 block reads. The cost per item is therefore comparable
            // between both layouts.
            std::size_t Items() const override { return mLayout.Count(); }

            std::string Check() override
            {
                // The address must be noted before Run(), which moves mNext on to the other
                // setting.
                const std::string wAddress = mSettings[mNext].at("address");
                Run();
                if (!mResult)
                {
                    return "Update returned false";
                }
                if (mRig.Driver().LiveCount() != mLayout.LiveReads())
                {
                    return "the driver holds " + std::to_string(mRig.Driver().LiveCount()) + " reads after Update";
                }
                std::string wSlave;
                // The read is looked up again after the update instead of using a pointer from
                // before it. Only the target's read is asked for its slave address; for the others
                // the check relies on the number of reads.
                mLayout.TargetRead(mRig)->GetRequestParameterValue(MODBUS_REQ_PARAM_SLAVE_ADDRESS, wSlave);
                if (wSlave != wAddress)
                {
                    return "the target's read went to slave '" + wSlave + "' instead of '" + wAddress + "'";
                }
                return "";
            }

        private:
            Rig mRig;
            Layout mLayout;
            // Address 2 comes first because the Rig starts on address 1. With the order reversed,
            // the first Run() would change nothing.
            const ConfigurationModule::DictionnaryType mSettings[2] = {{{"address", "2"}}, {{"address", "1"}}};
            unsigned mNext = 0;
            bool mResult = false;
        };

        // What one delivered raw datum must hold; empty when it does.
        using Expectation = std::function<std::string(const CoreModule::RawData&)>;

        Expectation ValidNumber(double aValue)
        {
            // The comparison is exact, with no tolerance, so aValue must be the very double that
            // the decoding yields. The value is captured by copy, as the check outlives this call.
            return [aValue](const CoreModule::RawData& arData) -> std::string {
                if (arData.GetStatus() != CoreModule::RAW_DATA_STATUS_VALID || arData.GetValue() != aValue)
                {
                    return "status " + std::to_string(arData.GetStatus()) + " value " + std::to_string(arData.GetValue()) +
                           ", expected valid " + std::to_string(aValue);
                }
                return "";
            };
        }

        Expectation ValidText(std::string aText)
        {
            return [aText](const CoreModule::RawData& arData) -> std::string {
                // The texts are compared byte for byte, so aText has to be written in the encoding
                // that is delivered, which is UTF-8 in the Windows-1252 case below.
                if (arData.GetStatus() != CoreModule::RAW_DATA_STATUS_VALID || arData.GetStringValue() != aText)
                {
                    return "status " + std::to_string(arData.GetStatus()) + " text '" + arData.GetStringValue() +
                           "', expected valid '" + aText + "'";
                }
                return "";
            };
        }

        // An answer to one live read (a single request or a group's block read); checks every value it delivers.
        class AnswerOperation : public Operation
        {
        public:
            // The same bytes go to the same read each time, so a run leaves the table of requests
            // as it was and needs nothing restored.
            void Run() override { ConstantTimeDriver::Deliver(mpRead, mBytes); }
            // One item is one delivered value: 1 for a single read, 10 for a folded group and 40
            // for the large group.
            std::size_t Items() const override { return mExpected.size(); }

            std::string Check() override
            {
                mRig.Keep(true);
                Run();
                // A copy is needed here, since Keep(false) on the next line empties the list that
                // Kept() refers to.
                const std::vector<CoreModule::RawData> wKept = mRig.Kept();
                mRig.Keep(false);
                // The number is compared first because the loop below walks the delivered values
                // only and would not notice one that never came.
                if (wKept.size() != mExpected.size())
                {
                    return std::to_string(wKept.size()) + " values delivered, expected " + std::to_string(mExpected.size());
                }
                for (const CoreModule::RawData& wrData : wKept)
                {
                    auto wIt = mExpected.find(wrData.GetIdentifier());
                    // A value for an unknown service is reported as a fault, and the end iterator
                    // is not dereferenced.
                    const std::string wFault = wIt == mExpected.end() ? std::string("not expected") : wIt->second(wrData);
                    if (!wFault.empty())
                    {
                        return "service " + std::to_string(wrData.GetIdentifier()) + ": " + wFault;
                    }
                }
                return "";
            }

        protected:
            Rig mRig;
            // Derived constructors must set this pointer, the bytes and the expected values before
            // Run() is called. The pointer is kept for the operation's whole life, which works
            // because no request is added, removed or updated once the constructor is done.
            ModbusContainer* mpRead = nullptr;
            Bytes mBytes;
            std::map<std::uint16_t, Expectation> mExpected; // by service identifier
        };

        // The target's answer among N live requests: its own U16 read, or its group's block of ten registers.
        class ScaledAnswerOperation : public AnswerOperation
        {
        public:
            ScaledAnswerOperation(bool aGrouped, std::size_t aCount)
            {
                const Layout wLayout(aGrouped, aCount);
                wLayout.Populate(mRig);
                mpRead = wLayout.TargetRead(mRig);
                const std::uint16_t wTarget = wLayout.TargetId();
                if (!aGrouped)
                {
                    // One register, high byte first: 0x12, 0x34 is 0x1234, or 4660.
                    mBytes = {0x12, 0x34};
                    mExpected[wTarget] = ValidNumber(0x1234);
                    return;
                }
                // Register k of the block holds 0x0100 + k.
                mBytes =
                    RegisterBytes(gcGroupSize, [](std::size_t aIndex) { return static_cast<std::uint16_t>(0x0100 + aIndex); });
                // For 100 services the target is 56 in group 6, so the first member is 5 * 10 + 1
                // = 51. Service 51 must then receive 0x0100 and service 60 must receive 0x0109,
                // which ties each register of the block to its own member.
                const auto wFirst = static_cast<std::uint16_t>((wLayout.GroupOf(wTarget) - 1) * gcGroupSize + 1);
                for (std::uint16_t wIndex = 0; wIndex < gcGroupSize; ++wIndex)
                {
                    mExpected[static_cast<std::uint16_t>(wFirst + wIndex)] = ValidNumber(0x0100 + wIndex);
                }
            }
        };

        // One service alone, answered in its value format.
        class DecodeOperation : public AnswerOperation
        {
        public:
            DecodeOperation(const sServiceConfigType& arService, Bytes aBytes, Expectation aExpected)
            {
                mRig.Add(1, arService);
                // Channel 0 and identifier 1 are those used by the Add() just above. The service
                // is looked up as a single read, so arService must not belong to a folded group.
                mpRead = mRig.Driver().FindRead(0, 1);
                if (mpRead == nullptr)
                {
                    throw std::runtime_error("no live read for the decoded service");
                }
                mBytes = std::move(aBytes);
                mExpected[1] = std::move(aExpected);
                StandIn::ClearLog();
            }
        };

        // One group of 40 registers from register 200 with one U16 member per register; register i holds 1000 + i.
        class Group40Operation : public AnswerOperation
        {
        public:
            Group40Operation()
            {
                constexpr std::uint16_t wcAddress = 200;
                constexpr std::uint16_t wcLength = 40;
                ConfigurationModule::GroupsConfigMap wGroups;
                wGroups[1] = {1, wcAddress, wcLength};
                mRig.Access().InitializeGroupData(wGroups);
                for (std::uint16_t wIndex = 0; wIndex < wcLength; ++wIndex)
                {
                    // Member 1 reads register 200 and expects 1000, member 40 reads register 239
                    // and expects 1039. As all values differ, a member served from the wrong
                    // register shows up in Check().
                    mRig.Add(static_cast<std::uint16_t>(wIndex + 1), Service(static_cast<std::uint16_t>(wcAddress + wIndex), 1,
                                                                             ConfigurationModule::VALUE_FORMAT_U16, 1));
                    mExpected[static_cast<std::uint16_t>(wIndex + 1)] = ValidNumber(1000 + wIndex);
                }
                // The lookup asks for the full 40 registers, so it confirms that the members were
                // folded into one read covering the whole group.
                mpRead = mRig.Driver().FindBlock(wcAddress, wcLength);
                if (mpRead == nullptr)
                {
                    throw std::runtime_error("no block read for the group of 40");
                }
                mBytes = RegisterBytes(wcLength, [](std::size_t aIndex) { return static_cast<std::uint16_t>(1000 + aIndex); });
                StandIn::ClearLog();
            }
        };

        // The floor: libmodbus's own float getter on two registers (0x42F6 0xE666 is 123.45f).
        class FloorOperation : public Operation
        {
        public:
            void Run() override { mSink = modbus_get_float_abcd(mRegisters); }

            std::string Check() override
            {
                Run();
                // Exact equality holds because 0x42F6E666 is the bit pattern of the float nearest
                // to 123.45, the same one that the literal yields.
                return mSink == 123.45f ? "" : "modbus_get_float_abcd gave " + std::to_string(mSink);
            }

        private:
            const std::uint16_t mRegisters[2] = {0x42F6, 0xE666};
            // Being volatile, it forces each Run() to store its result, so the conversion cannot
            // be optimised away as unused.
            volatile float mSink = 0.0F;
        };

        // An unknown format gives a null pointer, not an exception; MakeOperation() then falls
        // through to its own error.
        std::unique_ptr<Operation> MakeDecode(const std::string& arFormat)
        {
            using namespace ConfigurationModule;
            if (arFormat == "u16")
            {
                return std::make_unique<DecodeOperation>(Service(100, 1, VALUE_FORMAT_U16), Bytes{0x12, 0x34},
                                                         ValidNumber(0x1234));
            }
            if (arFormat == "s32")
            {
                // The high register comes first: 0xFFFFFE0C in two's complement is -500, so the
                // case also covers the sign.
                return std::make_unique<DecodeOperation>(Service(100, 2, VALUE_FORMAT_S32), Bytes{0xFF, 0xFF, 0xFE, 0x0C},
                                                         ValidNumber(-500));
            }
            if (arFormat == "float32")
            {
                // The expected value is the float widened to double. The double literal 123.45 is
                // a slightly different number and would fail the exact comparison.
                return std::make_unique<DecodeOperation>(Service(100, 2, VALUE_FORMAT_IEE754_32), Bytes{0x42, 0xF6, 0xE6, 0x66},
                                                         ValidNumber(static_cast<double>(123.45F)));
            }
            if (arFormat == "float64-swapped")
            {
                // pi is 0x400921FB54442D18; the device sends its least significant register first.
                sServiceConfigType wService = Service(100, 4, VALUE_FORMAT_IEE754_64);
                // Only the order of the registers is reversed. Within each one the high byte still
                // comes first, so 0x2D18, 0x5444, 0x21FB, 0x4009 is read back as
                // 0x400921FB54442D18.
                wService.mLittleEndian = true;
                return std::make_unique<DecodeOperation>(wService, Bytes{0x2D, 0x18, 0x54, 0x44, 0x21, 0xFB, 0x40, 0x09},
                                                         ValidNumber(3.141592653589793));
            }
            if (arFormat == "string16-cp1252")
            {
                // Not UTF-8 (0xE9 alone), so the whole text is taken as Windows-1252; zero bytes are skipped.
                const std::string wText = "Caf\xE9 du march\xE9 \x80 20";
                Bytes wBytes(wText.begin(), wText.end());
                // The 19 bytes of text are padded with 13 zeros to fill 16 registers of two bytes.
                // In the expected text 0xE9 becomes the two bytes 0xC3 0xA9 and 0x80, the euro
                // sign, becomes three.
                wBytes.resize(32, 0);
                return std::make_unique<DecodeOperation>(Service(100, 16, VALUE_FORMAT_STRING), wBytes,
                                                         ValidText("Caf\xC3\xA9 du march\xC3\xA9 \xE2\x82\xAC 20"));
            }
            if (arFormat == "binary-rank")
            {
                sServiceConfigType wService = Service(100, 1, VALUE_FORMAT_BINARY);
                // Ranks count from 1 at the lowest bit: 0x0004 has only its third bit set, so rank
                // 3 yields 1.
                wService.mValueRank = 3;
                return std::make_unique<DecodeOperation>(wService, Bytes{0x00, 0x04}, ValidNumber(1.0));
            }
            return nullptr;
        }
    } // namespace

    const std::vector<sOperationKind>& OperationKinds()
    {
        // Each name must be one that MakeOperation() recognises, since the bench programs pass it
        // back unchanged. The flag tells them whether to go through the counts; operations marked
        // false are built with a count of 0. The prefixes matter too: the benchmark registers no
        // "add/" entry by itself but times it as the other half of "remove/".
        static const std::vector<sOperationKind> scKinds = {
            {"add/single", "AddRequest of an ungrouped U16 service", true},
            {"add/member", "AddRequest of a service joining its folded group (9 to 10 members)", true},
            {"remove/single", "RemoveRequest of an ungrouped service", true},
            {"remove/member", "RemoveRequest of a member of a folded group of 10", true},
            {"update/single", "Update to another slave address, per ungrouped request", true},
            {"update/member", "Update to another slave address, per request in groups of 10", true},
            {"answer/single", "one U16 answer decoded and delivered", true},
            {"answer/member", "one group-of-10 answer, per member", true},
            {"decode/u16", "U16, one register", false},
            {"decode/s32", "S32, two registers", false},
            {"decode/float32", "FLOAT32, two registers", false},
            {"decode/float64-swapped", "FLOAT64, four registers, least significant first", false},
            {"decode/string16-cp1252", "STRING, 16 registers, Windows-1252 fallback", false},
            {"decode/binary-rank", "BINARY, bit rank 3", false},
            {"answer/group40", "one 40-member group answer, per member", false},
            {"floor/modbus_get_float_abcd", "libmodbus's float getter, two registers", false},
        };
        return scKinds;
    }

    const std::vector<std::size_t>& Counts()
    {
        // Counts must be multiples of 10 and no more than 60000, or the Layout of the scaled
        // operations throws.
        static const std::vector<std::size_t> scCounts = {10, 100, 1000, 5000};
        return scCounts;
    }

    std::unique_ptr<Operation> MakeOperation(const std::string& arName, std::size_t aCount)
    {
        // The name is split at its first slash: "update/member" gives the verb "update" and the
        // variant "member". Without a slash the whole name is the verb and the variant is empty.
        const auto wSlash = arName.find('/');
        const std::string wVerb = arName.substr(0, wSlash);
        const std::string wWhat = wSlash == std::string::npos ? std::string() : arName.substr(wSlash + 1);
        const bool wGrouped = wWhat == "member";
        // Only these variants use aCount. "answer/group40" shares its verb with the scaled answers
        // but not their variant, so it passes this block and is matched by its full name further
        // down.
        if (wWhat == "single" || wWhat == "member")
        {
            if (wVerb == "add" || wVerb == "remove")
            {
                return std::make_unique<AddRemoveOperation>(wGrouped, aCount, wVerb == "add");
            }
            if (wVerb == "update")
            {
                return std::make_unique<UpdateOperation>(wGrouped, aCount);
            }
            if (wVerb == "answer")
            {
                return std::make_unique<ScaledAnswerOperation>(wGrouped, aCount);
            }
        }
        if (wVerb == "decode")
        {
            if (auto wpDecode = MakeDecode(wWhat))
            {
                return wpDecode;
            }
        }
        if (arName == "answer/group40")
        {
            return std::make_unique<Group40Operation>();
        }
        if (arName == "floor/modbus_get_float_abcd")
        {
            return std::make_unique<FloorOperation>();
        }
        throw std::runtime_error("unknown operation '" + arName + "'");
    }

    void TrimLog(std::uint64_t aIteration)
    {
        // Callers count from 1, so the log is emptied at runs 1024, 2048 and so on. This bounds
        // its growth over long measurements while most runs pay only for the test.
        if (aIteration % 1024 == 0)
        {
            StandIn::ClearLog();
        }
    }
} // namespace Bench
