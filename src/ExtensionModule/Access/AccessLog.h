// Where the access layer's messages come from: every unit of it logs as the access layer class,
// "PN15ExtensionModule13VormModbusRtuE::" and the operation, under the extension module number.
#pragma once

#include <string>
#include <typeinfo>

#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    class VormModbusRtu;

    namespace AccessLog
    {
        const LoggingModule::eLogModuleType gcModule = LoggingModule::LOG_MODULE_EXTENSION;

        inline std::string Origin(const char* apOperation)
        {
            return std::string(typeid(VormModbusRtu*).name()) + "::" + apOperation;
        }
    } // namespace AccessLog
} // namespace ExtensionModule
