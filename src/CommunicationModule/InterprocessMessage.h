// A backend message class; no plug-in reads its content.
#pragma once

#include "UtilitiesModule/BackendApi.h"

namespace CommunicationModule
{
    class OVEL_BACKEND_API InterprocessMessage
    {
    };
} // namespace CommunicationModule
