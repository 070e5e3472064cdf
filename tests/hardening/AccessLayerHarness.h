// Drives one product's access layer on the scripted driver through operation sequences, keeps a model of
// the requests it must hold and checks its bookkeeping after every operation; shared by the fault matrix,
// the seeded random test and the operation-sequence fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AccessLayerRig.h"
#include "ByteSource.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ScriptedModbusDriver.h"
#include "StandInBackend.h"
#include "VormModbusRtuInspector.h"

namespace Hardening
{
    // Describe uses these values as indexes into its table of names, so a new kind has to go into
    // both at the same position.
    enum eOperationKind
    {
        OP_ADD_SERVICE,
        OP_ADD_SETTING,
        OP_REMOVE,
        OP_UPDATE,
        OP_ANSWER_SINGLE,
        OP_ANSWER_GROUP,
        OP_ANSWER_ALL,
        OP_REFUSE_NEXT,
        OP_DESTROY
    };

    // The fields hold raw numbers that are reduced only when the operation is applied, against
    // whatever is held or live by then. That keeps an operation meaningful after others before it
    // are dropped, which Shrink relies on.
    struct sOperation
    {
        eOperationKind mKind;
        std::uint8_t mKey;                // the request (add, remove), the live request (answer), the address (update)
        std::uint8_t mGroup;              // register group 0 (none) to 3 (add)
        std::uint8_t mError;              // the answer's error
        bool mWellSized;                  // answer with the request's register count worth of bytes
        std::vector<std::uint8_t> mBytes; // answer bytes, repeated to fill a well-sized answer
    };

    // Requests are told apart by key: channel 1 + key / 6, identifier 10 + key % 6.
    const unsigned gcKeyCount = 12;
    // Groups 1 and 2 are in the group table (10 registers from 100 and from 200); group 3 is not.
    const std::uint8_t gcGroupCount = 3;
    // "1" and "01" are the same number but different text, and Check compares addresses as text.
    // Describe and Apply both pick an entry with % 3, so the length of this list is fixed in both
    // places.
    const char* const gcAddresses[] = {"1", "2", "01"};

    // Keys 0 to 5 give channel 1 and keys 6 to 11 channel 2. Deliver and ActualKeys reverse the
    // mapping: key 8 is channel 2, identifier 12, and (2 - 1) * 6 + (12 - 10) is 8 again.
    inline std::uint16_t ChannelOf(unsigned aKey)
    {
        return static_cast<std::uint16_t>(1 + aKey / 6);
    }
    // Never 0 for a request of the harness, because identifier 0 is how AnswerOne and ActualKeys
    // recognize a group's block read.
    inline std::uint16_t IdentifierOf(unsigned aKey)
    {
        return static_cast<std::uint16_t>(10 + aKey % 6);
    }

    inline std::string Describe(const sOperation& arOperation)
    {
        static const char* const scNames[] = {"add-service",  "add-setting", "remove",      "update", "answer-single",
                                              "answer-group", "answer-all",  "refuse-next", "destroy"};
        std::ostringstream wText;
        wText << scNames[arOperation.mKind];
        // Keys, addresses and errors are printed as Apply will reduce them. A choice is printed
        // raw, since its divisor is the number of requests held or live at that moment, which the
        // text cannot know.
        switch (arOperation.mKind)
        {
        case OP_ADD_SERVICE:
        case OP_ADD_SETTING:
            wText << "(key " << arOperation.mKey % gcKeyCount << ", group " << static_cast<int>(arOperation.mGroup) << ")";
            break;
        case OP_REMOVE:
            wText << "(choice " << static_cast<int>(arOperation.mKey) << ")";
            break;
        case OP_UPDATE:
            wText << "(address \"" << gcAddresses[arOperation.mKey % 3] << "\")";
            break;
        case OP_ANSWER_SINGLE:
        case OP_ANSWER_GROUP:
            wText << "(choice " << static_cast<int>(arOperation.mKey) << ", error " << arOperation.mError % 4
                  << (arOperation.mWellSized ? ", well sized" : ", as is") << ", bytes";
            for (std::uint8_t wByte : arOperation.mBytes)
            {
                wText << ' ' << static_cast<int>(wByte);
            }
            wText << ")";
            break;
        default:
            break;
        }
        return wText.str();
    }

