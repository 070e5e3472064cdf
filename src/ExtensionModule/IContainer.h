// A request handed to a fieldbus driver.
#pragma once

#include <functional>

namespace ExtensionModule
{
    class IContainer
    {
    public:
        using ResultProcessingCallback = std::function<void(IContainer*)>;

        virtual ~IContainer() {}
        // Runs the owner's result processing for this container.
        virtual void ResultCallback() = 0;
        virtual void FlushMe() = 0;
    };
} // namespace ExtensionModule
