// Entry points of binary-input-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Product/BinaryInput/BinaryInput.h"

OVEL_PRODUCT_EXTENSION(BinaryInput, "BINARYINPUT", "0.1")
