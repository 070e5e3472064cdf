// The local-I/O fieldbus driver.
#include "ExtensionModule/Fieldbus/LocalIO/LocalIoDriver.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "CoreModule/RawData.h"
#include "ExtensionModule/Common/ExtensionModuleVersion.h"
#include "ExtensionModule/Common/LocalIoContainer.h"
#include "ExtensionModule/ExtensionMI.h"
#include "ExtensionModule/Fieldbus/LocalIO/LocalReadingText.h"
#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    namespace
    {
        const char* const scDriverName = "LOCALIO";
        const int scDefaultSettingsId = -1;

        const LoggingModule::eLogModuleType scLogModule = LoggingModule::LOG_MODULE_EXTENSION;

        const char* const scExceptionRaised = "Exception raised: ";
        const char* const scUnsupportedRequest = "Unsupported type of request!";
        const char* const scSetContainer = "Set the container for I/O type ";
        const char* const scResetContainer = "Reset the container for I/O type ";
        const char* const scRequestForIo = "A request for I/O ";
        const char* const scAlreadySubscribed = "has already been subscribed and cannot be subscribed again!";
        const char* const scNeverSubscribed = "has never been subscribed and cannot be unsubscribed!";
        const char* const scNoSubscription = "No subscription available for digital input pulse ";
        const char* const scForceUnregistration = " => Force unregistration from controller!";
        // The blank before "NULL!" is a space followed by a no-break space (UTF-8 C2 A0), as the backend's log has it.
        const char* const scNullContainer = "wContainerItr->second = =  NULL!";
        const char* const scUnknownIoType = "Unknown I/O type!";
        const char* const scUnableToUpdate = "Unable to update localio with result!";
        const char* const scNoAsyncCallback = "No asynchronous request callback connected: reading dropped!";
        const char* const scRenewOccupied = "Cannot move the subscription of I/O ";
        const char* const scRenewOccupiedTail = ": it has already been subscribed!";
        const char* const scRawPulseCount = "Raw pulse count: ";
        const char* const scRawStatus = "Raw status: ";
        const char* const scRawAnalogInput = "Raw analog input: ";
        const char* const scPulseConversionFailed = "Unable to convert digital pulse input value '";
        const char* const scToInt = "' to int: ";
        const char* const scAnalogConversionFailed = "Unable to convert analog input value '";
        const char* const scTemperaturConversionFailed = "Unable to convert temperatur input value '";
        const char* const scToDouble = "' to double: ";
        const char* const scNotANumber = "not a number";
        const char* const scBeyondRawRange = "beyond the signed 32-bit range";

        std::string KindText(eLocalIoType aType)
        {
            return std::to_string(static_cast<int>(aType));
        }

        // Little-endian bytes of a 32-bit pattern.
        CoreModule::RawData::UndecodedRawDataType LittleEndianBytes(std::uint32_t aValue)
        {
            return {static_cast<std::uint8_t>(aValue & 0xFFu), static_cast<std::uint8_t>((aValue >> 8) & 0xFFu),
                    static_cast<std::uint8_t>((aValue >> 16) & 0xFFu), static_cast<std::uint8_t>((aValue >> 24) & 0xFFu)};
        }

        // A text read in single precision, scaled in double precision and rounded half away from zero.
        // What does not fit a signed 32-bit integer is clamped to the nearest bound (NaN gives 0) when
        // aClampUnfit is set, else refused: a temperature has no window behind it that would tell a clamped
        // bound or the 0 of a NaN from a true reading. Throws what std::stof throws, and for a refused value
        // std::invalid_argument (NaN) or std::out_of_range.
        std::int32_t ScaledReading(const std::string& arValueString, double aFactor, bool aClampUnfit)
        {
            const double wScaled = std::round(static_cast<double>(LocalReadingText::ReadFloat(arValueString)) * aFactor);
            const double wMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
            const double wMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
            if (std::isnan(wScaled))
            {
                if (!aClampUnfit)
                {
                    throw std::invalid_argument(scNotANumber);
                }
                return 0;
            }
            if (wScaled > wMax || wScaled < wMin)
            {
                if (!aClampUnfit)
                {
                    throw std::out_of_range(scBeyondRawRange);
                }
                return wScaled > wMax ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
            }
            return static_cast<std::int32_t>(wScaled);
        }
    } // namespace

    LocalIoDriver::LocalIoDriver()
        : ILocalIoDriver(), IFieldbusDriver(), mDefaultFunctionalMode(ASYNCHRONOUS), mCurrentFunctionalMode(ASYNCHRONOUS),
          mDefaultSettings(scDefaultSettingsId, scDriverName), mCurrentSettings(scDefaultSettingsId, scDriverName),
          mAsyncRequestCallback(), mLastError(eFieldbusErrorType::NO_ERROR), mContainerMap()
    {
        // Publishes the input interface; a failure is already logged there.
        ReturnToDefaultSettings();
    }

    LocalIoDriver::~LocalIoDriver()
    {
        ExtensionMI::SetTheLocalIoDriver(nullptr);
    }

    LocalIoDriver::ContainerMapType::iterator LocalIoDriver::FindEntryOf(const LocalIoContainer* apContainer)
    {
        for (auto wItr = mContainerMap.begin(); wItr != mContainerMap.end(); ++wItr)
        {
            if (wItr->second == apContainer)
            {
                return wItr;
            }
        }
        return mContainerMap.end();
    }

    void LocalIoDriver::ReportReading(LocalIoContainer* apContainer, bool aUpdateOk, const std::string& arOrigin)
    {
        if (!aUpdateOk)
        {
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, arOrigin, scUnableToUpdate);
        }
        else if (!mAsyncRequestCallback)
        {
            // Nobody to hand the container to yet: the reading is lost, not the container.
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, arOrigin, scNoAsyncCallback);
        }
        else
        {
            mAsyncRequestCallback(apContainer, true);
        }
    }

    LocalIoContainer* LocalIoDriver::FindSubscription(eLocalIoType aLocalIoType, const std::string& arOrigin)
    {
        auto wContainerItr = mContainerMap.find(aLocalIoType);
        if (wContainerItr == mContainerMap.end())
        {
            ExtensionMI::RegisterProductOnLocalIo(aLocalIoType, false);
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, arOrigin,
                                                          scNoSubscription + KindText(aLocalIoType) + scForceUnregistration);
            return nullptr;
        }
        if (wContainerItr->second == nullptr)
        {
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, arOrigin, scNullContainer);
        }
        return wContainerItr->second;
    }

    void LocalIoDriver::UpdateLocalInput(eLocalIoType aLocalIoType, const std::string& arValueString)
    {
        const std::string wOrigin = std::string(typeid(this).name()) + "::UpdateLocalInput";
        LocalIoContainer* wpContainer = FindSubscription(aLocalIoType, wOrigin);
        if (wpContainer == nullptr)
        {
            return;
        }

        bool wUpdateOk = false;
        switch (aLocalIoType)
        {
        case eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1:
        case eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2:
            wUpdateOk = UpdateDigitalPulseInput(wpContainer, arValueString);
            break;
        case eLocalIoType::LOCALIO_ANALOG_INPUT1:
        case eLocalIoType::LOCALIO_ANALOG_INPUT2:
            wUpdateOk = UpdateAnalogInput(wpContainer, arValueString);
            break;
        case eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL:
        case eLocalIoType::LOCALIO_TEMPERATURE_PT100:
            wUpdateOk = UpdateTemperaturInput(wpContainer, arValueString);
            break;
        default:
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, wOrigin, scUnknownIoType);
            break;
        }
        ReportReading(wpContainer, wUpdateOk, wOrigin);
    }

    void LocalIoDriver::UpdateLocalInput(eLocalIoType aLocalIoType, bool aValueBool)
    {
        const std::string wOrigin = std::string(typeid(this).name()) + "::UpdateLocalInput";
        LocalIoContainer* wpContainer = FindSubscription(aLocalIoType, wOrigin);
        if (wpContainer == nullptr)
        {
            return;
        }

        bool wUpdateOk = false;
        switch (aLocalIoType)
        {
        case eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1:
        case eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2:
            wUpdateOk = UpdateDigitalStatusInput(wpContainer, aValueBool);
            break;
        default:
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, wOrigin, scUnknownIoType);
            break;
        }
        ReportReading(wpContainer, wUpdateOk, wOrigin);
    }

    const eFieldbusErrorType LocalIoDriver::Initialize(FieldbusSettings)
    {
        eFieldbusErrorType wResult = eFieldbusErrorType::NO_ERROR;
        try
        {
            mDefaultFunctionalMode = ASYNCHRONOUS;
            mCurrentFunctionalMode = mDefaultFunctionalMode;
            ExtensionMI::SetTheLocalIoDriver(this);
        }
        catch (const std::exception& arException)
        {
            wResult = eFieldbusErrorType::BAD_PARAMETERS;
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, std::string(typeid(this).name()) + "::Initialize",
                                                          std::string(scExceptionRaised) + arException.what());
        }
        return wResult;
    }

    const eFieldbusErrorType LocalIoDriver::ReturnToDefaultSettings()
    {
        const FieldbusSettings wDefaultSettings(scDefaultSettingsId, scDriverName);
        return Initialize(wDefaultSettings);
    }

    const eFieldbusErrorType LocalIoDriver::Activate()
    {
        return eFieldbusErrorType::NO_ERROR;
    }

    const std::string LocalIoDriver::GetName() const
    {
        return mCurrentSettings.GetName();
    }

    const std::string LocalIoDriver::GetVersion() const
    {
        return gscExtensionModuleVersion;
    }

    const bool LocalIoDriver::GetStatisticRecord(StatisticListType&, int, eStatisticIdentifier)
    {
        return false;
    }

    const eFieldbusErrorType LocalIoDriver::ResetStatisticRecord(int)
    {
        return eFieldbusErrorType::NO_ERROR;
    }

    const eFieldbusErrorType LocalIoDriver::GetLastError() const
    {
        return mLastError;
    }

    const eFieldbusErrorType LocalIoDriver::Request(IContainer* apRequest)
    {
        const std::string wOrigin = std::string(typeid(this).name()) + "::Request";
        LocalIoContainer* wpContainer = dynamic_cast<LocalIoContainer*>(apRequest);
        if (wpContainer == nullptr)
        {
            LoggingModule::LoggerManager::LogWarnMessage(scLogModule, wOrigin, scUnsupportedRequest);
            return eFieldbusErrorType::NOT_SUPPORTED;
        }

        const eLocalIoType wOwnType = wpContainer->GetType();
        // The container is looked up wherever it is filed: after RenewRegistration it sits under another kind
        // than its own, and an unsubscription must end exactly this container's subscription.
        const auto wFiledItr = FindEntryOf(wpContainer);
        if (wpContainer->IsSubscription())
        {
            // One entry per kind, and one entry per container.
            if (mContainerMap.find(wOwnType) == mContainerMap.end() && wFiledItr == mContainerMap.end())
            {
                mContainerMap[wOwnType] = wpContainer;
                ExtensionMI::RegisterProductOnLocalIo(wOwnType, true);
                LoggingModule::LoggerManager::LogInformationMessage(scLogModule, wOrigin, scSetContainer + KindText(wOwnType));
                return eFieldbusErrorType::NO_ERROR;
            }
            LoggingModule::LoggerManager::LogWarnMessage(scLogModule, wOrigin,
                                                         scRequestForIo + KindText(wOwnType) + " " + scAlreadySubscribed);
            return eFieldbusErrorType::BAD_PARAMETERS;
        }

        if (wFiledItr != mContainerMap.end())
        {
            const eLocalIoType wFiledType = wFiledItr->first;
            ExtensionMI::RegisterProductOnLocalIo(wFiledType, false);
            mContainerMap.erase(wFiledItr);
            // The backend learns before Request returns that the container is no longer the driver's.
            if (mAsyncRequestCallback)
            {
                mAsyncRequestCallback(wpContainer, false);
            }
            LoggingModule::LoggerManager::LogInformationMessage(scLogModule, wOrigin, scResetContainer + KindText(wFiledType));
            return eFieldbusErrorType::NO_ERROR;
        }
        // Not filed anywhere; an entry under its own kind holds another container and is left alone.
        LoggingModule::LoggerManager::LogWarnMessage(scLogModule, wOrigin,
                                                     scRequestForIo + KindText(wOwnType) + " " + scNeverSubscribed);
        return eFieldbusErrorType::BAD_PARAMETERS;
    }

    const eFieldbusErrorType LocalIoDriver::ConnectAsyncRequestCallBack(AsyncRequestCallbackFunction aCallback)
    {
        mAsyncRequestCallback = std::move(aCallback);
        return eFieldbusErrorType::NO_ERROR;
    }

    const eFieldbusErrorType LocalIoDriver::ConnectErrorCallback(CallbackFunction)
    {
        return eFieldbusErrorType::NOT_SUPPORTED;
    }

    const IFieldbusDriver::eFunctionalMode LocalIoDriver::GetDefaultFunctionalMode() const
    {
        return mDefaultFunctionalMode;
    }

    const IFieldbusDriver::eFunctionalMode LocalIoDriver::GetFunctionalMode() const
    {
        return mCurrentFunctionalMode;
    }

    const eFieldbusErrorType LocalIoDriver::SetFunctionalMode(eFunctionalMode)
    {
        return eFieldbusErrorType::NOT_SUPPORTED;
    }

    const FieldbusSettings LocalIoDriver::GetCurrentSettings()
    {
        return mCurrentSettings;
    }

    void LocalIoDriver::AutotestYou() {}

    const int LocalIoDriver::GetActiveRequestNumber()
    {
        return static_cast<int>(mContainerMap.size());
    }

    void LocalIoDriver::RenewRegistration(int aOldType, int aNewType)
    {
        const eLocalIoType wOldType = static_cast<eLocalIoType>(aOldType);
        const eLocalIoType wNewType = static_cast<eLocalIoType>(aNewType);
        const auto wOldItr = mContainerMap.find(wOldType);
        if (wOldItr == mContainerMap.end() || wOldType == wNewType)
        {
            return;
        }
        if (mContainerMap.find(wNewType) != mContainerMap.end())
        {
            LoggingModule::LoggerManager::LogWarnMessage(scLogModule, std::string(typeid(this).name()) + "::RenewRegistration",
                                                         scRenewOccupied + KindText(wOldType) + " to I/O " + KindText(wNewType) +
                                                             scRenewOccupiedTail);
            return;
        }
        LocalIoContainer* wpContainer = wOldItr->second;
        ExtensionMI::RegisterProductOnLocalIo(wOldType, false);
        ExtensionMI::RegisterProductOnLocalIo(wNewType, true);
        mContainerMap.erase(wOldItr);
        mContainerMap[wNewType] = wpContainer;
    }

    bool LocalIoDriver::UpdateDigitalPulseInput(LocalIoContainer* apContainer, const std::string& arValueString)
    {
        bool wResult = false;
        try
        {
            // Negative counts keep their two's complement pattern.
            const std::uint32_t wPulseCount = static_cast<std::uint32_t>(LocalReadingText::ReadInt(arValueString));
            apContainer->GetTheContainerRawData().SetRawBytes(LittleEndianBytes(wPulseCount));
            LoggingModule::LoggerManager::LogDebugMessage(scLogModule,
                                                          std::string(typeid(this).name()) + "::UpdateDigitalPulseInput",
                                                          scRawPulseCount + std::to_string(wPulseCount));
            wResult = true;
        }
        catch (const std::exception& arException)
        {
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule,
                                                          std::string(typeid(this).name()) + "::UpdateDigitalPulseInput",
                                                          scPulseConversionFailed + arValueString + scToInt + arException.what());
        }
        return wResult;
    }

    bool LocalIoDriver::UpdateDigitalStatusInput(LocalIoContainer* apContainer, bool aValueBool)
    {
        apContainer->GetTheContainerRawData().SetRawBytes({static_cast<std::uint8_t>(aValueBool ? 1 : 0)});
        LoggingModule::LoggerManager::LogDebugMessage(scLogModule,
                                                      std::string(typeid(this).name()) + "::UpdateDigitalStatusInput",
                                                      std::string(scRawStatus) + (aValueBool ? "1" : "0"));
        return true;
    }

    bool LocalIoDriver::UpdateAnalogInput(LocalIoContainer* apContainer, const std::string& arValueString)
    {
        // Clamped bounds and the 0 of a NaN fall outside the window the analog product reports as valid.
        return UpdateScaledInput(apContainer, arValueString, gscAnalogInputResolution, true, "UpdateAnalogInput",
                                 scAnalogConversionFailed, scRawAnalogInput);
    }

    bool LocalIoDriver::UpdateTemperaturInput(LocalIoContainer* apContainer, const std::string& arValueString)
    {
        // A temperature product takes every value it is given as valid, so what does not fit is no reading.
        return UpdateScaledInput(apContainer, arValueString, gscTemperaturInputResolution, false, "UpdateTemperaturInput",
                                 scTemperaturConversionFailed, nullptr);
    }

    bool LocalIoDriver::UpdateScaledInput(LocalIoContainer* apContainer, const std::string& arValueString, double aFactor,
                                          bool aClampUnfit, const char* apOperation, const char* apFailedLead,
                                          const char* apDebugLead)
    {
        const std::string wOrigin = std::string(typeid(this).name()) + "::" + apOperation;
        try
        {
            const std::int32_t wRawValue = ScaledReading(arValueString, aFactor, aClampUnfit);
            apContainer->GetTheContainerRawData().SetRawBytes(LittleEndianBytes(static_cast<std::uint32_t>(wRawValue)));
            if (apDebugLead != nullptr)
            {
                LoggingModule::LoggerManager::LogDebugMessage(scLogModule, wOrigin, apDebugLead + std::to_string(wRawValue));
            }
            return true;
        }
        catch (const std::exception& arException)
        {
            LoggingModule::LoggerManager::LogErrorMessage(scLogModule, wOrigin,
                                                          apFailedLead + arValueString + scToDouble + arException.what());
        }
        return false;
    }

    void LocalIoDriver::ProcessDirectAccess(eDirectOperation, CommunicationModule::InterprocessMessage&, FieldbusCallbackType) {}

    bool LocalIoDriver::ProcessCommand(ConfigurationModule::DictionnaryType&, CommandCallbackType)
    {
        return false;
    }
} // namespace ExtensionModule