    // Numbers the steps from 1, so they line up with the failing position that RunOperations
    // reports.
    inline std::string Describe(const std::vector<sOperation>& arOperations)
    {
        std::string wText;
        for (std::size_t wIndex = 0; wIndex < arOperations.size(); ++wIndex)
        {
            wText += "  " + std::to_string(wIndex + 1) + ". " + Describe(arOperations[wIndex]) + "\n";
        }
        return wText;
    }

    // Operations read off bytes; adds, removals and answers come more often than the rest.
    inline std::vector<sOperation> DecodeOperations(const std::uint8_t* apData, std::size_t aSize, std::size_t aMaxOperations)
    {
        // An operation takes six bytes plus up to eight answer bytes. If the input ends inside
        // one, the remaining fields read as zero and the operation is still kept.
        ByteSource wInput(apData, aSize);
        std::vector<sOperation> wOperations;
        while (!wInput.Empty() && wOperations.size() < aMaxOperations)
        {
            // Out of 32 values, 8 add a service, 4 add a setting, 4 remove, 2 update, 5 answer a
            // single, 4 answer a group, 2 refuse, 1 destroys and 2 answer all. Moving a boundary
            // changes what every stored input and seed means.
            const unsigned wChoice = wInput.Below(32);
            sOperation wOperation{OP_ADD_SERVICE, 0, 0, 0, true, {}};
            if (wChoice < 8)
            {
                wOperation.mKind = OP_ADD_SERVICE;
            }
            else if (wChoice < 12)
            {
                wOperation.mKind = OP_ADD_SETTING;
            }
            else if (wChoice < 16)
            {
                wOperation.mKind = OP_REMOVE;
            }
            else if (wChoice < 18)
            {
                wOperation.mKind = OP_UPDATE;
            }
            else if (wChoice < 23)
            {
                wOperation.mKind = OP_ANSWER_SINGLE;
            }
            else if (wChoice < 27)
            {
                wOperation.mKind = OP_ANSWER_GROUP;
            }
            else if (wChoice < 29)
            {
                wOperation.mKind = OP_REFUSE_NEXT;
            }
            else if (wChoice < 30)
            {
                wOperation.mKind = OP_DESTROY;
            }
            else
            {
                wOperation.mKind = OP_ANSWER_ALL;
            }
            // Every field is read whatever the kind, so the byte layout does not depend on the
            // kind chosen.
            wOperation.mKey = wInput.Byte();
            wOperation.mGroup = static_cast<std::uint8_t>(wInput.Below(gcGroupCount + 1));
            wOperation.mError = wInput.Byte();
            // Three values in four give a well-sized answer; the fourth sends the zero to eight
            // bytes as they are.
            wOperation.mWellSized = wInput.Below(4) != 0;
            wOperation.mBytes = wInput.Bytes(wInput.Below(9));
            wOperations.push_back(wOperation);
        }
        return wOperations;
    }

    // The standard fixes the output of mt19937, so a seed gives the same sequence on every
    // platform. Sixteen bytes per operation exceed the fourteen that one can use, so the input
    // never runs out before aCount operations are decoded.
    inline std::vector<sOperation> RandomOperations(std::uint32_t aSeed, std::size_t aCount)
    {
        std::mt19937 wRandom(aSeed);
        std::vector<std::uint8_t> wBytes(aCount * 16);
        for (std::uint8_t& wrByte : wBytes)
        {
            wrByte = static_cast<std::uint8_t>(wRandom());
        }
        return DecodeOperations(wBytes.data(), wBytes.size(), aCount);
    }

    // Each life is one rig with its own access layer and driver. Apply changes the layer and the
    // model side by side, Check compares them, and faults from anywhere, delivery callbacks
    // included, gather in mFaults until TakeFaults hands them out. The address and the delivery
    // counts carry over from one life to the next.
    class AccessLayerHarness
    {
    public:
        // aRefusedCall: the number of the driver call to refuse (0: none), counted over the first driver.
        explicit AccessLayerHarness(int aRefusedCall = 0)
        {
            StandIn::Reset();
            StartLife();
            // Set on the first life's driver only; OP_DESTROY brings a new driver, and the number
            // is not passed on to it.
            if (aRefusedCall > 0)
            {
                Driver().RefuseCall(aRefusedCall);
            }
        }

