// The four local-I/O product plug-ins as the tests see them: loaded like the backend loads them, one table row each,
// and a fixture that connects a product to a fake "LOCALIO" driver.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "CoreModule/SystemData.h"
#include "ExtensionModule/ExtensionManager.h"
#include "FakeLocalIoDriver.h"
#include "LogMatchers.h"
#include "PluginLoader.h"
#include "ProductModule/VirtualProduct.h"
#include "StandInBackend.h"
#include "StandInObjects.h"

namespace LocalIoProductTest
{
    using ProductModule::VirtualProduct;

    // What tells the four classes apart, with their exact texts.
    struct sProductClass
    {
        // Key of the row: Plugin loads the plug-in by this name and ClassOf finds the row by it.
        const char* mPlugin;
        // Also used in test names, so it may hold only letters, digits and underscores.
        const char* mProductType;
        // A mangled type name as the Itanium C++ ABI writes it: P for pointer, then each name
        // preceded by its length, so 15ExtensionModule and 12PulseCounter.
        const char* mOrigin; // the class part of every log origin
        // The order matters: Subscribe binds the first kind, and the tests use the second as the
        // target of a move.
        eLocalIoType mAccepted[2];
        eLocalIoType mForeign; // a kind another class accepts
        bool mRefusesUnconfigured;
        // The texts of InitializeCommunication carry a lead-in that the two update texts below do
        // not have.
        const char* mInitInvalidDriver;
        const char* mInitMissing;
        const char* mInitIncompatible;
        const char* mUpdateMissing;
        const char* mUpdateIncompatible;
        const char* mAlreadyExists;
        const char* mNotLocalIo;
        const char* mTypeNotSet;
        const char* mNoDriver;
        const char* mRequestFailed;
        const char* mNoRequest;
        const char* mUnknownService;
        const char* mSettingNotAvailable;
        // Kept as a whole line because the classes differ in more than the text: the analog input
        // and the temperature sensor log it at level I, the binary input at level D, and the pulse
        // counter logs nothing.
        const char* mRequestAddedLine; // whole log line of a successful add, or null
        const char* mUnknownContainerType;
        const char* mUnknownContainer;
        const char* mInvalidRawData;
    };

