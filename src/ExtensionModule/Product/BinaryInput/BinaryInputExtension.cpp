// Entry points of binary-input-plugin.
#include "ExtensionModule/Product/BinaryInput/BinaryInput.h"
#include "ExtensionModule/Product/ProductEntryPoints.h"

OVEL_PRODUCT_EXTENSION(BinaryInput, "BINARYINPUT", "0.1")