        // Faults found here are discarded, so a test that cares about teardown calls Finish itself
        // first. The second Finish then finds no rig and does nothing.
        ~AccessLayerHarness() { Finish(); }

        // The rig's delivery callback captures this, so a copy would share a callback that still
        // points at the first harness. Declaring these also rules out moves.
        AccessLayerHarness(const AccessLayerHarness&) = delete;
        AccessLayerHarness& operator=(const AccessLayerHarness&) = delete;

        // Applies one operation and checks the bookkeeping; the faults found, empty when none.
        std::string Apply(const sOperation& arOperation)
        {
            switch (arOperation.mKind)
            {
            case OP_ADD_SERVICE:
            case OP_ADD_SETTING:
                Add(arOperation.mKind == OP_ADD_SETTING, arOperation.mKey % gcKeyCount, arOperation.mGroup % (gcGroupCount + 1));
                break;
            case OP_REMOVE:
                Remove(arOperation.mKey);
                break;
            case OP_UPDATE:
                // The model takes the new address before the call, since Check expects it in every
                // group member afterwards and the next life connects with it.
                mAddress = gcAddresses[arOperation.mKey % 3];
                if (!Access().Update({{"address", mAddress}}))
                {
                    mFaults << "Update with an address was refused\n";
                }
                break;
            case OP_ANSWER_SINGLE:
            case OP_ANSWER_GROUP:
                AnswerOne(arOperation);
                break;
            case OP_ANSWER_ALL:
                AnswerAll();
                break;
            case OP_REFUSE_NEXT:
                // The refusal is not tied to a kind of operation: it meets whichever later step
                // makes the next driver call.
                Driver().RefuseNextCall();
                break;
            case OP_DESTROY:
                EndLife();
                StartLife();
                break;
            }
            Check();
            return TakeFaults();
        }

        // Destroys the access layer and checks what it left behind; the faults found.
        std::string Finish()
        {
            // EndLife leaves mpRig null, so calling this again is harmless.
            if (mpRig)
            {
                EndLife();
            }
            return TakeFaults();
        }

        // Driver calls over every driver so far.
        int DriverCalls() const { return mCallsOfEarlierDrivers + (mpRig ? mpRig->mpDriver->CallCount() : 0); }

        // Usable only while a rig exists, so not after Finish. OP_DESTROY replaces both objects,
        // and a reference kept across it dangles.
        ExtensionModule::VormModbusRtu& Access() { return *mpRig->mpAccess; }
        TestSupport::ScriptedModbusDriver& Driver() { return *mpRig->mpDriver; }
        // Deliveries to each key so far.
        const std::map<unsigned, int>& DeliveryCounts() const { return mDeliveryCounts; }
        // Answers from the model, not from the access layer: a request the layer dropped after a
        // refused re-send still counts as held until it is removed or the life ends.
        bool IsHeld(unsigned aKey) const { return mHeld.count(aKey) != 0; }

    private:
        using Inspector = ExtensionModule::VormModbusRtuInspector;

        struct sModelRequest
        {
            bool mIsSetting;
            std::uint8_t mGroup;
        };

        // Group 1 covers registers 100 to 109 and group 2 covers 200 to 209. Group 3 is left out
        // so that adds also name a group without a table entry; Check insists that it never gets a
        // group request.
        static ConfigurationModule::GroupsConfigMap Groups()
        {
            ConfigurationModule::GroupsConfigMap wGroups;
            for (std::uint16_t wGroup = 1; wGroup <= 2; ++wGroup)
            {
                ConfigurationModule::sGroupConfigType wConfig;
                wConfig.mId = wGroup;
                wConfig.mAddress = static_cast<std::uint16_t>(100 * wGroup);
                wConfig.mLength = 10;
                wGroups[wGroup] = wConfig;
            }
            return wGroups;
        }

        void StartLife()
        {
            mpRig = std::make_unique<TestSupport::AccessLayerRig>("Harness");
            // Installed before Connect, so no delivery can come before the receiver is in place.
            mpRig->mOnDelivery = [this](CoreModule::eSystemDataType aType, CoreModule::RawData& arData) {
                Deliver(aType == CoreModule::SettingType, arData);
            };
            // The fault is only noted. When the constructor starts the life, it comes out with the
            // result of the first Apply.
            if (!mpRig->Connect(mAddress))
            {
                mFaults << "Initialize refused the scripted driver\n";
            }
            ConfigurationModule::GroupsConfigMap wGroups = Groups();
            Access().InitializeGroupData(wGroups);
        }

