// Texts the access layer's units share: numbers in messages, and the slave address of the settings.
#pragma once

#include <string>

#include "ConfigurationModule/ConfigurationTypes.h"
#include "ExtensionModule/Access/NumberText.h"

namespace ExtensionModule
{
    namespace AccessText
    {
        const char* const gcAddressKey = "address";

        template <typename T> std::string ToText(const T& arValue)
        {
            return NumberText::Decimal(arValue);
        }

        // The "address" text as stored; empty when none is.
        inline std::string AddressOf(const ConfigurationModule::DictionnaryType& arSettings)
        {
            auto wIt = arSettings.find(gcAddressKey);
            return wIt == arSettings.end() ? std::string() : wIt->second;
        }
    } // namespace AccessText
} // namespace ExtensionModule
