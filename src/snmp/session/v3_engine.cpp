#include "snmp/session/v3_engine.h"

#include <clocale>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "framework/log.h"
#include "framework/status.h"
#include "net/socket_api.h"
#include "snmp/session/v3_netsnmp.h"

// Net-SNMP's MIB tree root. A non-null root tells init_snmp that the MIB is
// already set up, so it neither reads MIBS/MIBFILES/MIBDIRS nor parses MIB
// files; the session only handles numeric OIDs, which need no tree.
extern "C" {
extern struct tree* Mib;
}

namespace {

#if defined(_WIN32)
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif

std::recursive_mutex g_engine_lock;
bool g_initialised = false;
thread_local int t_depth = 0;
struct tree g_no_mib_tree;

// Net-SNMP's own log lines go into the library's "snmp" log, never to the
// standard streams. Priorities are syslog's (0 emergency .. 7 debug).
int forward_log(int, int, void* server_arg, void*) {
    const auto* message = static_cast<const snmp_log_message*>(server_arg);
    if (message == nullptr || message->msg == nullptr) return 0;
    std::size_t length = std::strlen(message->msg);
    while (length > 0 && (message->msg[length - 1] == '\n' || message->msg[length - 1] == '\r')) --length;
    std::int32_t level = LOG_DEBUG;
    if (message->priority <= 3) {
        level = LOG_ERROR;
    } else if (message->priority == 4) {
        level = LOG_WARN;
    } else if (message->priority <= 6) {
        level = LOG_INFO;
    }
    luc_log("snmp", level, "net-snmp: %.*s", static_cast<int>(length), message->msg);
    return 0;
}

// Runs once per process, under the engine lock.
void initialise_engine() {
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_NO_TOKEN_WARNINGS, 1);
    // Directories set here are not looked up in the environment. Nothing can
    // be created below /dev/null, so the certificate index that init_snmp
    // tries to write regardless of the flags above stays unwritten.
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, kNullDevice);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR, kNullDevice);
    netsnmp_set_mib_directory("");
    if (Mib == nullptr) Mib = &g_no_mib_tree;

    // The engine answers no RFC 5343 context probe: it only parses replies.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_NO_DISCOVERY, 1);

    snmp_disable_log();
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, forward_log, nullptr);
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_CALLBACK, 7);

    // init_snmp sets the process's character-type locale from the
    // environment; the caller's locale is put back.
    char saved_locale[256] = "";
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const bool restore = current != nullptr && std::strlen(current) < sizeof saved_locale;
    if (restore) std::strcpy(saved_locale, current);
    init_snmp("");
    if (restore) std::setlocale(LC_CTYPE, saved_locale);
}

// Forgets every user (with its localised keys and engine ID).
void empty_users() {
    struct usmUser* user = usm_get_userList();
    while (user != nullptr) {
        struct usmUser* next = user->next;
        usm_remove_user(user);
        usm_free_user(user);
        user = next;
    }
}

// Under the engine lock: how often the engine-time list was emptied (what a
// caller put there is there while this count stays).
std::uint64_t g_times_epoch = 1;

void empty_times() {
    free_etimelist();
    ++g_times_epoch;
}

}  // namespace

namespace NLusV3Engine {

std::int32_t setup() {
    g_engine_lock.lock();
    if (t_depth++ > 0) return luc::kOk;
    if (!g_initialised) {
        const std::int32_t loaded = NLucSocketAPI::load();
        if (loaded != luc::kOk) return loaded;
        const std::int32_t prepared = NLucPlatform::prepare_snmp_engine();
        if (prepared != luc::kOk) return prepared;
        initialise_engine();
        g_initialised = true;
        empty_times();  // the local engine's entry that init_snmp made
    }
    empty_users();
    return luc::kOk;
}

void shutdown() {
    if (t_depth <= 0) return;
    if (--t_depth == 0 && g_initialised) empty_users();
    g_engine_lock.unlock();
}

void forget_times() {
    if (t_depth <= 0 || !g_initialised) return;
    empty_times();
}

std::uint64_t times_epoch() { return g_times_epoch; }

std::int32_t user_count() {
    std::lock_guard<std::recursive_mutex> guard(g_engine_lock);
    std::int32_t count = 0;
    for (struct usmUser* user = usm_get_userList(); user != nullptr; user = user->next) ++count;
    return count;
}

std::int32_t time_entries(const void* engine_id, std::size_t length) {
    std::uint32_t boots = 0;
    std::uint32_t time = 0;
    return time_entry(engine_id, length, &boots, &time) ? 1 : 0;
}

bool time_entry(const void* engine_id, std::size_t length, std::uint32_t* boots, std::uint32_t* time) {
    if (engine_id == nullptr || length == 0) return false;
    std::lock_guard<std::recursive_mutex> guard(g_engine_lock);
    u_int entry_boots = 0;
    u_int entry_time = 0;
    auto* id = const_cast<u_char*>(static_cast<const u_char*>(engine_id));
    if (get_enginetime(id, length, &entry_boots, &entry_time, FALSE) != SNMPERR_SUCCESS) return false;
    *boots = entry_boots;
    *time = entry_time;
    return true;
}

}  // namespace NLusV3Engine
