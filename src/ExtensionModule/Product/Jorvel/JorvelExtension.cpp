// Entry points of jorvel-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/Jorvel/Jorvel.h"

OVEL_PRODUCT_EXTENSION(Jorvel, Jorvel::mscProductType, "1.1")
