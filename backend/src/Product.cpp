// The stand-in's product base, identity card and extension manager, and how tests and the
// host configure and inspect them.
#include <mutex>

#include "ExtensionModule/ExtensionManager.h"
#include "ProductModule/ProductIdentityCard.h"
#include "ProductModule/VirtualProduct.h"
#include "StandInObjects.h"
#include "StandInState.h"

namespace ProductModule
{
    // Every card is the stand-in's own: only it can be created.
    bool ProductIdentityCard::GetGroupData(const std::string& arDriverName, ConfigurationModule::GroupsConfigMap& arGroups)
    {
        StandIn::ProductIdentityCard& wrSelf = static_cast<StandIn::ProductIdentityCard&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        // Counted before the lookup, so calls for an unknown driver name show in GetGroupDataCalls
        // as well.
        ++wrSelf.mGroupDataCalls;
        auto wIt = wrSelf.mGroups.find(arDriverName);
        // On a miss the caller's map is left untouched; the return value tells whether it was
        // filled.
        if (wIt == wrSelf.mGroups.end())
        {
            return false;
        }
        arGroups = wIt->second;
        return true;
    }

    // Needs an exact match of fieldbus type, channel and identifier together. The record is copied
    // out under the lock, so a later SetServiceData does not change what the caller holds. On a
    // miss arService keeps its content.
    bool ProductIdentityCard::GetServiceData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                                             ConfigurationModule::sServiceConfigType& arService)
    {
        StandIn::ProductIdentityCard& wrSelf = static_cast<StandIn::ProductIdentityCard&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        auto wIt = wrSelf.mServices.find(StandIn::ProductIdentityCard::KeyType(arFieldbusType, aChannelId, aId));
        if (wIt == wrSelf.mServices.end())
        {
            return false;
        }
        arService = wIt->second;
        return true;
    }

    // Searches a map of its own, so a service and a setting may share the same type, channel and
    // identifier without hiding each other.
    bool ProductIdentityCard::GetSettingData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                                             ConfigurationModule::sSettingConfigType& arSetting)
    {
        StandIn::ProductIdentityCard& wrSelf = static_cast<StandIn::ProductIdentityCard&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        auto wIt = wrSelf.mSettings.find(StandIn::ProductIdentityCard::KeyType(arFieldbusType, aChannelId, aId));
        if (wIt == wrSelf.mSettings.end())
        {
            return false;
        }
        arSetting = wIt->second;
        return true;
    }

    VirtualProduct::VirtualProduct() = default;
    // Memberwise copy: the maps hold plain pointers, so original and copy deliver to the same
    // system data objects.
    VirtualProduct::VirtualProduct(const VirtualProduct& arOther) = default;

    std::shared_ptr<ProductIdentityCard> VirtualProduct::GetProductIdentityCard() const
    {
        return mpIdentityCard;
    }
    void VirtualProduct::TimeElapsed(int) {}
    void VirtualProduct::TimeElapsed(int, void*) {}
    std::string VirtualProduct::GetProductType()
    {
        return mConfiguredProductType;
    }
    std::string VirtualProduct::GetConnectedFieldbusType()
    {
        return mConnectedFieldbusType;
    }
    // A weak pointer, so the caller must lock it and cope with an empty result, either because no
    // driver was connected or because it is gone.
    std::weak_ptr<ExtensionModule::IFieldbusDriver> VirtualProduct::GetConnectedFieldbus()
    {
        return mpConnectedFieldbus;
    }

    // Finds what ProductSide::AttachSystemData stored. Null stands for an unknown pair of channel
    // and identifier, and find, unlike operator[], adds no entry for it.
    CoreModule::SystemData* VirtualProduct::GetSystemDataOfType(int aChannelId, std::uint16_t aId)
    {
        auto wIt = mSystemDataMap.find({aChannelId, aId});
        return wIt == mSystemDataMap.end() ? nullptr : wIt->second;
    }

    // The same lookup among the settings. An identifier attached only as system data is not found
    // here.
    CoreModule::SystemData* VirtualProduct::GetSettingOfType(int aChannelId, std::uint16_t aId)
    {
        auto wIt = mSettingMap.find({aChannelId, aId});
        return wIt == mSettingMap.end() ? nullptr : wIt->second;
    }

    // The base has no behaviour of its own here and answers false; the output argument is not
    // written, so a caller must not read it after a false result.
    bool VirtualProduct::GetSystemDataValueOfType(int, std::uint16_t, double&)
    {
        return false;
    }
    bool VirtualProduct::RegisterMeToYourSystemDataOfType(int, std::uint16_t, IListener*)
    {
        return false;
    }
    bool VirtualProduct::UnRegisterMeToYourSystemDataOfType(int, std::uint16_t, IListener*)
    {
        return false;
    }
    bool VirtualProduct::UpdateSettings(const ConfigurationModule::DictionnaryType&)
    {
        return false;
    }
    bool VirtualProduct::ProcessCommand(const ConfigurationModule::DictionnaryType&)
    {
        return false;
    }
    bool VirtualProduct::SetInitialValue(int, int, double, bool)
    {
        return false;
    }
    bool VirtualProduct::SetTimer(int, int)
    {
        return false;
    }
    bool VirtualProduct::InitializeMonitoredSettings()
    {
        return false;
    }
    bool VirtualProduct::InitializeActiveServices()
    {
        return false;
    }
    bool VirtualProduct::UpdateMonitoredSettings()
    {
        return false;
    }
    bool VirtualProduct::UpdateActiveServices()
    {
        return false;
    }
    bool VirtualProduct::CreateSystemData(int, std::uint16_t, const ConfigurationModule::sServiceSettingType&)
    {
        return false;
    }
    bool VirtualProduct::DeleteSystemData(int, std::uint16_t)
    {
        return false;
    }
    bool VirtualProduct::CreateSetting(int, std::uint16_t, const ConfigurationModule::sServiceSettingType&)
    {
        return false;
    }
    bool VirtualProduct::DeleteSetting(int, std::uint16_t)
    {
        return false;
    }

    namespace
    {
        // The data model takes the value as the product hands it over: the stand-in applies
        // no unit conversion or offset, so tests see exactly what the plug-in produced.
        bool Deliver(VirtualProduct& arProduct, VirtualProduct::SystemDataMapType& arMap, CoreModule::RawData& arData,
                     CoreModule::eSystemDataType aType)
        {
            // Copied under the lock and called outside it, so the observer can use functions that
            // take the state's mutex, such as LogEntries or SetRawDataObserver.
            StandIn::RawDataObserver wObserver;
            {
                StandIn::State& wState = StandIn::GetState();
                std::lock_guard<std::mutex> wLock(wState.mMutex);
                wObserver = wState.mObserver;
            }
            if (wObserver)
            {
                // Comes before the lookup, so the observer also sees raw data for which nothing is
                // attached and for which false is returned below.
                wObserver(arProduct, arData, aType);
            }
            auto wIt = arMap.find({static_cast<int>(arData.GetChannel()), arData.GetIdentifier()});
            // A null pointer in the map counts as nothing attached. The end check must stay first,
            // since the second test reads through the iterator.
            if (wIt == arMap.end() || wIt->second == nullptr)
            {
                return false;
            }
            CoreModule::SystemData* wpData = wIt->second;
            // The format of the target decides which value is read, not the setter that was used
            // last. If the product set only a text and the target is numeric, the update carries
            // the number held by the raw data, 0.0 unless set before.
            if (wpData->GetFormat() == ConfigurationModule::VALUE_FORMAT_STRING ||
                wpData->GetFormat() == ConfigurationModule::VALUE_FORMAT_VERSION)
            {
                wpData->UpdateStringValue(arData.GetStatus(), arData.GetStringValue(), arData.GetTimeStamp());
            }
            else
            {
                wpData->UpdateValue(arData.GetStatus(), arData.GetValue(), arData.GetTimeStamp());
            }
            // True means that a target took the update, not that the value is good: an error
            // status is passed on and still gives true.
            return true;
        }
    } // namespace

    // Shares its whole path with UpdateSettingFromRawData; just the map searched and the type told
    // to the observer differ.
    bool VirtualProduct::UpdateSystemDataFromRawData(CoreModule::RawData& aData)
    {
        return Deliver(*this, mSystemDataMap, aData, CoreModule::ServiceType);
    }

    // Looks among the settings, so raw data with the identifier of a system datum does not reach
    // that datum through this call.
    bool VirtualProduct::UpdateSettingFromRawData(CoreModule::RawData& aData)
    {
        return Deliver(*this, mSettingMap, aData, CoreModule::SettingType);
    }

    bool VirtualProduct::UpdateSystemDataValueOfType(int, std::uint16_t, double)
    {
        return false;
    }
    bool VirtualProduct::InitializeCommunication(std::weak_ptr<ExtensionModule::IFieldbusDriver>,
                                                 const ConfigurationModule::DictionnaryType&)
    {
        return false;
    }
    bool VirtualProduct::UpdateCommunication(const ConfigurationModule::DictionnaryType&)
    {
        return false;
    }
    bool VirtualProduct::AddFieldbusRequest(std::uint16_t, std::uint16_t, ConfigurationModule::sServiceConfigType)
    {
        return false;
    }
    bool VirtualProduct::AddFieldbusRequest(std::uint16_t, std::uint16_t, ConfigurationModule::sSettingConfigType)
    {
        return false;
    }
    bool VirtualProduct::RemoveFieldbusRequest(std::uint16_t, std::uint16_t)
    {
        return false;
    }
} // namespace ProductModule