        // Destroys the access layer; a request whose withdrawal the driver refused stays live at the driver,
        // which keeps it: it must no longer reach anyone, and the test then frees it as that driver would.
        void EndLife()
        {
            // Calls numbered above this one belong to the teardown, so a refusal from an earlier
            // operation does not excuse a request left behind.
            const int wCallsBefore = Driver().CallCount();
            mpRig->DestroyAccess();
            mHeld.clear();
            const std::vector<TestSupport::ScriptedModbusDriver::sCall> wCalls = Driver().Calls();
            bool wRefusedInTeardown = false;
            for (const auto& wCall : wCalls)
            {
                wRefusedInTeardown = wRefusedInTeardown || (wCall.mNumber > wCallsBefore &&
                                                            wCall.mResult != ExtensionModule::eFieldbusErrorType::NO_ERROR);
            }
            // A copy taken before the answers below, because it is still needed afterwards to
            // delete the containers.
            const std::map<std::uint64_t, ExtensionModule::ModbusContainer*> wLeft = Driver().LiveRequests();
            if (!wLeft.empty() && !wRefusedInTeardown)
            {
                mFaults << "the destructor left " << wLeft.size() << " request(s) live at the driver without a refusal\n";
            }
            // While this is set, Deliver reports any value that arrives, so the late answers below
            // prove that the destroyed layer no longer passes anything on.
            mDestroyed = true;
            for (const auto& wEntry : wLeft)
            {
                Driver().AnswerWithRegisters(wEntry.first,
                                             [](std::uint16_t aIndex) { return static_cast<std::uint16_t>(aIndex); });
            }
            mDestroyed = false;
            // The containers are freed only after all answers are done, since answering works on
            // requests that are still live. With the access layer gone, the harness is the one
            // that deletes them.
            for (const auto& wEntry : wLeft)
            {
                delete wEntry.second;
            }
            // Added up before the reset, as the count goes away with the driver.
            mCallsOfEarlierDrivers += Driver().CallCount();
            mpRig.reset();
        }

        void Add(bool aIsSetting, unsigned aKey, std::uint8_t aGroup)
        {
            if (mHeld.count(aKey) != 0)
            {
                return; // a product adds each service once
            }
            // Keys 0 and 6 share slot 0, so in the same group they read the same registers for
            // different channels. Key 2 in group 1 reads 104 and 105, key 3 reads 106. Without a
            // group, key 3 reads 506, and no two keys overlap.
            const std::uint16_t wSlot = static_cast<std::uint16_t>(aKey % 6);
            // Within its group's ten registers, except slot 5, which runs past the block's end.
            const std::uint16_t wAddress = aGroup == 0 ? static_cast<std::uint16_t>(500 + 2 * aKey)
                                                       : static_cast<std::uint16_t>(100 * aGroup + (wSlot == 5 ? 9 : 2 * wSlot));
            // Even keys read a 32-bit value from two registers, odd keys a 16-bit value from one.
            const bool wWide = aKey % 2 == 0;
            const std::uint16_t wLength = wWide ? 2 : 1;
            const auto wFormat = wWide ? ConfigurationModule::VALUE_FORMAT_U32 : ConfigurationModule::VALUE_FORMAT_U16;
            bool wAdded;
            if (aIsSetting)
            {
                wAdded = Access().AddRequest(ChannelOf(aKey), IdentifierOf(aKey),
                                             TestSupport::Setting(wAddress, wLength, wFormat, aGroup));
            }
            else
            {
                ConfigurationModule::sServiceConfigType wService = TestSupport::Service(wAddress, wLength, wFormat, aGroup);
                // Keys 0, 3, 6 and 9, which covers both widths: 0 and 6 are wide, 3 and 9 narrow.
                wService.mLittleEndian = aKey % 3 == 0;
                wAdded = Access().AddRequest(ChannelOf(aKey), IdentifierOf(aKey), wService);
            }
            // A refused add is no fault, since the driver may have been told to refuse. If the
            // layer kept the request all the same, Check finds a key that the model lacks.
            if (wAdded)
            {
                mHeld[aKey] = {aIsSetting, aGroup};
            }
        }

