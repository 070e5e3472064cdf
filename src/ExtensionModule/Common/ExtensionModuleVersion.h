// The version of the extension interface every deliverable implements: what GetExtensionModuleVersion
// returns, and what the local-I/O driver reports as its own version.
#pragma once

namespace ExtensionModule
{
    inline constexpr char gscExtensionModuleVersion[] = "2.0.18";
} // namespace ExtensionModule
