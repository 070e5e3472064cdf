// What the four local-I/O products share: binding to an input, the one subscription at the driver, the checks of a reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/RawData.h"
#include "ExtensionModule/Common/CallbackGate.h"
#include "ExtensionModule/Common/LocalIoContainer.h"
#include "ExtensionModule/IContainer.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ExtensionModule/ILocalIoDriver.h"
#include "ProductModule/VirtualProduct.h"

namespace ExtensionModule
{
    class LocalIoProductBase : public ProductModule::VirtualProduct
    {
    public:
        enum eRequestAddedLog
        {
            REQUEST_ADDED_NOT_LOGGED,
            REQUEST_ADDED_INFORMATION,
            REQUEST_ADDED_DEBUG
        };

        // The constant texts of the shared operations' messages, one per case. A text is null for a case the class
        // does not have: the unconfigured service when the class takes one, the added request when it logs none.
        struct sProductTexts
        {
            // The binding's refusals: InitializeCommunication logs them after "Failed to initialize communication: ",
            // UpdateCommunication (which checks no driver) the last two as they stand.
            const char* mpInvalidDriver = nullptr;
            const char* mpMissingType = nullptr;
            const char* mpIncompatibleType = nullptr;
            const char* mpRequestAlreadyExists = nullptr;
            const char* mpNotLocalIo = nullptr;
            const char* mpTypeNotSet = nullptr;
            const char* mpServiceNotConfigured = nullptr;
            const char* mpNoDriver = nullptr;
            const char* mpRequestFailed = nullptr;
            const char* mpRequestAdded = nullptr;
            const char* mpNoRequest = nullptr;
            const char* mpUnknownService = nullptr;
            const char* mpContainerLeftToDriver = nullptr;
            const char* mpSettingNotAvailable = nullptr;
            const char* mpUnknownContainerType = nullptr;
            const char* mpUnknownContainer = nullptr;
            const char* mpInvalidRawData = nullptr;
        };

        // Everything that tells one local-I/O product from another in the shared operations.
        struct sProductProfile
        {
            std::string mClassOrigin; // the class's pointer type name, the first part of every log origin
            eLocalIoType mAcceptedTypes[2] = {eLocalIoType::LOCALIO_NONE, eLocalIoType::LOCALIO_NONE};
            bool mRefusesUnconfiguredService = false;
            eRequestAddedLog mRequestAddedLog = REQUEST_ADDED_NOT_LOGGED;
            sProductTexts mTexts;
        };

        // The texts of the cases that name no product, as the analog input, the binary input and the temperature
        // sensor word them (ending in '!'); each of them adds the texts that name it and those of cases it alone has.
        static sProductTexts ExclaimedTexts();

        ~LocalIoProductBase() override;
        LocalIoProductBase& operator=(const LocalIoProductBase&) = delete;

    protected:
        // arProfile must outlive the product (the classes pass a constant of their own source).
        explicit LocalIoProductBase(const sProductProfile& arProfile);
        // A copy starts without a subscription: a container belongs to exactly one product.
        LocalIoProductBase(const LocalIoProductBase& arOther);

        // Stamps unit, offset and resolution into the new container's raw datum (channel and identifier are
        // already set) and does whatever else the class needs before the container goes to the driver.
        virtual void PrepareService(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                    const ConfigurationModule::sServiceConfigType& arSettings,
                                    CoreModule::RawData& arRawData) = 0;

        // The checks every reading passes: the product's own local-I/O container, or null after logging why not.
        LocalIoContainer* AcceptReading(ExtensionModule::IContainer* apContainer);
        // Hands the datum to the backend; when it refuses, logs that the update of arWhat failed, with the value.
        // The last thing a reading does: the backend may let the product go while it takes the value.
        void HandOver(CoreModule::RawData& arRawData, const std::string& arWhat);
        void LogReadingError(const char* apText);
        void LogReadingDebug(const char* apText);

        const sProductProfile& Profile() const { return *mpProfile; }

        // Raw bytes of a 32-bit input, least significant byte first, as a two's complement number.
        static std::int32_t DecodeSigned32(const CoreModule::RawData::UndecodedRawDataType& arBytes);

    private:
        template <class> friend class FinalProduct;

        // First thing in the destructor of the product's final type, while the object is still whole:
        // readings from then on are dropped, and one running on another thread is waited for.
        void CloseDeliveries();

        bool InitializeCommunication(std::weak_ptr<ExtensionModule::IFieldbusDriver> apDriver,
                                     const ConfigurationModule::DictionnaryType& arCommSettings) override;
        bool UpdateCommunication(const ConfigurationModule::DictionnaryType& arCommSettings) override;
        bool AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                ConfigurationModule::sServiceConfigType aSettings) override;
        bool AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aSettingId,
                                ConfigurationModule::sSettingConfigType aSettings) override;
        bool RemoveFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId) override;

        // Return value: true with the kind in arType when arText starts with a number this class accepts.
        bool ReadAcceptedType(const std::string& arText, eLocalIoType& arType) const;
        IContainer::ResultProcessingCallback MakeResultCallback();
        // Deletes a container the driver has let go of; when this thread is inside a reading of the product,
        // the container may be the one running it and is deleted once that reading has returned.
        void DeleteContainer(LocalIoContainer* apContainer);
        std::string Origin(const char* apOperation) const;
        void LogError(const char* apOperation, const std::string& arText) const;

        const sProductProfile* mpProfile;
        eLocalIoType mType;
        // The product's one container, made by AddFieldbusRequest and null while the product holds no request: held
        // here rather than in each class, so that subscription, removal and the checks of a reading exist once.
        LocalIoContainer* mpContainer;
        // Shared with every result callable: the way a reading reaches the product.
        std::shared_ptr<CallbackGate> mpReadingGate;
    };
} // namespace ExtensionModule
