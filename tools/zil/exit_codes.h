// Exit codes of the zil tool, as its help text lists them.
#pragma once

namespace zil_tool {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,        // the library, the device or a name lookup reported a failure
    kExitUsage = 2,          // the command line cannot be run as given
    kExitInterrupted = 130,  // `zil poll` stopped by Ctrl-C (128 + SIGINT)
};

}  // namespace zil_tool
