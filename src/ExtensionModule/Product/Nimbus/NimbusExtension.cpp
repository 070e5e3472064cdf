// Entry points of nimbus-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Nimbus/Nimbus.h"

OVEL_PRODUCT_EXTENSION(Nimbus, Nimbus::mscProductType, "1.0")