        // Chooses among the held keys so that most removals hit something: with keys 2, 5 and 9
        // held, choice 7 gives 7 % 3 = 1, which is key 5. Only with nothing held does it ask for
        // an absent key, and success is then a fault.
        void Remove(std::uint8_t aChoice)
        {
            unsigned wKey = aChoice % gcKeyCount;
            if (!mHeld.empty())
            {
                auto wIt = mHeld.begin();
                std::advance(wIt, aChoice % mHeld.size());
                wKey = wIt->first;
            }
            // Read before the call, so that it describes the state the removal started from.
            const bool wHeld = mHeld.count(wKey) != 0;
            const bool wRemoved = Access().RemoveRequest(ChannelOf(wKey), IdentifierOf(wKey));
            if (wRemoved && !wHeld)
            {
                mFaults << "removed key " << wKey << ", which was never added or already removed\n";
            }
            if (wRemoved || !ActualKeys().count(wKey))
            {
                // Also a request the access layer dropped earlier (a refused re-send): it is gone either way.
                mHeld.erase(wKey);
            }
        }

        // The register count's worth of bytes taken round from the operation's bytes, or the bytes as they are.
        static std::vector<std::uint8_t> AnswerBytes(const sOperation& arOperation, ExtensionModule::ModbusContainer& arContainer)
        {
            if (!arOperation.mWellSized)
            {
                return arOperation.mBytes;
            }
            // The starting value gives stoul a number to parse should the lookup leave the string
            // alone.
            std::string wLength = "1";
            arContainer.GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_DATA_LENGTH, wLength);
            // A register is two bytes, so a length of "2" gives four.
            std::vector<std::uint8_t> wBytes(2U * std::stoul(wLength));
            for (std::size_t wIndex = 0; wIndex < wBytes.size(); ++wIndex)
            {
                // Bytes 7 and 9 fill four places as 7 9 7 9. Without any bytes the index itself is
                // used, which also avoids a division by zero.
                wBytes[wIndex] = arOperation.mBytes.empty() ? static_cast<std::uint8_t>(wIndex)
                                                            : arOperation.mBytes[wIndex % arOperation.mBytes.size()];
            }
            return wBytes;
        }

        void AnswerOne(const sOperation& arOperation)
        {
            // A group's block read carries an unstamped raw datum; every request of the harness has an identifier.
            const bool wGroup = arOperation.mKind == OP_ANSWER_GROUP;
            std::vector<std::pair<std::uint64_t, ExtensionModule::ModbusContainer*>> wCandidates;
            for (const auto& wEntry : Driver().LiveRequests())
            {
                if ((wEntry.second->GetTheContainerRawData().GetIdentifier() == 0) == wGroup)
                {
                    wCandidates.push_back(wEntry);
                }
            }
            // With no live request of the wanted sort the operation does nothing, which happens
            // often in random and shrunk sequences.
            if (wCandidates.empty())
            {
                return;
            }
            // Refers to the local list rather than to the driver's, so it stays valid while Answer
            // changes what is live.
            const auto& wChosen = wCandidates[arOperation.mKey % wCandidates.size()];
            // Two of the four entries are NO_ERROR, so half of the error values give a successful
            // answer.
            static const ExtensionModule::eFieldbusErrorType scErrors[] = {
                ExtensionModule::eFieldbusErrorType::NO_ERROR, ExtensionModule::eFieldbusErrorType::NO_ERROR,
                ExtensionModule::eFieldbusErrorType::TIMEOUT_ERROR, ExtensionModule::eFieldbusErrorType::FRAME_ERROR};
            Driver().Answer(wChosen.first, scErrors[arOperation.mError % 4], AnswerBytes(arOperation, *wChosen.second));
        }

        // Register 2 reads as 0x0102, for example. The values themselves are not compared anywhere
        // in the harness; Deliver looks at who receives them and with what status.
        void AnswerAll()
        {
            for (const auto& wEntry : Driver().LiveRequests())
            {
                Driver().AnswerWithRegisters(wEntry.first,
                                             [](std::uint16_t aIndex) { return static_cast<std::uint16_t>(0x0100 + aIndex); });
            }
        }