namespace ExtensionModule
{
    // Every registry is the stand-in's own: only it can be created.
    bool ExtensionManager::AddVirtualProduct(std::shared_ptr<ProductModule::VirtualProduct> apProduct, int aIdentifier)
    {
        StandIn::ExtensionManager& wrSelf = static_cast<StandIn::ExtensionManager&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        // Counts attempts, refused ones included, so GetProductCalls can exceed the number of
        // products kept.
        ++wrSelf.mProductCalls;
        // With mAccept true and mKeepCopies false the answer is still true, but the registry keeps
        // no reference. The product then lives only as long as its other owners hold it, which
        // lets a test check who keeps it alive.
        if (wrSelf.mAccept && wrSelf.mKeepCopies)
        {
            wrSelf.mProducts.emplace_back(aIdentifier, std::move(apProduct));
        }
        return wrSelf.mAccept;
    }

    // A null driver is counted and answered with mAccept, but it is neither connected nor stored.
    bool ExtensionManager::AddFieldbusDriver(std::shared_ptr<IFieldbusDriver> apDriver, int aIdentifier)
    {
        StandIn::ExtensionManager& wrSelf = static_cast<StandIn::ExtensionManager&>(*this);
        std::lock_guard<std::mutex> wLock(wrSelf.mMutex);
        ++wrSelf.mDriverCalls;
        // The driver's ConnectAsyncRequestCallBack runs while mMutex is held, so a driver must not
        // call back into this registry from there: the mutex is not recursive.
        if (wrSelf.mAccept && apDriver)
        {
            // As the backend does: a container handed back with a result goes to its own callback.
            apDriver->ConnectAsyncRequestCallBack([](IContainer* apContainer, bool aHasResult) {
                // A container without a result, or a null one, is dropped silently. The lambda
                // captures nothing, so a driver can go on calling it after the registry is
                // destroyed.
                if (aHasResult && apContainer != nullptr)
                {
                    apContainer->ResultCallback();
                }
            });
            // The callback is connected whether or not the driver is kept, so a driver held only
            // by its plug-in still gets its results dispatched.
            if (wrSelf.mKeepCopies)
            {
                // Moving empties apDriver, so this must remain its last use.
                wrSelf.mDrivers.emplace_back(aIdentifier, std::move(apDriver));
            }
        }
        return wrSelf.mAccept;
    }
} // namespace ExtensionModule

