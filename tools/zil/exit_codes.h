// Exit codes of the zil tool, as its help text lists them.
#pragma once

namespace zil_tool {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,        // the library, the device or a name lookup reported a failure
    kExitUsage = 2,          // the command line cannot be run as given
    kExitInterrupted = 130,  // `zil poll` stopped by Ctrl-C (128 + SIGINT)
};

// `zil check` answers as a monitoring plugin, with the plugins' codes; its
// usage errors are UNKNOWN, not kExitUsage, which such a system reads as
// CRITICAL.
enum PluginState : int {
    kPluginOk = 0,
    kPluginWarning = 1,
    kPluginCritical = 2,
    kPluginUnknown = 3,
};

}  // namespace zil_tool
