// The backend's local-I/O registration functions.
#pragma once

#include "ExtensionModule/ILocalIoDriver.h"
#include "UtilitiesModule/BackendApi.h"

namespace ExtensionModule
{
    class OVEL_BACKEND_API ExtensionMI
    {
    public:
        // Publishes the local-I/O input interface; null withdraws it.
        static void SetTheLocalIoDriver(ILocalIoDriver* apDriver);
        // true registers the input with the controller, false unregisters it.
        static void RegisterProductOnLocalIo(eLocalIoType aType, bool aRegister);
    };
} // namespace ExtensionModule