        // Called by the rig's receivers for every decoded value.
        void Deliver(bool aIsSetting, CoreModule::RawData& arData)
        {
            const unsigned wChannel = arData.GetChannel();
            const unsigned wIdentifier = arData.GetIdentifier();
            // Unsigned arithmetic, so a channel or identifier that is too low wraps round.
            const unsigned wKey = (wChannel - 1) * 6 + (wIdentifier - 10);
            // Tested first, because EndLife has already emptied mHeld and the value would
            // otherwise be reported merely as not held.
            if (mDestroyed)
            {
                mFaults << "a value reached a destroyed access layer's product (" << wChannel << ", " << wIdentifier << ")\n";
                return;
            }
            auto wIt = mHeld.find(wKey);
            // The lower bounds are needed beside the range test: channel 2 with identifier 8 wraps
            // to 6 - 2 = 4, which looks like a valid key.
            if (wChannel < 1 || wIdentifier < 10 || wKey >= gcKeyCount || wIt == mHeld.end())
            {
                mFaults << "a value was delivered to a request that is not held (" << wChannel << ", " << wIdentifier << ")\n";
                return;
            }
            // The wrong receiver or a bad status is noted without returning, so the delivery still
            // counts.
            if (wIt->second.mIsSetting != aIsSetting)
            {
                mFaults << "key " << wKey << " was delivered to the wrong receiver\n";
            }
            const int wStatus = arData.GetStatus();
            if (wStatus < CoreModule::RAW_DATA_STATUS_VALID || wStatus > CoreModule::RAW_DATA_STATUS_ERROR)
            {
                mFaults << "key " << wKey << " was delivered with status " << wStatus << "\n";
            }
            ++mDeliveryCounts[wKey];
        }

        // Keys of the requests the access layer actually holds, filed or folded; a key held twice is a fault.
        std::set<unsigned> ActualKeys()
        {
            std::set<unsigned> wKeys;
            // insert reports whether the key was new. Filed requests are noted before members, so
            // a key that is both filed and folded is reported as a member.
            auto wNote = [&](ExtensionModule::ModbusContainer* apContainer, const char* apRole) {
                CoreModule::RawData& wrData = apContainer->GetTheContainerRawData();
                if (wrData.GetIdentifier() == 0)
                {
                    return; // a group's block read
                }
                const unsigned wKey = (wrData.GetChannel() - 1U) * 6U + (wrData.GetIdentifier() - 10U);
                if (!wKeys.insert(wKey).second)
                {
                    mFaults << "key " << wKey << " is held twice (" << apRole << ")\n";
                }
            };
            for (const auto& wEntry : Inspector::Filed(Access()))
            {
                wNote(wEntry.second, "filed");
            }
            for (std::uint16_t wGroup = 1; wGroup <= gcGroupCount; ++wGroup)
            {
                for (ExtensionModule::ModbusContainer* wpMember : Inspector::Members(Access(), wGroup))
                {
                    wNote(wpMember, "member");
                }
            }
            return wKeys;
        }

        // Works in one direction on purpose: what the layer holds must be in the model, but a key
        // only in the model is accepted, because a refused re-send may have made the layer drop
        // it.
        void Check()
        {
            const std::string wConsistency = Inspector::CheckConsistency(Access(), Driver());
            if (!wConsistency.empty())
            {
                mFaults << wConsistency;
            }
            const std::map<std::uint64_t, ExtensionModule::ModbusContainer*> wFiled = Inspector::Filed(Access());
            for (const auto& wEntry : Driver().LiveRequests())
            {
                auto wIt = wFiled.find(wEntry.first);
                // The container must match as well as the number, so a number filed with another
                // container is also reported.
                if (wIt == wFiled.end() || wIt->second != wEntry.second)
                {
                    mFaults << "request " << wEntry.first << " is live at the driver but not filed\n";
                }
            }
            for (const auto& wEntry : wFiled)
            {
                // A withdrawal must not leave its type on a request that stays filed, for instance
                // when the driver refused it.
                if (wEntry.second->GetContainerRequestType() == ExtensionModule::MODBUS_REQ_REMOVE)
                {
                    mFaults << "request " << wEntry.first << " is filed typed as a removal\n";
                }
            }
            for (unsigned wKey : ActualKeys())
            {
                if (mHeld.count(wKey) == 0)
                {
                    mFaults << "key " << wKey << " is held although it was never added or was removed\n";
                }
            }
            for (std::uint16_t wGroup = 1; wGroup <= gcGroupCount; ++wGroup)
            {
                for (ExtensionModule::ModbusContainer* wpMember : Inspector::Members(Access(), wGroup))
                {
                    std::string wAddress;
                    wpMember->GetRequestParameterValue(ExtensionModule::MODBUS_REQ_PARAM_SLAVE_ADDRESS, wAddress);
                    // Only group members are held to the current address. A single request may
                    // stay at the old one when its withdrawal was refused during an update.
                    if (wAddress != mAddress)
                    {
                        mFaults << "a member of group " << wGroup << " carries address \"" << wAddress << "\", not \"" << mAddress
                                << "\"\n";
                    }
                }
            }
            std::uint16_t wGroupRequest = 0;
            if (Inspector::GroupRequest(Access(), 3, wGroupRequest))
            {
                mFaults << "group 3, which the group table lacks, has a group request\n";
            }
        }

