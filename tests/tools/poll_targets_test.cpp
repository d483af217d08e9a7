// Targets of `zil poll`: CIDR ranges, single addresses and names, target
// files, duplicates and the limit on their number.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "poll_targets.h"

namespace {

using zil_tool::TargetList;

// One row: the operands go in order into a fresh list with the given limit. The row expects either
// acceptance or a refusal whose sentence contains the given part.
struct Case {
    const char* name;
    std::vector<std::string> operands;
    // Compared with the addresses a range really gives: a /16 counts as 65534 and fits 65536.
    std::size_t max_targets;
    std::vector<std::string> targets;  // expected, in order; unused when refused
    const char* sentence_part;         // null: accepted
};

TEST(PollTargets, OperandsAndRanges) {
    const Case cases[] = {
        {"/29 without network and broadcast", {"127.0.0.0/29"}, 100,
         {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}, nullptr},
        {"/30", {"10.0.0.4/30"}, 100, {"10.0.0.5", "10.0.0.6"}, nullptr},
        {"/31 keeps both", {"10.0.0.0/31"}, 100, {"10.0.0.0", "10.0.0.1"}, nullptr},
        {"/32 is one address", {"10.0.0.7/32"}, 100, {"10.0.0.7"}, nullptr},
        {"range at the top of the space", {"255.255.255.252/30"}, 100, {"255.255.255.253", "255.255.255.254"},
         nullptr},
        {"duplicates polled once", {"10.0.0.1", "10.0.0.0/30", "10.0.0.2", "printer.lan", "PRINTER.lan"}, 100,
         {"10.0.0.1", "10.0.0.2", "printer.lan"}, nullptr},
        {"names and IPv6 addresses", {"printer-1.example", "::1", "fe80::1%eth0"}, 100,
         {"printer-1.example", "::1", "fe80::1%eth0"}, nullptr},
        {"a /16 fits the default limit", {"10.1.0.0/16"}, 65536, {}, nullptr},
        {"larger than /16", {"10.0.0.0/15"}, 65536, {}, "holds 131070 addresses, more than --max-targets allows (65536)"},
        {"larger range allowed", {"10.0.0.0/15"}, 131070, {}, nullptr},
        {"ranges together over the limit", {"10.0.0.0/29", "10.0.1.0/29"}, 10, {},
         "more than --max-targets allows (10)"},
        {"IPv6 range", {"2001:db8::/64"}, 100, {}, "is an IPv6 range"},
        {"prefix past 32", {"10.0.0.0/33"}, 100, {}, "\"10.0.0.0/33\" is not an IPv4 range in CIDR form"},
        {"no prefix", {"10.0.0.0/"}, 100, {}, "not an IPv4 range"},
        {"three parts", {"10.0.0/24"}, 100, {}, "not an IPv4 range"},
        {"part over 255", {"10.0.300.0/24"}, 100, {}, "not an IPv4 range"},
        {"leading zero", {"10.0.0.010/32"}, 100, {}, "not an IPv4 range"},
        {"sign in the prefix", {"10.0.0.0/+24"}, 100, {}, "not an IPv4 range"},
        {"host bits", {"10.0.0.5/24"}, 100, {}, "has bits set past its prefix: the range is 10.0.0.0/24"},
        {"garbage", {"not an address"}, 100, {}, "\"not an address\" is not an address"},
        {"port", {"10.0.0.1:161"}, 100, {}, "names a port"},
        {"too long", {std::string(64, 'a')}, 100, {}, "must be 1 to 63 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetList list(c.max_targets);
        std::string sentence;
        bool ok = true;
        // After the first refusal the short circuit skips the remaining operands, so the sentence
        // stays the one of the operand that failed.
        for (const std::string& operand : c.operands) ok = ok && list.add(operand, &sentence);
        if (c.sentence_part != nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_NE(sentence.find(c.sentence_part), std::string::npos) << sentence;
            continue;
        }
        ASSERT_TRUE(ok) << sentence;
        // An accepted row without expected targets checks acceptance alone, which spares the
        // tables thousands of addresses.
        if (!c.targets.empty()) {
            EXPECT_EQ(list.targets(), c.targets);
        }
    }
    TargetList sixteen(65536);
    std::string sentence;
    ASSERT_TRUE(sixteen.add("10.1.0.0/16", &sentence)) << sentence;
    // The size is asserted first because front() and back() are undefined on an empty vector.
    // 65536 addresses less network and broadcast leave 65534.
    ASSERT_EQ(sixteen.targets().size(), 65534u);
    EXPECT_EQ(sixteen.targets().front(), "10.1.0.1");
    EXPECT_EQ(sixteen.targets().back(), "10.1.255.254");
}

TEST(PollTargets, FilesWithCommentsAndBadLines) {
    struct FileCase {
        const char* name;
        const char* text;
        std::vector<std::string> targets;
        const char* sentence_part;  // null: accepted
    };
    const FileCase cases[] = {
        {"comments, blanks, spaces and CRLF",
         "# printers of the second floor\n\n  10.0.0.1  \r\n10.0.0.1 # again\nlaser.lan\t\n10.0.1.0/30\n", 
         {"10.0.0.1", "laser.lan", "10.0.1.1", "10.0.1.2"}, nullptr},
        {"no line end at the end", "10.0.0.9", {"10.0.0.9"}, nullptr},
        {"garbage line named by number", "10.0.0.1\n# fine\n10.0.0.2 10.0.0.3\n", {}, "floor.txt line 3: "},
        {"binary garbage", "10.0.0.1\n\x01\x02\xff\n", {}, "floor.txt line 2: "},
        {"bad range in a file", "10.0.0.0/40\n", {}, "floor.txt line 1: \"10.0.0.0/40\" is not an IPv4 range"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TargetList list(100);
        // The stream is built from a C string, so a row's text would end at its first zero byte.
        std::istringstream in(c.text);
        std::string sentence;
        // The name is only a label for the sentence; the lines come from the stream.
        const bool ok = list.add_lines(in, "floor.txt", &sentence);
        if (c.sentence_part != nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_NE(sentence.find(c.sentence_part), std::string::npos) << sentence;
        } else {
            ASSERT_TRUE(ok) << sentence;
            EXPECT_EQ(list.targets(), c.targets);
        }
    }
}

}  // namespace
