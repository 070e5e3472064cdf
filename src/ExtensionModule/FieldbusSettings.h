// Settings of a fieldbus driver: an identifier and the driver's name.
#pragma once

#include <string>

#include "UtilitiesModule/BackendApi.h"

namespace ExtensionModule
{
    // Drivers hold settings by value, so mId and mName are the layout every plug-in compiles in.
    // They are protected so that the backend's own classes can read what plug-ins have no getter for.
    class OVEL_BACKEND_API FieldbusSettings
    {
    public:
        FieldbusSettings(int aId, const std::string& arName);
        std::string GetName() const;

    protected:
        int mId;
        std::string mName;
    };
} // namespace ExtensionModule
