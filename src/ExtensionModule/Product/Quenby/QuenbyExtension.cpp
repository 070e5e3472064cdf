// Entry points of quenby-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Quenby/Quenby.h"

OVEL_PRODUCT_EXTENSION(Quenby, Quenby::mscProductType, "1.0")