        // Empties the stream, so each Apply reports only what is new since the last one.
        std::string TakeFaults()
        {
            const std::string wFaults = mFaults.str();
            mFaults.str("");
            return wFaults;
        }

        std::unique_ptr<TestSupport::AccessLayerRig> mpRig; // one per life
        std::map<unsigned, sModelRequest> mHeld;            // keys reported added and not reported removed
        std::map<unsigned, int> mDeliveryCounts;
        // Initialized before the constructor's body runs, so the first StartLife already connects
        // with it.
        std::string mAddress = "1";
        std::ostringstream mFaults;
        int mCallsOfEarlierDrivers = 0;
        // True only while EndLife answers the leftover requests.
        bool mDestroyed = false;
    };

    // Runs the operations on a new harness; the faults of the first failing step, empty when none.
    // arFailedAt: the number of operations applied up to and including the failing one.
    inline std::string RunOperations(const std::vector<sOperation>& arOperations, std::size_t& arFailedAt, int aRefusedCall = 0)
    {
        // A new harness for every run keeps runs independent, so the same operations can be
        // replayed, as Shrink does many times.
        AccessLayerHarness wHarness(aRefusedCall);
        for (std::size_t wIndex = 0; wIndex < arOperations.size(); ++wIndex)
        {
            const std::string wFaults = wHarness.Apply(arOperations[wIndex]);
            // Stops at the first failing step; the destructor then tears down, and its faults are
            // not added to the result.
            if (!wFaults.empty())
            {
                arFailedAt = wIndex + 1;
                return wFaults;
            }
        }
        // One past the last operation stands for the teardown. It is also set when nothing fails,
        // so the returned text, not this number, tells success.
        arFailedAt = arOperations.size() + 1;
        return wHarness.Finish();
    }

    // Drops operations, larger runs first, as long as the sequence still fails.
    inline std::vector<sOperation> Shrink(std::vector<sOperation> aOperations)
    {
        // Any fault counts as failing, so the shortened sequence may end up showing a different
        // fault from the one it began with.
        auto wFails = [](const std::vector<sOperation>& arCandidate) {
            std::size_t wFailedAt = 0;
            return !RunOperations(arCandidate, wFailedAt).empty();
        };
        // Halves down to runs of one and ends when 1 / 2 gives 0. A sequence of one operation or
        // none starts at 0 and comes back unchanged.
        for (std::size_t wChunk = aOperations.size() / 2; wChunk >= 1; wChunk /= 2)
        {
            bool wDropped = true;
            // Repeats a size until a full pass drops nothing, since one removal can make another
            // possible. Each drop shortens the sequence, so this ends.
            while (wDropped)
            {
                wDropped = false;
                for (std::size_t wStart = 0; wStart + wChunk <= aOperations.size();)
                {
                    std::vector<sOperation> wCandidate(aOperations.begin(),
                                                       aOperations.begin() + static_cast<std::ptrdiff_t>(wStart));
                    wCandidate.insert(wCandidate.end(), aOperations.begin() + static_cast<std::ptrdiff_t>(wStart + wChunk),
                                      aOperations.end());
                    if (wFails(wCandidate))
                    {
                        // wStart stays where it is, because the next run has moved into the gap:
                        // dropping 0 to 3 of eight leaves the old 4 to 7 at 0.
                        aOperations = wCandidate;
                        wDropped = true;
                    }
                    else
                    {
                        wStart += wChunk;
                    }
                }
            }
        }
        return aOperations;
    }
} // namespace Hardening
