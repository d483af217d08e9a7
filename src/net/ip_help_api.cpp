// NLucIpHelpAPI: run-time loading of the IP helper library.
#include "net/ip_help_api.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>

#include "framework/log.h"
#include "framework/status.h"
#include "net/ip_help_api_testing.h"
#include "net/platform.h"
#include "net/socket_api.h"

namespace NLucIpHelpAPI {

GetBestInterfaceExFn GetBestInterfaceEx = nullptr;
GetAdaptersInfoFn GetAdaptersInfo = nullptr;
GetAdaptersAddressesFn GetAdaptersAddresses = nullptr;

namespace {

std::atomic<void*> g_module{nullptr};
std::mutex g_lock;
std::atomic<testing::Resolver> g_resolver{nullptr};
const char* g_library = nullptr;

void* resolve(void* module, const char* name, int* error) {
    testing::Resolver resolver = g_resolver.load();
    return resolver != nullptr ? resolver(module, name, error) : NLucPlatform::find_symbol(module, name, error);
}

struct ModuleKeeper {
    ~ModuleKeeper() {
        void* module = g_module.exchange(nullptr);
        if (module != nullptr) luc_free_library(module, 0);
    }
} g_keeper;

struct Entry {
    const char* name;  // the entry point, as logged
    void* implementation;
    void** pointer;
};

template <typename F>
void** slot(F& pointer) {
    return reinterpret_cast<void**>(&pointer);
}

}  // namespace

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
            if (platform_name == nullptr) break;
            void* symbol = resolve(module, platform_name, &error);
            if (symbol == nullptr) {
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
    return luc::kOk;
}

std::int32_t load() {
    if (g_module.load(std::memory_order_acquire) != nullptr) return luc::kOk;
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_module.load(std::memory_order_relaxed) != nullptr) return luc::kOk;
    void* module = luc_load_library(g_library != nullptr ? g_library : NLucPlatform::kIpHelperLibrary, 0);
    if (module == nullptr) return luc::kLoadFailed;
    std::int32_t status = set_api(module);
    if (status != luc::kOk) {
        luc_free_library(module, 0);
        return status;
    }
    g_module.store(module, std::memory_order_release);
    return luc::kOk;
}

namespace testing {

void set_resolver(Resolver resolver) { g_resolver.store(resolver); }

void set_library_name(const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_library = name;
}

void reset() {
    std::lock_guard<std::mutex> guard(g_lock);
    void* module = g_module.exchange(nullptr);
    if (module != nullptr) luc_free_library(module, 0);
    GetBestInterfaceEx = nullptr;
    GetAdaptersInfo = nullptr;
    GetAdaptersAddresses = nullptr;
    NLucPlatform::clear_ip_helper_symbols();
}

bool loaded() { return g_module.load() != nullptr; }

}  // namespace testing
}  // namespace NLucIpHelpAPI
