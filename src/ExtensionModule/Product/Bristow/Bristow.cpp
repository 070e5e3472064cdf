// The Bristow product's own setting delivery.
#include "ExtensionModule/Product/Bristow/Bristow.h"

#include <cstdint>
#include <sstream>

#include "CoreModule/SystemData.h"
#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    namespace
    {
        // Settings the device reports as 65535 when off and as any other value when on.
        bool IsOnOffSetting(std::uint16_t aId)
        {
            return aId == 5003 || aId == 5007 || aId == 5009 || aId == 5013;
        }
    } // namespace

    bool Bristow::UpdateSettingFromRawData(CoreModule::RawData& aData)
    {
        const auto wIt =
            mSettingMap.find(SystemDataMapType::key_type(static_cast<int>(aData.GetChannel()), aData.GetIdentifier()));
        if (wIt == mSettingMap.end())
        {
            std::ostringstream wMessage;
            wMessage << "Unable to find system data corresponding to (" << aData.GetChannel() << ", " << aData.GetIdentifier()
                     << ")";
            LoggingModule::LoggerManager::LogErrorMessage(LoggingModule::LOG_MODULE_PRODUCT,
                                                          LogOrigin("UpdateSettingFromRawData"), wMessage.str());
            return false;
        }
        CoreModule::SystemData* wpSystemData = wIt->second;
        if (wpSystemData == nullptr)
        {
            return false;
        }
        // A text setting keeps its text whatever its identifier.
        if (wpSystemData->GetFormat() == ConfigurationModule::VALUE_FORMAT_STRING ||
            wpSystemData->GetFormat() == ConfigurationModule::VALUE_FORMAT_VERSION)
        {
            wpSystemData->UpdateStringValue(aData.GetStatus(), aData.GetStringValue(), aData.GetTimeStamp());
        }
        else if (IsOnOffSetting(wpSystemData->GetIdentifier()))
        {
            const double wValue = aData.GetValue() == 65535.0 ? 0.0 : 1.0;
            wpSystemData->UpdateValue(aData.GetStatus(), wValue, aData.GetTimeStamp());
        }
        else
        {
            wpSystemData->UpdateValue(aData.GetStatus(), aData.GetValue(), aData.GetTimeStamp());
        }
        return true;
    }
} // namespace ExtensionModule