namespace StandIn
{
    ProductIdentityCard::ProductIdentityCard() : mGroupDataCalls(0) {}

    // A second call for the same driver name replaces the groups as a whole; they are not merged.
    void ProductIdentityCard::SetGroupData(const std::string& arDriverName, const ConfigurationModule::GroupsConfigMap& arGroups)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mGroups[arDriverName] = arGroups;
    }

    void ProductIdentityCard::SetServiceData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                                             const ConfigurationModule::sServiceConfigType& arService)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        // The key must be built from the same three parts in the same order as in GetServiceData,
        // or the record will not be found. An existing record is overwritten.
        mServices[KeyType(arFieldbusType, aChannelId, aId)] = arService;
    }

    // Fills the map read by GetSettingData and leaves the services alone.
    void ProductIdentityCard::SetSettingData(const std::string& arFieldbusType, int aChannelId, std::uint16_t aId,
                                             const ConfigurationModule::sSettingConfigType& arSetting)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mSettings[KeyType(arFieldbusType, aChannelId, aId)] = arSetting;
    }

    int ProductIdentityCard::GetGroupDataCalls() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mGroupDataCalls;
    }

    namespace
    {
        // A pointer to a protected member, formed in a class built on the owner, reaches that
        // member in every product: how the backend configures a product it did not create.
        struct Fields : ProductModule::VirtualProduct
        {
            // Each constant gives ProductSide write access to one member of any VirtualProduct,
            // without a cast to Fields, a type no product needs to have.
            static constexpr auto scSystemDataMap = &Fields::mSystemDataMap;
            static constexpr auto scSettingMap = &Fields::mSettingMap;
            static constexpr auto scIdentityCard = &Fields::mpIdentityCard;
            static constexpr auto scConfiguredProductType = &Fields::mConfiguredProductType;
            static constexpr auto scConnectedFieldbusType = &Fields::mConnectedFieldbusType;
            static constexpr auto scConnectedFieldbus = &Fields::mpConnectedFieldbus;
        };
    } // namespace

    // Keeps a reference only, so the product must outlive this object.
    ProductSide::ProductSide(ProductModule::VirtualProduct& arProduct) : mrProduct(arProduct) {}

    // Writes straight into the product, with no lock, as do the other setters of this class. Set a
    // product up before other threads use it.
    void ProductSide::SetProductIdentityCard(std::shared_ptr<ProductModule::ProductIdentityCard> apCard)
    {
        mrProduct.*Fields::scIdentityCard = std::move(apCard);
    }

    void ProductSide::SetConfiguredProductType(const std::string& arType)
    {
        mrProduct.*Fields::scConfiguredProductType = arType;
    }

    // Sets the name and the driver together so that the two getters agree. The product does not
    // keep the driver alive: once its last owner lets go, GetConnectedFieldbus yields an expired
    // pointer.
    void ProductSide::ConnectFieldbus(const std::string& arFieldbusType, std::weak_ptr<ExtensionModule::IFieldbusDriver> apDriver)
    {
        mrProduct.*Fields::scConnectedFieldbusType = arFieldbusType;
        mrProduct.*Fields::scConnectedFieldbus = std::move(apDriver);
    }

    // The identifier in the key comes from the datum itself, so apData must not be null. A datum
    // with identifier 7 attached to channel 2 is stored under {2, 7} and gets the raw data marked
    // by SetSystemId(2, 7). Attaching another one with the same key replaces the first. The map
    // holds a plain pointer, so the datum has to stay alive while it is attached.
    void ProductSide::AttachSystemData(int aChannelId, CoreModule::SystemData* apData)
    {
        (mrProduct.*Fields::scSystemDataMap)[{aChannelId, apData->GetIdentifier()}] = apData;
    }

    // Same rules as for system data, in the separate map of settings, so {2, 7} can be in use in
    // both.
    void ProductSide::AttachSetting(int aChannelId, CoreModule::SystemData* apData)
    {
        (mrProduct.*Fields::scSettingMap)[{aChannelId, apData->GetIdentifier()}] = apData;
    }

    ExtensionManager::ExtensionManager() : mAccept(true), mKeepCopies(true), mProductCalls(0), mDriverCalls(0) {}
    // Calls Clear rather than leaving it to the members, which would be destroyed in reverse order
    // of declaration, whatever that is.
    ExtensionManager::~ExtensionManager()
    {
        Clear();
    }

    // Affects later calls only; products and drivers already kept stay in the registry.
    void ExtensionManager::SetAccept(bool aAccept)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mAccept = aAccept;
    }

    void ExtensionManager::SetKeepCopies(bool aKeep)
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        mKeepCopies = aKeep;
    }

    // The copies share ownership, so a product returned here stays alive after Clear until the
    // caller drops the result.
    std::vector<std::pair<int, std::shared_ptr<ProductModule::VirtualProduct>>> ExtensionManager::GetProducts() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mProducts;
    }

    // Pairs come in the order of registration, and an identifier used twice appears twice.
    std::vector<std::pair<int, std::shared_ptr<ExtensionModule::IFieldbusDriver>>> ExtensionManager::GetDrivers() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mDrivers;
    }

    int ExtensionManager::GetProductCalls() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mProductCalls;
    }

    // Clear does not reset this count, nor that of the products.
    int ExtensionManager::GetDriverCalls() const
    {
        std::lock_guard<std::mutex> wLock(mMutex);
        return mDriverCalls;
    }

    void ExtensionManager::Clear()
    {
        // The contents are swapped out under the lock and released after it. A destructor of a
        // product or driver that calls back into this registry would otherwise lock mMutex a
        // second time on the same thread. A second Clear finds empty lists and does nothing.
        decltype(mProducts) wProducts;
        decltype(mDrivers) wDrivers;
        {
            std::lock_guard<std::mutex> wLock(mMutex);
            wProducts.swap(mProducts);
            wDrivers.swap(mDrivers);
        }
        // Products go before drivers, as products reach drivers through weak pointers only.
        wProducts.clear();
        // Drops only the registry's references; a driver that is still shared elsewhere lives on.
        wDrivers.clear();
    }
} // namespace StandIn
