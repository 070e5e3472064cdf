// The backend's base class of every product. The order of the virtual operations is
// the product contract the backend is built against: do not reorder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/IContainer.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ProductModule/ProductIdentityCard.h"
#include "UtilitiesModule/BackendApi.h"

namespace ProductModule
{
    class OVEL_BACKEND_API IListener
    {
    public:
        virtual ~IListener() {}
        virtual void TimeElapsed(int aTimerId) = 0;
        virtual void TimeElapsed(int aTimerId, void* apContext) = 0;
    };

    class OVEL_BACKEND_API VirtualProduct : public IListener
    {
    public:
        // System data and settings by (channel, identifier).
        using SystemDataMapType = std::map<std::pair<int, std::uint16_t>, CoreModule::SystemData*>;

        VirtualProduct();
        VirtualProduct(const VirtualProduct& arOther);

        // Return value: the identity card, or an empty pointer when the product has none.
        std::shared_ptr<ProductIdentityCard> GetProductIdentityCard() const;

        void TimeElapsed(int aTimerId) override;
        void TimeElapsed(int aTimerId, void* apContext) override;
        virtual VirtualProduct* Clone() const = 0;
        // Return value: the product type the backend configured, or an empty text.
        virtual std::string GetProductType();
        virtual std::string GetConnectedFieldbusType();
        virtual std::weak_ptr<ExtensionModule::IFieldbusDriver> GetConnectedFieldbus();
        // Return value: the system datum, or null.
        virtual CoreModule::SystemData* GetSystemDataOfType(int aChannelId, std::uint16_t aId);
        virtual CoreModule::SystemData* GetSettingOfType(int aChannelId, std::uint16_t aId);
        virtual bool GetSystemDataValueOfType(int aChannelId, std::uint16_t aId, double& arValue);
        virtual bool RegisterMeToYourSystemDataOfType(int aChannelId, std::uint16_t aId, IListener* apListener);
        virtual bool UnRegisterMeToYourSystemDataOfType(int aChannelId, std::uint16_t aId, IListener* apListener);
        virtual bool UpdateSettings(const ConfigurationModule::DictionnaryType& arSettings);
        virtual bool ProcessCommand(const ConfigurationModule::DictionnaryType& arCommand);
        virtual bool SetInitialValue(int aChannelId, int aServiceId, double aValue, bool aIsAvailable);
        virtual bool SetTimer(int aTimerId, int aPeriodMs);
        virtual void FieldbusDedicatedCallback(ExtensionModule::IContainer* apContainer) { (void)apContainer; }
        virtual bool InitializeMonitoredSettings();
        virtual bool InitializeActiveServices();
        virtual bool UpdateMonitoredSettings();
        virtual bool UpdateActiveServices();
        virtual bool CreateSystemData(int aChannelId, std::uint16_t aId,
                                      const ConfigurationModule::sServiceSettingType& arSetting);
        virtual bool DeleteSystemData(int aChannelId, std::uint16_t aId);
        virtual bool CreateSetting(int aChannelId, std::uint16_t aId, const ConfigurationModule::sServiceSettingType& arSetting);
        virtual bool DeleteSetting(int aChannelId, std::uint16_t aId);
        // Return value: true when a system datum took the value.
        virtual bool UpdateSystemDataFromRawData(CoreModule::RawData& aData);
        virtual bool UpdateSettingFromRawData(CoreModule::RawData& aData);
        virtual bool UpdateSystemDataValueOfType(int aChannelId, std::uint16_t aId, double aValue);
        virtual bool InitializeCommunication(std::weak_ptr<ExtensionModule::IFieldbusDriver> apDriver,
                                             const ConfigurationModule::DictionnaryType& arCommSettings);
        virtual bool UpdateCommunication(const ConfigurationModule::DictionnaryType& arCommSettings);
        virtual bool AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                        ConfigurationModule::sServiceConfigType aSettings);
        virtual bool AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aSettingId,
                                        ConfigurationModule::sSettingConfigType aSettings);
        virtual bool RemoveFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId);

    protected:
        // Products derive from this class, so these members are the layout every plug-in compiles
        // in. The backend fills them; products read them through the operations above, and
        // mSettingMap directly.
        SystemDataMapType mSystemDataMap;
        SystemDataMapType mSettingMap;
        std::shared_ptr<ProductIdentityCard> mpIdentityCard;
        std::string mConfiguredProductType;
        std::string mConnectedFieldbusType;
        std::weak_ptr<ExtensionModule::IFieldbusDriver> mpConnectedFieldbus;
    };
} // namespace ProductModule
