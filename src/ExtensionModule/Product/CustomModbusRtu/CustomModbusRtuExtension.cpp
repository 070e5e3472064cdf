// Entry points of custom-modbus-rtu-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/CustomModbusRtu/CustomModbusRtu.h"

OVEL_PRODUCT_EXTENSION(CustomModbusRtu, CustomModbusRtu::mscProductType, "0.1")
