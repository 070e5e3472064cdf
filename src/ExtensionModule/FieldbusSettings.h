// Settings of a fieldbus driver: an identifier and the driver's name.
#pragma once

#include <string>

#include "UtilitiesModule/BackendApi.h"

namespace ExtensionModule
{
    class OVEL_BACKEND_API FieldbusSettings
    {
    public:
        FieldbusSettings(int aId, const std::string& arName);
        std::string GetName() const;
        int GetId() const;

    private:
        int mId;
        std::string mName;
    };
}
