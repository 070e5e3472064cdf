// What every Modbus RTU product does: owns one access layer and turns the backend's product
// operations into calls on it; the product classes add only what is their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "ExtensionModule/Access/VormModbusRtu.h"
#include "ExtensionModule/Common/CallbackGate.h"
#include "ExtensionModule/IFieldbusDriver.h"
#include "ProductModule/VirtualProduct.h"

namespace ExtensionModule
{
    class ModbusProductBase : public ProductModule::VirtualProduct
    {
    public:
        ~ModbusProductBase() override;
        ModbusProductBase& operator=(const ModbusProductBase&) = delete;

    protected:
        // apProductType: the text the access layer starts its messages with.
        explicit ModbusProductBase(const char* apProductType);
        // The backend's part is copied; the access layer is a fresh, unconnected one bound to this object.
        ModbusProductBase(const ModbusProductBase& arOther, const char* apProductType);

        // "<mangled pointer type of the product class>::<operation>".
        std::string LogOrigin(const char* apOperation) const;
        VormModbusRtu& AccessLayer() { return mAccessLayer; }

    private:
        template <class> friend class FinalProduct;

        // First thing in the destructor of the product's final type, while the object is still whole:
        // answers arriving on the driver's threads from then on are dropped, and one being delivered
        // on another thread is waited for, so that none meets a product that is coming apart.
        void CloseDeliveries();
        // The receiver handed to the access layer: a value goes to the backend through the product's
        // virtual operations, while the gate is open.
        VormModbusRtu::tUpdateVirtualProduct Receiver(bool aIsSetting);

        // What the product classes change.
        // Mangled name of a pointer to the product class.
        virtual const char* LogClassName() const = 0;
        // Called first in InitializeCommunication, UpdateCommunication and RemoveFieldbusRequest.
        virtual void EnterOperation(const char* apOperation);
        // Whether the identity card's register groups are handed to the access layer.
        virtual bool UsesRegisterGroups() const;
        // Called after the access layer took the identity card's register groups.
        virtual void AfterGroupData();
        // Between channel and identifier in the message on an unknown service.
        virtual const char* ServiceMessageSeparator() const;

        bool InitializeCommunication(std::weak_ptr<IFieldbusDriver> apDriver,
                                     const ConfigurationModule::DictionnaryType& arCommSettings) override;
        bool UpdateCommunication(const ConfigurationModule::DictionnaryType& arCommSettings) override;
        bool AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId,
                                ConfigurationModule::sServiceConfigType aSettings) override;
        bool AddFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aSettingId,
                                ConfigurationModule::sSettingConfigType aSettings) override;
        bool RemoveFieldbusRequest(std::uint16_t aChannelId, std::uint16_t aServiceId) override;

        void LogRecordNotFound(std::uint16_t aChannelId, std::uint16_t aId, const char* apSeparator);

        // Built before the access layer and destroyed after it; the receivers share it.
        std::shared_ptr<CallbackGate> mpDeliveryGate;
        VormModbusRtu mAccessLayer;
    };
} // namespace ExtensionModule
