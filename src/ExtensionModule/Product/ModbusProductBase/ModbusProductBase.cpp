// What every Modbus RTU product does with its access layer.
#include "ExtensionModule/Product/ModbusProductBase/ModbusProductBase.h"

#include <mutex>
#include <sstream>

#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    using LoggingModule::LoggerManager;

    // Decoded values go back through the product's virtual receivers; what they return is of no use here.
    struct ModbusProductBase::sDeliveryGate
    {
        std::mutex mMutex;
        ProductModule::VirtualProduct* mpProduct;

        explicit sDeliveryGate(ProductModule::VirtualProduct* apProduct) : mpProduct(apProduct) {}

        VormModbusRtu::tUpdateVirtualProduct Receiver(bool aIsSetting, const std::shared_ptr<sDeliveryGate>& arSelf)
        {
            std::shared_ptr<sDeliveryGate> wpGate = arSelf;
            return [wpGate, aIsSetting](CoreModule::RawData& aData) {
                std::lock_guard<std::mutex> wLock(wpGate->mMutex);
                if (wpGate->mpProduct == nullptr)
                {
                    return;
                }
                if (aIsSetting)
                {
                    (void)wpGate->mpProduct->UpdateSettingFromRawData(aData);
                }
                else
                {
                    (void)wpGate->mpProduct->UpdateSystemDataFromRawData(aData);
                }
            };
        }
    };

    ModbusProductBase::ModbusProductBase(const char* apProductType)
        : ProductModule::VirtualProduct(), mpDeliveryGate(std::make_shared<sDeliveryGate>(this)),
          mAccessLayer(apProductType, mpDeliveryGate->Receiver(false, mpDeliveryGate), mpDeliveryGate->Receiver(true, mpDeliveryGate))
    {
    }

    ModbusProductBase::ModbusProductBase(const ModbusProductBase& arOther, const char* apProductType)
        : ProductModule::VirtualProduct(arOther), mpDeliveryGate(std::make_shared<sDeliveryGate>(this)),
          mAccessLayer(apProductType, mpDeliveryGate->Receiver(false, mpDeliveryGate), mpDeliveryGate->Receiver(true, mpDeliveryGate))
    {
    }

    void ModbusProductBase::CloseDeliveries()
    {
        std::lock_guard<std::mutex> wLock(mpDeliveryGate->mMutex);
        mpDeliveryGate->mpProduct = nullptr;
    }

    ModbusProductBase::~ModbusProductBase()
    {
        // Also here, for a product class that forgot to: late, but better than never.
        CloseDeliveries();
    }

    std::string ModbusProductBase::LogOrigin(const char* apOperation) const
    {
        return std::string(LogClassName()) + "::" + apOperation;
    }

    void ModbusProductBase::EnterOperation(const char*) {}

    bool ModbusProductBase::UsesRegisterGroups() const { return true; }

    void ModbusProductBase::AfterGroupData() {}

    const char* ModbusProductBase::ServiceMessageSeparator() const { return ", "; }

    bool ModbusProductBase::InitializeCommunication(std::weak_ptr<IFieldbusDriver> apDriver,
                                                    const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        EnterOperation("InitializeCommunication");
        const bool wRet = mAccessLayer.Initialize(apDriver, arCommSettings);
        if (!UsesRegisterGroups())
        {
            return wRet;
        }
        const std::shared_ptr<IFieldbusDriver> wpDriver = apDriver.lock();
        if (!wpDriver)
        {
            return wRet;
        }
        // Also when the access layer refused the driver or the settings: the groups belong to the card,
        // and a driver accepted earlier keeps serving the requests.
        const std::shared_ptr<ProductModule::ProductIdentityCard> wpCard = GetProductIdentityCard();
        ConfigurationModule::GroupsConfigMap wGroups;
        if (wpCard && wpCard->GetGroupData(wpDriver->GetName(), wGroups))
        {
            mAccessLayer.InitializeGroupData(wGroups);
            AfterGroupData();
        }
        return wRet;
    }

    bool ModbusProductBase::UpdateCommunication(const ConfigurationModule::DictionnaryType& arCommSettings)
    {
        EnterOperation("UpdateCommunication");
        return mAccessLayer.Update(arCommSettings);
    }

    bool ModbusProductBase::AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                               ConfigurationModule::sServiceConfigType aSettings)
    {
        ConfigurationModule::sServiceConfigType wSettings = aSettings;
        const std::shared_ptr<ProductModule::ProductIdentityCard> wpCard = GetProductIdentityCard();
        // Services are read cyclically, whatever request type the record carries.
        if (aSettings.mConfigured ||
            (wpCard && wpCard->GetServiceData(GetConnectedFieldbusType(), static_cast<int>(aChannelId), aServiceId, wSettings)))
        {
            wSettings.mType = ConfigurationModule::eRequestType::REQUEST_TYPE_READ_DATA_CYCLIC_ADD;
        }
        else
        {
            LogRecordNotFound(aChannelId, aServiceId, ServiceMessageSeparator());
        }
        // An unconfigured record is refused, and reported, by the access layer.
        return mAccessLayer.AddRequest(aChannelId, aServiceId, wSettings);
    }

    bool ModbusProductBase::AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aSettingId,
                                               ConfigurationModule::sSettingConfigType aSettings)
    {
        ConfigurationModule::sSettingConfigType wSettings = aSettings;
        const std::shared_ptr<ProductModule::ProductIdentityCard> wpCard = GetProductIdentityCard();
        if (!aSettings.mConfigured &&
            !(wpCard && wpCard->GetSettingData(GetConnectedFieldbusType(), static_cast<int>(aChannelId), aSettingId, wSettings)))
        {
            LogRecordNotFound(aChannelId, aSettingId, ", ");
        }
        return mAccessLayer.AddRequest(aChannelId, aSettingId, wSettings);
    }

    bool ModbusProductBase::RemoveFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId)
    {
        EnterOperation("RemoveFieldbusRequest");
        return mAccessLayer.RemoveRequest(static_cast<int>(aChannelId), aServiceId);
    }

    void ModbusProductBase::LogRecordNotFound(std::uint16_t aChannelId, std::uint16_t aId, const char* apSeparator)
    {
        std::ostringstream wMessage;
        wMessage << "Error : " << GetProductType() << " (" << aChannelId << apSeparator << aId
                 << ") settings not supplied and not found !";
        LoggerManager::LogDebugMessage(LoggingModule::LOG_MODULE_EXTENSION, LogOrigin("AddFieldbusRequest"), wMessage.str());
    }
}
