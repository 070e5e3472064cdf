// The shared part of the local-I/O products: binding, subscription, removal and the checks of a reading.
#include "ExtensionModule/Product/LocalIoProductBase/LocalIoProductBase.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "ExtensionModule/ExtensionModuleToolbox.h"
#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    namespace
    {
        const char* const scDriverName = "LOCALIO";
        const char* const scAddressKey = "address";
        const char* const scInitializeLeadIn = "Failed to initialize communication: ";

        // Reads a base-10 int as the standard text-to-int conversion does (leading white space, a sign, digits up to
        // the first other character) but reports no number and out of range through the result instead of throwing.
        bool ReadInt(const std::string& arText, int& arValue)
        {
            const char* wpBegin = arText.c_str();
            char* wpEnd = nullptr;
            errno = 0;
            const long wValue = std::strtol(wpBegin, &wpEnd, 10);
            if (wpEnd == wpBegin || errno == ERANGE || wValue < INT_MIN || wValue > INT_MAX)
            {
                return false;
            }
            arValue = static_cast<int>(wValue);
            return true;
        }
    } // namespace

    LocalIoProductBase::sProductTexts LocalIoProductBase::ExclaimedTexts()
    {
        sProductTexts wTexts;
        wTexts.mpInvalidDriver = "Invalid driver provided!";
        wTexts.mpRequestAlreadyExists = "Request already exists!";
        wTexts.mpNotLocalIo = "Connected fieldbus driver is not LOCALIO!";
        wTexts.mpTypeNotSet = "Local I/O type is not set!";
        wTexts.mpNoDriver = "No connected fieldbus driver!";
        wTexts.mpRequestFailed = "Request failed!";
        wTexts.mpRequestAdded = "Request added!";
        wTexts.mpNoRequest = "No request exists!";
        wTexts.mpUnknownService = "Unknown service!";
        wTexts.mpContainerLeftToDriver = "Request not released by the driver: its container is left to the driver!";
        wTexts.mpUnknownContainerType = "Unknown container type!";
        wTexts.mpUnknownContainer = "Unknown container!";
        wTexts.mpInvalidRawData = "Invalid raw data format!";
        return wTexts;
    }

    LocalIoProductBase::LocalIoProductBase(const sProductProfile& arProfile)
        : VirtualProduct(), mpProfile(&arProfile), mType(eLocalIoType::LOCALIO_NONE), mpContainer(nullptr),
          mpReadingGate(std::make_shared<CallbackGate>())
    {
    }

    LocalIoProductBase::LocalIoProductBase(const LocalIoProductBase& arOther)
        : VirtualProduct(arOther), mpProfile(arOther.mpProfile), mType(arOther.mType), mpContainer(nullptr),
          mpReadingGate(std::make_shared<CallbackGate>())
    {
    }

    LocalIoProductBase::~LocalIoProductBase()
    {
        // No reading reaches this product any more, whatever happens to the container: the final type
        // closed the gate before anything went.
        if (mpContainer == nullptr)
        {
            return;
        }
        if (LocalIoProductBase::RemoveFieldbusRequest(0, mpContainer->GetServiceId()))
        {
            return;
        }
        if (GetConnectedFieldbus().expired())
        {
            // No driver is left that could hold the container: it is nobody's but ours.
            DeleteContainer(mpContainer);
        }
        else
        {
            // A live driver kept the subscription: deleting the container would leave the driver writing into freed
            // memory, so it stays with the driver, cut off from this product by the reading link.
            LogError("RemoveFieldbusRequest", mpProfile->mTexts.mpContainerLeftToDriver);
        }
        mpContainer = nullptr;
    }

    bool LocalIoProductBase::InitializeCommunication(std::weak_ptr<ExtensionModule::IFieldbusDriver> apDriver,
                                                     const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        static const char* const scOperation = "InitializeCommunication";
        {
            std::shared_ptr<IFieldbusDriver> wpDriver = apDriver.lock();
            if (!wpDriver || wpDriver->GetName() != scDriverName)
            {
                LogError(scOperation, scInitializeLeadIn + std::string(mpProfile->mTexts.mpInvalidDriver));
                return false;
            }
        }
        const auto wAddress = arCommSettings.find(scAddressKey);
        if (wAddress == arCommSettings.end())
        {
            LogError(scOperation, scInitializeLeadIn + std::string(mpProfile->mTexts.mpMissingType));
            return false;
        }
        eLocalIoType wType = eLocalIoType::LOCALIO_NONE;
        if (!ReadAcceptedType(wAddress->second, wType))
        {
            LogError(scOperation, scInitializeLeadIn + std::string(mpProfile->mTexts.mpIncompatibleType));
            return false;
        }
        mType = wType;
        return true;
    }

    bool LocalIoProductBase::UpdateCommunication(const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        static const char* const scOperation = "UpdateCommunication";
        const auto wAddress = arCommSettings.find(scAddressKey);
        if (wAddress == arCommSettings.end())
        {
            LogError(scOperation, mpProfile->mTexts.mpMissingType);
            return false;
        }
        eLocalIoType wType = eLocalIoType::LOCALIO_NONE;
        if (!ReadAcceptedType(wAddress->second, wType))
        {
            LogError(scOperation, mpProfile->mTexts.mpIncompatibleType);
            return false;
        }
        if (wType == mType)
        {
            return true;
        }
        // The driver moves the subscription; the container keeps the kind it was made with, and the driver finds it
        // by the container itself when the subscription ends.
        if (std::shared_ptr<IFieldbusDriver> wpDriver = GetConnectedFieldbus().lock())
        {
            wpDriver->RenewRegistration(static_cast<int>(mType), static_cast<int>(wType));
        }
        mType = wType;
        return false;
    }

    bool LocalIoProductBase::AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                                ConfigurationModule::sServiceConfigType aSettings)
    {
        static const char* const scOperation = "AddFieldbusRequest";
        if (mpContainer != nullptr)
        {
            LogError(scOperation, mpProfile->mTexts.mpRequestAlreadyExists);
            return false;
        }
        if (GetConnectedFieldbusType() != scDriverName)
        {
            LogError(scOperation, mpProfile->mTexts.mpNotLocalIo);
            return false;
        }
        if (mType == eLocalIoType::LOCALIO_NONE)
        {
            LogError(scOperation, mpProfile->mTexts.mpTypeNotSet);
            return false;
        }
        if (mpProfile->mRefusesUnconfiguredService && !aSettings.mConfigured)
        {
            LogError(scOperation, mpProfile->mTexts.mpServiceNotConfigured);
            return false;
        }

        // Owned here until the driver accepts it; a refused container is deleted on return.
        std::unique_ptr<LocalIoContainer> wpContainer(new LocalIoContainer(true, mType, aServiceId, MakeResultCallback()));
        CoreModule::RawData& wrRawData = wpContainer->GetTheContainerRawData();
        wrRawData.SetSystemId(aChannelId, aServiceId);
        PrepareService(aChannelId, aServiceId, aSettings, wrRawData);

        std::shared_ptr<IFieldbusDriver> wpDriver = GetConnectedFieldbus().lock();
        if (!wpDriver)
        {
            LogError(scOperation, mpProfile->mTexts.mpNoDriver);
            return false;
        }
        if (wpDriver->Request(wpContainer.get()) != eFieldbusErrorType::NO_ERROR)
        {
            LogError(scOperation, mpProfile->mTexts.mpRequestFailed);
            return false;
        }
        mpContainer = wpContainer.release();

        switch (mpProfile->mRequestAddedLog)
        {
        case REQUEST_ADDED_INFORMATION:
            LoggingModule::LoggerManager::LogInformationMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin(scOperation),
                                                                mpProfile->mTexts.mpRequestAdded);
            break;
        case REQUEST_ADDED_DEBUG:
            LoggingModule::LoggerManager::LogDebugMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin(scOperation),
                                                          mpProfile->mTexts.mpRequestAdded);
            break;
        case REQUEST_ADDED_NOT_LOGGED:
            break;
        }
        return true;
    }

    bool LocalIoProductBase::AddFieldbusRequest(std::uint16_t, std::uint16_t, ConfigurationModule::sSettingConfigType)
    {
        LogError("AddFieldbusRequest", mpProfile->mTexts.mpSettingNotAvailable);
        return false;
    }

    bool LocalIoProductBase::RemoveFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId)
    {
        static const char* const scOperation = "RemoveFieldbusRequest";
        if (mpContainer == nullptr)
        {
            LogError(scOperation, mpProfile->mTexts.mpNoRequest);
            return false;
        }
        if (aChannelId != 0 || aServiceId != mpContainer->GetServiceId())
        {
            LogError(scOperation, mpProfile->mTexts.mpUnknownService);
            return false;
        }
        if (GetConnectedFieldbusType() != scDriverName)
        {
            LogError(scOperation, mpProfile->mTexts.mpNotLocalIo);
            return false;
        }
        mpContainer->SetSubscription(false);
        std::shared_ptr<IFieldbusDriver> wpDriver = GetConnectedFieldbus().lock();
        if (!wpDriver)
        {
            LogError(scOperation, mpProfile->mTexts.mpNoDriver);
            return false;
        }
        // The driver finds the container wherever it is filed, also after a move; only once it has let go may
        // the container be deleted.
        if (wpDriver->Request(mpContainer) != eFieldbusErrorType::NO_ERROR)
        {
            LogError(scOperation, mpProfile->mTexts.mpRequestFailed);
            return false;
        }
        DeleteContainer(mpContainer);
        mpContainer = nullptr;
        return true;
    }

    LocalIoContainer* LocalIoProductBase::AcceptReading(ExtensionModule::IContainer* apContainer)
    {
        static const char* const scOperation = "FieldbusDedicatedCallback";
        LocalIoContainer* wpContainer = dynamic_cast<LocalIoContainer*>(apContainer);
        if (wpContainer == nullptr)
        {
            LogError(scOperation, mpProfile->mTexts.mpUnknownContainerType);
            return nullptr;
        }
        if (wpContainer != mpContainer)
        {
            LogError(scOperation, mpProfile->mTexts.mpUnknownContainer);
            return nullptr;
        }
        return wpContainer;
    }

    void LocalIoProductBase::HandOver(CoreModule::RawData& arRawData, const std::string& arWhat)
    {
        const std::shared_ptr<CallbackGate> wpGate = mpReadingGate;
        const bool wTaken = UpdateSystemDataFromRawData(arRawData);
        // A closed gate: the backend let the product go while it took the value, nothing of it is left.
        if (!wTaken && !wpGate->IsClosed())
        {
            std::ostringstream wText;
            wText << GetProductType() << " updated " << arWhat << " fails with value: " << arRawData.GetValue();
            LoggingModule::LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION,
                                                          Origin("FieldbusDedicatedCallback"), wText.str());
        }
    }

    void LocalIoProductBase::LogReadingError(const char* apText)
    {
        LogError("FieldbusDedicatedCallback", apText);
    }

    void LocalIoProductBase::LogReadingDebug(const char* apText)
    {
        LoggingModule::LoggerManager::LogDebugMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin("FieldbusDedicatedCallback"),
                                                      apText);
    }

    std::int32_t LocalIoProductBase::DecodeSigned32(const CoreModule::RawData::UndecodedRawDataType& arBytes)
    {
        // byte:  0        1         2          3
        // bits:  0..7     8..15     16..23     24..31
        std::uint32_t wBits = 0;
        for (std::size_t wIndex = 0; wIndex < 4 && wIndex < arBytes.size(); ++wIndex)
        {
            wBits |= static_cast<std::uint32_t>(arBytes[wIndex]) << (8 * wIndex);
        }
        return static_cast<std::int32_t>(wBits);
    }

    bool LocalIoProductBase::ReadAcceptedType(const std::string& arText, eLocalIoType& arType) const
    {
        int wNumber = 0;
        if (!ReadInt(arText, wNumber))
        {
            return false;
        }
        for (const eLocalIoType wAccepted : mpProfile->mAcceptedTypes)
        {
            if (static_cast<int>(wAccepted) == wNumber)
            {
                arType = wAccepted;
                return true;
            }
        }
        return false;
    }

    void LocalIoProductBase::CloseDeliveries()
    {
        mpReadingGate->Close();
    }

    IContainer::ResultProcessingCallback LocalIoProductBase::MakeResultCallback()
    {
        return [wpGate = mpReadingGate, this](IContainer* apContainer) {
            // A copy on the stack: a reading may end the subscription or the product, and so delete the
            // container that holds this callable; what it withdraws goes when the pass has left.
            const std::shared_ptr<CallbackGate> wpOwnGate = wpGate;
            const CallbackGate::Pass wPass = wpOwnGate->Enter();
            if (wPass)
            {
                FieldbusDedicatedCallback(apContainer);
            }
        };
    }

    void LocalIoProductBase::DeleteContainer(LocalIoContainer* apContainer)
    {
        mpReadingGate->AfterCallsOfThisThread([apContainer] { delete apContainer; });
    }

    std::string LocalIoProductBase::Origin(const char* apOperation) const
    {
        return mpProfile->mClassOrigin + "::" + apOperation;
    }

    void LocalIoProductBase::LogError(const char* apOperation, const std::string& arText) const
    {
        LoggingModule::LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_EXTENSION, Origin(apOperation), arText);
    }
} // namespace ExtensionModule
