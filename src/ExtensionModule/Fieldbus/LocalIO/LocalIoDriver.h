// The local-I/O fieldbus driver: one subscription per local input kind, readings turned into raw bytes.
#pragma once

#include <map>
#include <string>

#include "ExtensionModule/FieldbusSettings.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ExtensionModule/ILocalIoDriver.h"

namespace ExtensionModule
{
    class LocalIoContainer;

    // The input interface comes first so that the driver and its published ILocalIoDriver share one address.
    // The driver takes no lock: the backend and the products are to call it one at a time (a reading
    // works on a container its product may delete as soon as an unsubscription has returned, so a
    // lock on the table alone would not make overlapping calls safe).
    class LocalIoDriver : public ILocalIoDriver, public IFieldbusDriver
    {
    public:
        using ContainerMapType = std::map<eLocalIoType, LocalIoContainer*>;

        LocalIoDriver();
        // Withdraws the input interface; the filed containers belong to their products and stay untouched.
        ~LocalIoDriver() override;
        LocalIoDriver(const LocalIoDriver&) = delete;
        LocalIoDriver& operator=(const LocalIoDriver&) = delete;

        // A reading of a subscribed kind becomes the container's raw bytes, and the container goes to the
        // connected asynchronous-request callable; without one the reading is logged and dropped. Texts are
        // read as std::stoi and std::stof read them (leading white space, a leading number, the rest ignored,
        // the same failures and failure texts), but always in the "C" locale (LocalReadingText.h). An analog
        // value beyond the signed 32-bit range is clamped (NaN gives 0), which the analog product reports as
        // not available; a temperature that is NaN, infinite or whose hundredths do not fit 32 bits is a failed
        // conversion ("... to double: not a number", "... to double: beyond the signed 32-bit range"). A failed
        // conversion is logged and not reported, and the container keeps its previous bytes.
        void UpdateLocalInput(eLocalIoType aLocalIoType, const std::string& arValueString) override;
        void UpdateLocalInput(eLocalIoType aLocalIoType, bool aValueBool) override;

        const eFieldbusErrorType Initialize(FieldbusSettings aSettings) override;
        const eFieldbusErrorType ReturnToDefaultSettings() override;
        const eFieldbusErrorType Activate() override;
        const std::string GetName() const override;
        const std::string GetVersion() const override;
        const bool GetStatisticRecord(StatisticListType& aList, int aIdentifier, eStatisticIdentifier aStatId) override;
        const eFieldbusErrorType ResetStatisticRecord(int aIdentifier) override;
        const eFieldbusErrorType GetLastError() const override;
        // Return value: NO_ERROR when the subscription was filed or ended; NOT_SUPPORTED for anything but a
        // LocalIoContainer (null included); BAD_PARAMETERS when the kind is already subscribed, the container
        // is already filed, or the container holds no subscription. A refused container stays the caller's.
        // An unsubscription finds the container wherever it is filed, also after RenewRegistration moved it,
        // and ends only that container's entry; it succeeds also with no asynchronous-request callable.
        const eFieldbusErrorType Request(IContainer* apRequest) override;
        const eFieldbusErrorType ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback) override;
        const eFieldbusErrorType ConnectErrorCallback(CallbackFunction aCallback) override;
        const eFunctionalMode GetDefaultFunctionalMode() const override;
        const eFunctionalMode GetFunctionalMode() const override;
        const eFieldbusErrorType SetFunctionalMode(eFunctionalMode aMode) override;
        const FieldbusSettings GetCurrentSettings() override;
        void AutotestYou() override;
        const int GetActiveRequestNumber() override;
        // Moves the entry of the old kind, with its backend registration, to the new kind. Products call this
        // whenever their configured kind changes, subscribed or not, so it keeps the table whole:
        // - old kind without entry: nothing to move; no entry is made and the backend is not called;
        // - equal kinds: the entry and its registration stay as they are;
        // - new kind held by another container: the move is refused with a warning and both entries stay,
        //   so the product's later unsubscription still finds its container under the old kind.
        void RenewRegistration(int aOldType, int aNewType) override;

    private:
        // Each stores the reading's raw bytes in the container; false when the text did not convert.
        virtual bool UpdateDigitalPulseInput(LocalIoContainer* apContainer, const std::string& arValueString);
        virtual bool UpdateDigitalStatusInput(LocalIoContainer* apContainer, bool aValueBool);
        virtual bool UpdateAnalogInput(LocalIoContainer* apContainer, const std::string& arValueString);
        virtual bool UpdateTemperaturInput(LocalIoContainer* apContainer, const std::string& arValueString);
        // The analog and temperature readings: a decimal text scaled by aFactor; a value that does not fit the
        // signed 32-bit raw bytes is clamped when aClampUnfit is set, else a failed conversion; apDebugLead null
        // for no debug line.
        bool UpdateScaledInput(LocalIoContainer* apContainer, const std::string& arValueString, double aFactor, bool aClampUnfit,
                               const char* apOperation, const char* apFailedLead, const char* apDebugLead);

        void ProcessDirectAccess(eDirectOperation aOperation, CommunicationModule::InterprocessMessage& arIpcMessage,
                                 FieldbusCallbackType aCallback) override;
        bool ProcessCommand(ConfigurationModule::DictionnaryType& arParam, CommandCallbackType aCallback) override;

        // The container subscribed for a reading's kind, or null (a missing subscription is unregistered
        // with the controller); both misses are logged.
        LocalIoContainer* FindSubscription(eLocalIoType aLocalIoType, const std::string& arOrigin);
        // Shared tail of both reading overloads: report the container, or say why not.
        void ReportReading(LocalIoContainer* apContainer, bool aUpdateOk, const std::string& arOrigin);
        // The entry that holds apContainer, wherever it is filed.
        ContainerMapType::iterator FindEntryOf(const LocalIoContainer* apContainer);

        eFunctionalMode mDefaultFunctionalMode;
        eFunctionalMode mCurrentFunctionalMode;
        FieldbusSettings mDefaultSettings;
        FieldbusSettings mCurrentSettings;
        AsyncRequestCallbackFunction mAsyncRequestCallback;
        eFieldbusErrorType mLastError;
        ContainerMapType mContainerMap;
    };
} // namespace ExtensionModule
