// Entry points of jorvel-plugin.
#include "ExtensionModule/Product/Jorvel/Jorvel.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(Jorvel, Jorvel::mscProductType, "1.1")