    // The table is built on first use, so it is ready when the test suites are instantiated during
    // static initialization, whatever the order of the source files. References to its rows stay
    // valid until the program ends.
    inline const std::vector<sProductClass>& ProductClasses()
    {
        // Rows are filled by position and most fields are plain texts, so a new field has to go to
        // the same place in every row; a swapped pair would still compile. The pulse counter's
        // messages end with a full stop where the other classes use an exclamation mark.
        static const std::vector<sProductClass> scClasses = {
            {"pulse-counter-plugin",
             "PULSECOUNTER",
             "PN15ExtensionModule12PulseCounterE",
             {eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE1, eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2},
             eLocalIoType::LOCALIO_ANALOG_INPUT1,
             true,
             "Failed to initialize communication: Invalid driver provided.",
             "Failed to initialize communication: Local I/O type setting is missing in pulse counter virtual product "
             "configuration.",
             "Failed to initialize communication: Local I/O type setting is incompatible with pulse counter.",
             "Local I/O type setting is missing in pulse counter virtual product configuration.",
             "Local I/O type setting is incompatible with pulse counter.",
             "Request already exists.",
             "Connected fieldbus driver is not LOCALIO.",
             "Local I/O type is not set.",
             "No connected fieldbus driver.",
             "Request failed.",
             "No request exists.",
             "Unknown service.",
             "Add request about setting is not available on PulseCounter",
             nullptr,
             "Unknown container type.",
             "Unknown container.",
             "Invalid raw data format."},
            {"analog-input-plugin",
             "ANALOGINPUT",
             "PN15ExtensionModule11AnalogInputE",
             {eLocalIoType::LOCALIO_ANALOG_INPUT1, eLocalIoType::LOCALIO_ANALOG_INPUT2},
             eLocalIoType::LOCALIO_DIGITAL_INPUT_PULSE2,
             true,
             "Failed to initialize communication: Invalid driver provided!",
             "Failed to initialize communication: Local I/O type setting is missing in analog input virtual product "
             "configuration!",
             "Failed to initialize communication: Local I/O type setting is incompatible with analog input!",
             "Local I/O type setting is missing in analog input virtual product configuration!",
             "Local I/O type setting is incompatible with analog input!",
             "Request already exists!",
             "Connected fieldbus driver is not LOCALIO!",
             "Local I/O type is not set!",
             "No connected fieldbus driver!",
             "Request failed!",
             "No request exists!",
             "Unknown service!",
             "Add request about setting is not available on AnalogInput",
             "I|7|PN15ExtensionModule11AnalogInputE::AddFieldbusRequest|Request added!",
             "Unknown container type!",
             "Unknown container!",
             "Invalid raw data format!"},
            {"temperature-sensor-plugin",
             "TEMPERATURESENSOR",
             "PN15ExtensionModule17TemperatureSensorE",
             {eLocalIoType::LOCALIO_TEMPERATURE_INTERNAL, eLocalIoType::LOCALIO_TEMPERATURE_PT100},
             eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1,
             false,
             "Failed to initialize communication: Invalid driver provided!",
             "Failed to initialize communication: Local I/O type setting is missing in temperature sensor virtual product "
             "configuration!",
             "Failed to initialize communication: Local I/O type setting is incompatible with temperature sensor!",
             "Local I/O type setting is missing in temperature sensor virtual product configuration!",
             "Local I/O type setting is incompatible with temperature sensor!",
             "Request already exists!",
             "Connected fieldbus driver is not LOCALIO!",
             "Local I/O type is not set!",
             "No connected fieldbus driver!",
             "Request failed!",
             "No request exists!",
             "Unknown service!",
             "Add request about setting is not available on TemperatureSensor",
             "I|7|PN15ExtensionModule17TemperatureSensorE::AddFieldbusRequest|Request added!",
             "Unknown container type!",
             "Unknown container!",
             "Invalid raw data format!"},
            {"binary-input-plugin",
             "BINARYINPUT",
             "PN15ExtensionModule11BinaryInputE",
             {eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS1, eLocalIoType::LOCALIO_DIGITAL_INPUT_STATUS2},
             eLocalIoType::LOCALIO_TEMPERATURE_PT100,
             false,
             "Failed to initialize communication: Invalid driver provided!",
             "Failed to initialize communication: Local I/O type setting is missing in binary input virtual product "
             "configuration!",
             "Failed to initialize communication: Local I/O type setting is incompatible with binary input!",
             "Local I/O type setting is missing in binary input virtual product configuration!",
             "Local I/O type setting is incompatible with binary input!",
             "Request already exists!",
             "Connected fieldbus driver is not LOCALIO!",
             "Local I/O type is not set!",
             "No connected fieldbus driver!",
             "Request failed!",
             "No request exists!",
             "Unknown service!",
             "Add request about setting is not available on BinaryInput",
             "D|7|PN15ExtensionModule11BinaryInputE::AddFieldbusRequest|Request added!",
             "Unknown container type!",
             "Unknown container!",
             "Invalid raw data format!"},
        };
        return scClasses;
    }

    // Returns a reference into the table, never a copy, so callers may keep it. The name must
    // match exactly.
    inline const sProductClass& ClassOf(const std::string& arPlugin)
    {
        for (const sProductClass& wClass : ProductClasses())
        {
            if (arPlugin == wClass.mPlugin)
            {
                return wClass;
            }
        }
        // There is no row to refer to, so an unknown name ends in an exception instead of an
        // arbitrary class.
        throw std::invalid_argument(arPlugin);
    }

