// zil --version: the version of zil.h and of the build, and the Net-SNMP and
// OpenSSL versions as the build machine's pkg-config files name them.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "zil.h"

namespace {

TEST(ToolVersion, NamesTheLibraryAndWhatItWasBuiltWith) {
    const std::string expected = std::string("zil (libzil) ") + ZIL_PROJECT_VERSION + "\nbuilt with Net-SNMP " +
                                 ZIL_EXPECTED_NETSNMP_VERSION + " and OpenSSL " + ZIL_EXPECTED_OPENSSL_VERSION + "\n";
    // The empty string stands for no command. status is given without its address, so the version
    // request must win over the check of the operands.
    for (const char* command : {"", "status"}) {
        std::vector<std::string> argv = {ZIL_TOOL_PATH, "--version"};
        // Position 1 puts the command between the program path and --version.
        if (*command != '\0') argv.insert(argv.begin() + 1, command);
        const zil_test::CommandResult r = zil_test::run_command(argv, 20000);
        EXPECT_EQ(r.exit_code, 0) << command;
        EXPECT_EQ(r.output, expected) << command;
    }
    // A value on the flag is a usage error, hence exit code 2, and not a request for the version.
    const zil_test::CommandResult flag_value = zil_test::run_command({ZIL_TOOL_PATH, "--version=yes"}, 20000);
    EXPECT_EQ(flag_value.exit_code, 2);
    EXPECT_NE(flag_value.output.find("--version takes no value"), std::string::npos) << flag_value.output;
}

TEST(ToolVersion, HeaderMacrosAreTheProjectVersion) {
    // The three numbers and the string macro are separate definitions, so both are held against
    // the build's version.
    EXPECT_EQ(std::to_string(ZIL_VERSION_MAJOR) + "." + std::to_string(ZIL_VERSION_MINOR) + "." +
                  std::to_string(ZIL_VERSION_PATCH),
              ZIL_PROJECT_VERSION);
    EXPECT_STREQ(ZIL_VERSION_STRING, ZIL_PROJECT_VERSION);
}

}  // namespace
