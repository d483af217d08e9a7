// NLucIpHelpAPI: run-time loading of the IP helper library.
#include "net/ip_help_api.h"

#include <cstddef>
#include <mutex>
#include <string_view>

#include "framework/log.h"
#include "framework/status.h"
#include "net/ip_help_api_testing.h"
#include "net/loaded_library.h"
#include "net/platform.h"
#include "net/socket_api.h"

namespace NLucIpHelpAPI {

GetBestInterfaceExFn GetBestInterfaceEx = nullptr;
GetAdaptersInfoFn GetAdaptersInfo = nullptr;
GetAdaptersAddressesFn GetAdaptersAddresses = nullptr;

namespace {

CLucLoadedLibrary g_library;
// Read by open_module while load() holds the library's lock, so it is written under that same
// lock; null selects the platform's default name.
const char* g_library_name = nullptr;

void* open_module() {
    return luc_load_library(g_library_name != nullptr ? g_library_name : NLucPlatform::kIpHelperLibrary, 0);
}

struct Entry {
    const char* name;  // the entry point, as logged
    void* implementation;
    void** pointer;
};

// Erases the function pointer's type so that entry points with different signatures fit in one
// table.
template <typename F>
void** slot(F& pointer) {
    return reinterpret_cast<void**>(&pointer);
}

}  // namespace

// Publishes the NLucPlatform wrappers, not the resolved symbols, which go into separate slots that
// the wrappers stand on. Entry i is matched with kIpHelperRequirements[i] by position alone, so
// both tables must keep the same order.
std::int32_t set_api(void* module) {
    ILucLogSession* log = luc_socket_log().session();
    CLucTraceScope trace(log, "NLucIpHelpAPI::set_api");
    const Entry entries[] = {
        {"GetBestInterfaceEx", reinterpret_cast<void*>(&NLucPlatform::get_best_interface), slot(GetBestInterfaceEx)},
        {"GetAdaptersInfo", reinterpret_cast<void*>(&NLucPlatform::get_adapters_info), slot(GetAdaptersInfo)},
        {"GetAdaptersAddresses", reinterpret_cast<void*>(&NLucPlatform::get_adapters_addresses),
         slot(GetAdaptersAddresses)},
    };
    for (std::size_t i = 0; i < sizeof(entries) / sizeof(entries[0]); ++i) {
        const Entry& entry = entries[i];
        bool complete = true;
        int error = 0;
        for (const char* platform_name : NLucPlatform::kIpHelperRequirements[i].names) {
            // The name lists are null-padded, so the first null ends the list.
            if (platform_name == nullptr) break;
            void* symbol = g_library.resolve(module, platform_name, &error);
            if (symbol == nullptr) {
                // One missing symbol disables the whole entry point; symbols found before it stay
                // in their slots, and the loop goes on to the next entry.
                complete = false;
                break;
            }
            *NLucPlatform::ip_helper_symbol_slot(platform_name) = symbol;
        }
        *entry.pointer = complete ? entry.implementation : nullptr;
        if (!complete) {
            log->log(LOG_ERROR, "[NLucIpHelpAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d",
                     entry.name, error);
        }
    }
    // Success even with entries missing makes load() keep the module, so later load() calls do not
    // try the lookup again.
    return luc::kOk;
}

std::int32_t load() { return g_library.load(open_module, set_api); }

namespace testing {

void set_resolver(Resolver resolver) { g_library.set_resolver(resolver); }

void set_library_name(const char* name) {
    std::lock_guard<std::mutex> guard(g_library.lock());
    g_library_name = name;
}

void reset() {
    // The callback runs under the library's lock after the module is freed. It clears the symbol
    // slots as well as the public pointers, since both refer to the old module.
    g_library.reset([] {
        GetBestInterfaceEx = nullptr;
        GetAdaptersInfo = nullptr;
        GetAdaptersAddresses = nullptr;
        NLucPlatform::clear_ip_helper_symbols();
    });
}

bool loaded() { return g_library.loaded(); }

}  // namespace testing
}  // namespace NLucIpHelpAPI