    // The plug-in stays loaded for the whole test program, as in the backend.
    inline TestSupport::PluginLoader& Plugin(const std::string& arName)
    {
        static std::map<std::string, std::unique_ptr<TestSupport::PluginLoader>> sLoaders;
        // The lookup inserts an empty entry for a new name. Because this is a reference to that
        // entry, the reset below stores the loader in the map.
        std::unique_ptr<TestSupport::PluginLoader>& wrLoader = sLoaders[arName];
        // Only the first call for a name loads anything. A loader that failed is kept as well, so
        // later callers see the same failure and have to check IsLoaded themselves.
        if (!wrLoader)
        {
            wrLoader.reset(new TestSupport::PluginLoader(arName));
        }
        return *wrLoader;
    }

    // One new product of the plug-in, made by its RegisterExtension; the caller holds the only reference.
    inline std::shared_ptr<VirtualProduct> NewProduct(const std::string& arPlugin)
    {
        TestSupport::PluginLoader& wrLoader = Plugin(arPlugin);
        // The loaded check comes first, so the entry point is looked up only in a plug-in that did
        // load.
        if (!wrLoader.IsLoaded() || wrLoader.Register() == nullptr)
        {
            // Records the failure without leaving the caller, which gets null and has to stop by
            // itself.
            ADD_FAILURE() << "cannot load " << wrLoader.Path() << ": " << wrLoader.Error();
            return nullptr;
        }
        // A manager for this call only. It drops its reference on return, which leaves the
        // caller's as the only one, so resetting that pointer really destroys the product.
        StandIn::ExtensionManager wManager;
        // Exactly one product is required, because the code below takes the first without looking
        // further.
        if (!wrLoader.Register()(wManager, 1) || wManager.GetProducts().size() != 1)
        {
            ADD_FAILURE() << arPlugin << " registered no product";
            return nullptr;
        }
        return wManager.GetProducts().front().second;
    }

    // The local-I/O driver plug-in registered with arDrivers, as the backend registers it (which also connects the
    // driver's asynchronous callable); null, with a failure, when it cannot be.
    inline std::shared_ptr<ExtensionModule::IFieldbusDriver> RegisterLocalIoDriver(StandIn::ExtensionManager& arDrivers)
    {
        // Uses the same loader cache as the products, so the driver's code is still mapped when
        // its last reference is dropped at the end of a test.
        TestSupport::PluginLoader& wrLoader = Plugin("local-io-driver-plugin");
        if (!wrLoader.IsLoaded() || wrLoader.Register() == nullptr)
        {
            ADD_FAILURE() << "cannot load " << wrLoader.Path() << ": " << wrLoader.Error();
            return nullptr;
        }
        // The count covers everything in arDrivers, so the manager must hold no driver before the
        // call.
        if (!wrLoader.Register()(arDrivers, 1) || arDrivers.GetDrivers().size() != 1)
        {
            ADD_FAILURE() << "local-io-driver-plugin registered no driver";
            return nullptr;
        }
        // The manager keeps its own reference. To destroy the driver, the caller has to release
        // the returned pointer and clear the manager too.
        return arDrivers.GetDrivers().front().second;
    }

    // Settings with the address as their only entry. The text is passed on unchecked, so tests can
    // use it for malformed addresses such as "" or "0".
    inline ConfigurationModule::DictionnaryType Address(const std::string& arValue)
    {
        return {{"address", arValue}};
    }

    // Writes the kind as its decimal number, the form in which the products read it.
    inline ConfigurationModule::DictionnaryType Address(eLocalIoType aType)
    {
        return Address(std::to_string(static_cast<int>(aType)));
    }

    // Service settings for a subscription. With the default resolution of 1 and offset of 0 a
    // reading keeps its value, which the end-to-end cases rely on: 23.45 arrives as 23.45.
    inline ConfigurationModule::sServiceConfigType Service(bool aConfigured = true, double aResolution = 1.0,
                                                           double aOffset = 0.0, std::uint16_t aUnitId = 1)
    {
        ConfigurationModule::sServiceConfigType wService;
        wService.mConfigured = aConfigured;
        wService.mResolution = aResolution;
        wService.mOffset = aOffset;
        wService.mUnitId = aUnitId;
        return wService;
    }

