// Entry points of local-io-driver-plugin.
#include "ExtensionModule/Common/ExtensionEntryPoints.h"
#include "ExtensionModule/Fieldbus/LocalIO/LocalIoDriver.h"

OVEL_DRIVER_EXTENSION(LocalIoDriver, "LOCALIO", "1.1")
