#include "kernel/extension/KvGeExtensionBridge.h"

#include "platform/dynlib/DynLib.h"

namespace {

// Written once the library has loaded; never cleared, as nothing unloads it.
constinit std::atomic<void*> gExtensionModule{nullptr};

}  // namespace

void* kvGeExtensionProcAddress(void* /*module*/, const char* decoratedName) noexcept {
    void* module = gExtensionModule.load(std::memory_order_acquire);
    if (module == nullptr) {
        module = DynLib::load(kvGeExtensionLibraryName);
        if (module != nullptr) gExtensionModule.store(module, std::memory_order_release);
    }
    return DynLib::findEntry(module, decoratedName);
}