    // Builds the log line a product is expected to write, for example
    // "E|7|PN15ExtensionModule11AnalogInputE::AddFieldbusRequest|Local I/O type is not set!". The
    // 7 is part of the fixed format here and does not follow scServiceId.
    inline std::string Line(const char* apLevel, const sProductClass& arClass, const char* apOperation, const std::string& arText)
    {
        return std::string(apLevel) + "|7|" + arClass.mOrigin + "::" + apOperation + "|" + arText;
    }

    // A product of one class bound to its first accepted kind and connected to a fake driver.
    class LocalIoProductFixture
    {
    protected:
        // Stores a reference and no copy, so the row passed in must outlive the fixture.
        explicit LocalIoProductFixture(const sProductClass& arClass) : mrClass(arClass) {}

        // Leaves the product connected but without a kind, since tests of the unbound state need
        // that; Bind or Subscribe adds the rest. It has to run from SetUp: gtest then skips the
        // test body if the product could not be made.
        void SetUpProduct()
        {
            StandIn::Reset();
            mpDriver = std::make_shared<FakeLocalIoDriver>();
            mpProduct = NewProduct(mrClass.mPlugin);
            ASSERT_NE(mpProduct, nullptr);
            // The connection is separate from the driver passed to InitializeCommunication.
            // Subscriptions and renewals go to the one set here, which is why tests can swap it
            // after binding.
            StandIn::ProductSide(*mpProduct).ConnectFieldbus("LOCALIO", mpDriver);
            // The product receives a plain pointer to the member, which therefore has to outlive
            // it.
            StandIn::ProductSide(*mpProduct).AttachSystemData(0, &mSystemData);
        }

        // A failed assertion only leaves this helper; the calling test is marked as failed but
        // carries on.
        void Bind(eLocalIoType aType) { ASSERT_TRUE(mpProduct->InitializeCommunication(mpDriver, Address(aType))); }

        // Bound to the first kind and subscribed for service 7 on channel 0; the log is cleared afterwards.
        void Subscribe(const ConfigurationModule::sServiceConfigType& arService = Service())
        {
            // Binding comes first because a product without a kind refuses the request.
            Bind(mrClass.mAccepted[0]);
            ASSERT_TRUE(mpProduct->AddFieldbusRequest(0, scServiceId, arService));
            // Makes sure that the fake really filed the container, so tests may use the result of
            // Held without checking it.
            ASSERT_NE(mpDriver->FiledUnder(mrClass.mAccepted[0]), nullptr);
            // Drops the line that some classes log for a successful add, so tests can compare the
            // log with just the lines they cause.
            StandIn::ClearLog();
        }

        // Looks under the first kind only. It gives null once the subscription has ended or a
        // renewal has moved the container to another kind.
        LocalIoContainer* Held() const { return mpDriver->FiledUnder(mrClass.mAccepted[0]); }

        // Also the identifier of mSystemData, so that a request for this service belongs to the
        // attached datum.
        static constexpr std::uint16_t scServiceId = 7;
        const sProductClass& mrClass;
        // Shared with the tests, which read its records; products are offered it as a weak
        // reference.
        std::shared_ptr<FakeLocalIoDriver> mpDriver;
        StandIn::SystemData mSystemData{scServiceId, ConfigurationModule::VALUE_FORMAT_S32};
        // Declared last: destroyed before the system datum and the driver it refers to.
        std::shared_ptr<VirtualProduct> mpProduct;
    };

    // The fixture over the table of the four classes.
    class EveryLocalIoProduct : public ::testing::TestWithParam<sProductClass>, public LocalIoProductFixture
    {
    protected:
        // gtest sets the parameter before it constructs the test object, so GetParam can already
        // be used here.
        EveryLocalIoProduct() : LocalIoProductFixture(GetParam()) {}
        void SetUp() override { SetUpProduct(); }
    };

    // Names each test after its class, for instance PULSECOUNTER, instead of a bare index. gtest
    // needs these names to be unique, so no two rows may share a product type.
    inline std::string ClassName(const ::testing::TestParamInfo<sProductClass>& arInfo)
    {
        std::string wName = arInfo.param.mProductType;
        return wName;
    }
} // namespace LocalIoProductTest
