// The custom Modbus RTU product's own operations.
#include "ExtensionModule/Product/CustomModbusRtu/CustomModbusRtu.h"

#include "LoggingModule/LoggerManager.h"

namespace ExtensionModule
{
    std::string CustomModbusRtu::GetProductType()
    {
        const std::string wType = ProductModule::VirtualProduct::GetProductType();
        return wType.empty() ? std::string(mscProductType) : wType;
    }

    void CustomModbusRtu::EnterOperation(const char* apOperation)
    {
        LoggingModule::LoggerManager::LogInformationObjectMethod(LoggingModule::LOG_MODULE_EXTENSION, LogOrigin(apOperation));
    }
} // namespace ExtensionModule
