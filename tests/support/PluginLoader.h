// Loads a plug-in the way the backend does: dlopen(RTLD_NOW | RTLD_LOCAL) and the four entry points by name.
#pragma once

#include <dlfcn.h>

#include <string>

#include "ExtensionModule/ExtensionManager.h"

namespace TestSupport
{
    class PluginLoader
    {
    public:
        using TextFunction = std::string (*)();
        using RegisterFunction = bool (*)(ExtensionModule::ExtensionManager&, int);

        // aName: the deliverable's name, e.g. "bristow-plugin"; looked up in the build's plug-in directory.
        explicit PluginLoader(const std::string& arName)
        {
            mPath = std::string(OVEL_PLUGIN_DIR) + "/" + arName + ".so";
            mpHandle = dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (mpHandle == nullptr)
            {
                const char* wpError = dlerror();
                mError = wpError != nullptr ? wpError : "unknown dlopen error";
            }
        }
        // Plug-ins stay loaded: unloading would lose symbols in sanitizer reports.
        ~PluginLoader() = default;
        PluginLoader(const PluginLoader&) = delete;
        PluginLoader& operator=(const PluginLoader&) = delete;

        bool IsLoaded() const { return mpHandle != nullptr; }
        const std::string& Error() const { return mError; }
        const std::string& Path() const { return mPath; }

        void* Symbol(const char* apName) const { return mpHandle == nullptr ? nullptr : dlsym(mpHandle, apName); }
        TextFunction Text(const char* apName) const { return reinterpret_cast<TextFunction>(Symbol(apName)); }
        RegisterFunction Register() const { return reinterpret_cast<RegisterFunction>(Symbol("RegisterExtension")); }

    private:
        std::string mPath;
        std::string mError;
        void* mpHandle = nullptr;
    };
} // namespace TestSupport
