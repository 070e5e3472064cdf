// The backend's objects as the stand-in builds them, and what it lets tests and the host set
// and inspect on them beyond the plug-ins' interface.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/ExtensionManager.h"
#include "ExtensionModule/FieldbusSettings.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ProductModule/ProductIdentityCard.h"
#include "ProductModule/VirtualProduct.h"
#include "UtilitiesModule/BackendApi.h"

namespace StandIn
{
    // A system datum that records what the product hands over.
    class OVEL_BACKEND_API SystemData final : public CoreModule::SystemData
    {
    public:
        // One update as the data model received it.
        struct sUpdate
        {
            int mStatus;
            double mValue;
            std::string mText;
            bool mIsText;
            CoreModule::RawData::TimeStampType mTimeStamp;
        };

        SystemData(std::uint16_t aIdentifier, ConfigurationModule::eValueFormatType aFormat);

        std::vector<sUpdate> GetUpdates() const;
        bool IsWaitingInitialValue() const;
        int GetInitialValueNotifications() const;

    private:
        friend class CoreModule::SystemData;

        mutable std::mutex mMutex;
        bool mWaitingInitialValue;
        int mInitialValueNotifications;
        std::vector<sUpdate> mUpdates;
    };

    // Called for every update of every system datum, recorded or not, after the datum took it
    // and without its lock held (see StandIn::SetRecording).
    using SystemDataObserver = std::function<void(const SystemData&, const SystemData::sUpdate&)>;
    OVEL_BACKEND_API void SetSystemDataObserver(SystemDataObserver aObserver);

    // An identity card filled by the test or the host, which counts the group-table queries.
    class OVEL_BACKEND_API ProductIdentityCard final : public ProductModule::ProductIdentityCard
    {
    public:
        ProductIdentityCard();

        void SetGroupData(const std::string& arDriverName, const ConfigurationModule::GroupsConfigMap& arGroups);
        void SetServiceData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            const ConfigurationModule::sServiceConfigType& arService);
        void SetSettingData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                            const ConfigurationModule::sSettingConfigType& arSetting);
        int GetGroupDataCalls() const;

    private:
        friend class ProductModule::ProductIdentityCard;

        using KeyType = std::tuple<std::string, int, std::uint16_t>;
        mutable std::mutex mMutex;
        std::map<std::string, ConfigurationModule::GroupsConfigMap> mGroups;
        std::map<KeyType, ConfigurationModule::sServiceConfigType> mServices;
        std::map<KeyType, ConfigurationModule::sSettingConfigType> mSettings;
        int mGroupDataCalls;
    };

    // The registry: accepts or refuses, keeps what it accepted (or not), counts the calls.
    class OVEL_BACKEND_API ExtensionManager final : public ExtensionModule::ExtensionManager
    {
    public:
        ExtensionManager();
        ~ExtensionManager();

        void SetAccept(bool aAccept);
        void SetKeepCopies(bool aKeep);
        std::vector<std::pair<int, std::shared_ptr<ProductModule::VirtualProduct>>> GetProducts() const;
        std::vector<std::pair<int, std::shared_ptr<ExtensionModule::IFieldbusDriver>>> GetDrivers() const;
        int GetProductCalls() const;
        int GetDriverCalls() const;
        // Drops what was kept, products before drivers.
        void Clear();

    private:
        friend class ExtensionModule::ExtensionManager;

        mutable std::mutex mMutex;
        bool mAccept;
        bool mKeepCopies;
        int mProductCalls;
        int mDriverCalls;
        std::vector<std::pair<int, std::shared_ptr<ProductModule::VirtualProduct>>> mProducts;
        std::vector<std::pair<int, std::shared_ptr<ExtensionModule::IFieldbusDriver>>> mDrivers;
    };

    // How the backend configures a product: StandIn::ProductSide(*wpProduct).AttachSystemData(...).
    class OVEL_BACKEND_API ProductSide
    {
    public:
        explicit ProductSide(ProductModule::VirtualProduct& arProduct);

        void SetProductIdentityCard(std::shared_ptr<ProductModule::ProductIdentityCard> apCard);
        void SetConfiguredProductType(const std::string& arType);
        void ConnectFieldbus(const std::string& arFieldbusType, std::weak_ptr<ExtensionModule::IFieldbusDriver> apDriver);
        // Files the datum under (aChannelId, its identifier); the product does not own it.
        void AttachSystemData(int aChannelId, CoreModule::SystemData* apData);
        void AttachSetting(int aChannelId, CoreModule::SystemData* apData);

    private:
        ProductModule::VirtualProduct& mrProduct;
    };

    // What a raw datum and fieldbus settings carry beyond the plug-ins' getters.
    OVEL_BACKEND_API int UnitOf(const CoreModule::RawData& arData);
    OVEL_BACKEND_API double OffsetOf(const CoreModule::RawData& arData);
    OVEL_BACKEND_API int IdOf(const ExtensionModule::FieldbusSettings& arSettings);
} // namespace StandIn
