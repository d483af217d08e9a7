// Windows build of tests/net/fresh_netns.h. A test program under wine cannot
// move into another namespace (wine makes its sockets in the wine server), but
// wine-run already gives each program a namespace of its own: the test runs
// there, after that namespace is brought back to the state of a new one
// (every link but lo removed, lo down and without addresses).
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"

namespace zil_netns {

// Runs a shell command on the Linux side in the program's namespace, bounded.
inline bool sh(const std::string& command) {
    return zil_test::run_command({"sh", "-c", command}, 10000).exit_code == 0;
}

inline bool reset_own_namespace(std::string* why) {
    zil_test::CommandResult r = zil_test::run_command(
        {"sh", "-c",
         // A veth goes with its peer: deleting the second end may fail.
         "for l in $(ip -o link show | awk -F': ' '{print $2}' | cut -d@ -f1); do "
         "[ \"$l\" = lo ] || ip link del \"$l\" 2>/dev/null; done; "
         "[ \"$(ip -o link show | wc -l)\" = 1 ] && ip link set lo down && ip addr flush dev lo"},
        10000);
    if (r.exit_code == 0) return true;
    *why = "cannot reset the program's namespace: " + r.output;
    return false;
}

}  // namespace zil_netns

#define ZIL_RUN_IN_FRESH_NETNS()                                         \
    do {                                                                 \
        std::string why_;                                                \
        if (!::zil_netns::reset_own_namespace(&why_)) FAIL() << why_;    \
    } while (0)
