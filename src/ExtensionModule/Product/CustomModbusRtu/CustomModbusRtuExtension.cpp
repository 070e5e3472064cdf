// Entry points of custom-modbus-rtu-plugin.
#include "ExtensionModule/Product/CustomModbusRtu/CustomModbusRtu.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(CustomModbusRtu, CustomModbusRtu::mscProductType, "0.1")
