// The host's configuration: which plug-ins, the product's card, records and groups, the line, the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "ExtensionModule/ILocalIoDriver.h"
#include "ModbusRtuDriver.h"
#include "RegisterMap.h"

namespace Host
{
    // One service or setting of the product.
    struct sValueEntry
    {
        bool mIsSetting = false;
        std::string mName;
        std::uint16_t mChannel = 0;
        std::uint16_t mId = 0;
        ConfigurationModule::eValueFormatType mFormat = ConfigurationModule::VALUE_FORMAT_U16;
        // Given to the identity card; the product is asked with an unconfigured record and completes it.
        bool mInCard = false;
        ConfigurationModule::sServiceConfigType mService;
        ConfigurationModule::sSettingConfigType mSetting;
        // Local-I/O pulse counters: the start value the backend hands over, when given.
        bool mHasInitialValue = false;
        double mInitialValue = 0.0;
    };

    // One reading fed to the published local-I/O input interface.
    struct sReading
    {
        ExtensionModule::eLocalIoType mInput = ExtensionModule::eLocalIoType::LOCALIO_NONE;
        bool mIsFlag = false;
        bool mFlag = false;
        std::string mText;
    };

    struct sHostConfig
    {
        std::string mPath;         // the configuration file, as given
        std::string mDirectory;    // relative paths inside it are taken from here
        std::string mPlugin;       // a path, or a deliverable name looked up in the plug-in directory
        std::string mDriverPlugin; // local I/O: the driver's deliverable; empty for Modbus
        int mProductIdentifier = 1;
        std::string mProductType; // the backend's configured product type, when given
        ConfigurationModule::DictionnaryType mCommunication;
        bool mHasGroups = false;
        ConfigurationModule::GroupsConfigMap mGroups;
        std::vector<sValueEntry> mValues;

        // Modbus: the line, to a device or to a simulated slave.
        bool mSimulated = false;
        std::string mRegisterMapPath;
        StandIn::sRegisterMap mRegisterMap;
        StandIn::sSerialLineSettings mLine;
        // The run: polling ends after mCycles cycles; 0 for none, then it runs mSeconds.
        std::uint64_t mCycles = 0;
        double mSeconds = 0.0;

        // Local I/O.
        bool mReadingsFromInput = false;
        std::vector<sReading> mReadings;

        bool IsLocalIo() const { return !mDriverPlugin.empty(); }
    };

    // Return value: true when the file holds a valid configuration; otherwise false with a
    // one-line reason naming the key and the value in arError.
    bool LoadConfig(const std::string& arPath, sHostConfig& arConfig, std::string& arError);
    bool ParseConfig(const std::string& arText, const std::string& arPath, sHostConfig& arConfig, std::string& arError);

    // A path named in the configuration: as written when absolute, else taken from arDirectory.
    std::string Resolve(const std::string& arDirectory, const std::string& arPath);

    // Parses one line of readings from standard input: "<input> <value>", e.g. "1 42" or "3 true".
    // Return value: false with a reason when the line is not a reading; blank lines and '#' comments
    // give true with arHasReading false.
    bool ParseReadingLine(const std::string& arLine, sReading& arReading, bool& arHasReading, std::string& arError);

    // Names used in configurations and printed values.
    const char* FormatName(ConfigurationModule::eValueFormatType aFormat);
    std::string UnitName(int aUnit);
    const char* StatusName(int aStatus);
} // namespace Host
