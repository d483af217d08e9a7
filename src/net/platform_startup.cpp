// Start-up counting of the socket library, the same on every platform: a
// version below the lowest supported one is refused, and every clean-up must
// balance a start-up.
#include "net/platform_startup.h"

#include <mutex>

#include "net/platform.h"

namespace NLucPlatform {

namespace {

std::mutex g_startup_lock;
int g_startup_count = 0;
std::uint16_t g_lowest = kVersion11;

// Version words order by major, then minor.
int version_rank(std::uint16_t version) {
    return ((version & 0xff) << 8) | (version >> 8);
}

}  // namespace

int startup(std::uint16_t version) {
    std::lock_guard<std::mutex> guard(g_startup_lock);
    if (version_rank(version) < version_rank(g_lowest)) {
        set_last_error(kErrorVersionNotSupported);
        return kErrorVersionNotSupported;
    }
    const int failed = library_startup(version);
    if (failed != 0) return failed;
    ++g_startup_count;
    return 0;
}

int cleanup() {
    std::lock_guard<std::mutex> guard(g_startup_lock);
    if (g_startup_count == 0) {
        set_last_error(kErrorNotInitialised);
        return kErrorNotInitialised;
    }
    --g_startup_count;
    return library_cleanup();
}

int startup_count() {
    std::lock_guard<std::mutex> guard(g_startup_lock);
    return g_startup_count;
}

// Only the lowest version can be narrowed: a version above the highest is
// lowered by the socket library itself (Winsock) or needs no start-up at all.
void set_supported_versions(std::uint16_t lowest, std::uint16_t) {
    std::lock_guard<std::mutex> guard(g_startup_lock);
    g_lowest = lowest;
}

}  // namespace NLucPlatform
