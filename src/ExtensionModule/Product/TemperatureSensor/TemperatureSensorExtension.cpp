// Entry points of temperature-sensor-plugin.
#include "ExtensionModule/Product/ProductEntryPoints.h"
#include "ExtensionModule/Product/TemperatureSensor/TemperatureSensor.h"

// The extension name is the same text that TemperatureSensor::GetProductType returns.
OVEL_PRODUCT_EXTENSION(TemperatureSensor, "TEMPERATURESENSOR", "0.1")
