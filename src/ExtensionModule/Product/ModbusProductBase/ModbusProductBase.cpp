// What every Modbus RTU product does with its access layer.
#include "ExtensionModule/Product/ModbusProductBase/ModbusProductBase.h"

#include <sstream>

#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    using LoggingModule::LoggerManager;

    ModbusProductBase::ModbusProductBase(const char* apProductType)
        : ProductModule::VirtualProduct(), mpDeliveryGate(std::make_shared<CallbackGate>()),
          mAccessLayer(apProductType, Receiver(false), Receiver(true))
    {
    }

    ModbusProductBase::ModbusProductBase(const ModbusProductBase& arOther, const char* apProductType)
        : ProductModule::VirtualProduct(arOther), mpDeliveryGate(std::make_shared<CallbackGate>()),
          mAccessLayer(apProductType, Receiver(false), Receiver(true))
    {
    }

    ModbusProductBase::~ModbusProductBase() = default;

    VormModbusRtu::tUpdateVirtualProduct ModbusProductBase::Receiver(bool aIsSetting)
    {
        // What the receivers return is of no use to the access layer.
        return [wpGate = mpDeliveryGate, this, aIsSetting](CoreModule::RawData& arData) {
            // A copy on the stack: a backend that lets the product go from inside this call takes the
            // access layer, and this callable with it, but the gate must outlive the pass.
            const std::shared_ptr<CallbackGate> wpOwnGate = wpGate;
            const CallbackGate::Pass wPass = wpOwnGate->Enter();
            if (!wPass)
            {
                return;
            }
            ProductModule::VirtualProduct& wrProduct = *this;
            if (aIsSetting)
            {
                (void)wrProduct.UpdateSettingFromRawData(arData);
            }
            else
            {
                (void)wrProduct.UpdateSystemDataFromRawData(arData);
            }
        };
    }

    void ModbusProductBase::CloseDeliveries()
    {
        mpDeliveryGate->Close();
    }

    std::string ModbusProductBase::LogOrigin(const char* apOperation) const
    {
        return std::string(LogClassName()) + "::" + apOperation;
    }

    void ModbusProductBase::EnterOperation(const char*) {}

    bool ModbusProductBase::UsesRegisterGroups() const
    {
        return true;
    }

    void ModbusProductBase::AfterGroupData() {}

    const char* ModbusProductBase::ServiceMessageSeparator() const
    {
        return ", ";
    }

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
} // namespace ExtensionModule
