// Handle life cycle, community commands, integer commands, transport query.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "api/zil_handle.h"
#include "net/transport_available.h"
#include "zil.h"

namespace {

// Exercises the exported C functions on a handle: making and releasing it, the text commands that
// fill its three community fields, the integer command and the transport query. The fixture makes
// a fresh handle before the test body and releases it afterwards, so no field value carries over
// from one test to the next. A command is judged twice, by its returned status and by reading the
// fields back through the handle itself. The transport tests need no handle.
class ZilHandleTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs; ZilUnInit accepts the
    // null that m_handle starts with.
    void SetUp() override { ASSERT_EQ(ZilInit(&m_handle), ZIL_OK); }
    void TearDown() override { ZilUnInit(m_handle); }

    // Returns a std::string so that EXPECT_EQ compares characters, not pointers.
    std::string community(CZilHandle::ECommunity which) const { return m_handle->community(which); }

    CZilHandle* m_handle = nullptr;
};

TEST(ZilInitTest, NullOutPointerAndNullHandle) {
    EXPECT_EQ(ZilInit(nullptr), ZIL_E_INVALID_ARG);
    ZilUnInit(nullptr);  // does nothing
}

TEST(ZilInitTest, HandlesAreIndependentAndStartEmpty) {
    CZilHandle* a = nullptr;
    CZilHandle* b = nullptr;
    ASSERT_EQ(ZilInit(&a), ZIL_OK);
    ASSERT_EQ(ZilInit(&b), ZIL_OK);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->option(), nullptr);
    EXPECT_EQ(a->status(), nullptr);
    EXPECT_NE(a->find(), nullptr);
    EXPECT_NE(a->usm(), nullptr);
    // Set while both handles exist: the empty field read from b shows that the value is stored per
    // handle.
    EXPECT_EQ(ZilCommandString(a, "CmdSetCommunityFind", "alpha"), ZIL_OK);
    EXPECT_STREQ(a->community(CZilHandle::COMMUNITY_FIND), "alpha");
    EXPECT_STREQ(b->community(CZilHandle::COMMUNITY_FIND), "");
    ZilUnInit(a);
    ZilUnInit(b);
}

struct CommandCase {
    const char* command;
    CZilHandle::ECommunity field;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.command; }

class ZilCommandStringTest : public ZilHandleTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ZilCommandStringTest, SetsOnlyItsOwnField) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(ZilCommandString(m_handle, c.command, "s3cret"), ZIL_OK);
    // Reads all three fields, so a command that also wrote to a neighbour fails: after
    // CmdSetCommunityFind, FIND holds "s3cret" and the other two are empty.
    for (auto which : {CZilHandle::COMMUNITY_FIND, CZilHandle::COMMUNITY_GET_OPTION, CZilHandle::COMMUNITY_WRITE})
        EXPECT_EQ(community(which), which == c.field ? "s3cret" : "") << which;

    // An empty value clears the field again ("not set").
    EXPECT_EQ(ZilCommandString(m_handle, c.command, ""), ZIL_OK);
    EXPECT_EQ(community(c.field), "");
}

TEST_P(ZilCommandStringTest, LongestFittingValueAndTooLongValue) {
    const CommandCase& c = GetParam();
    // With its terminator this value takes 256 bytes.
    const std::string fits(255, 'c');
    EXPECT_EQ(ZilCommandString(m_handle, c.command, fits.c_str()), ZIL_OK);
    EXPECT_EQ(community(c.field), fits);
    // 256 characters do not fit the field: refused, the old value stays.
    const std::string too_long(256, 'd');
    EXPECT_EQ(ZilCommandString(m_handle, c.command, too_long.c_str()), ZIL_E_INVALID_ARG);
    EXPECT_EQ(community(c.field), fits);
}

INSTANTIATE_TEST_SUITE_P(Commands, ZilCommandStringTest,
                         ::testing::Values(CommandCase{"CmdSetCommunityGetOption", CZilHandle::COMMUNITY_GET_OPTION},
                                           CommandCase{"CmdSetCommunityFind", CZilHandle::COMMUNITY_FIND},
                                           CommandCase{"CmdSetCommunityWrite", CZilHandle::COMMUNITY_WRITE}));

TEST_F(ZilHandleTest, CommandStringRejectsNullsAndUnknownCommandsWithoutChange) {
    ASSERT_EQ(ZilCommandString(m_handle, "CmdSetCommunityWrite", "kept"), ZIL_OK);
    EXPECT_EQ(ZilCommandString(nullptr, "CmdSetCommunityWrite", "x"), ZIL_E_INVALID_ARG);
    EXPECT_EQ(ZilCommandString(m_handle, nullptr, "x"), ZIL_E_INVALID_ARG);
    EXPECT_EQ(ZilCommandString(m_handle, "CmdSetCommunityWrite", nullptr), ZIL_E_INVALID_ARG);
    // Names match exactly: letter case, a trailing space and a missing or extra ending each make
    // an unknown command.
    for (const char* command : {"cmdsetcommunitywrite", "CmdSetCommunityFIND", "CmdSetCommunityWrite ",
                                "CmdSetCommunity", "", "CmdSetCommunityWriteX"})
        EXPECT_EQ(ZilCommandString(m_handle, command, "x"), ZIL_E_NOT_SUPPORTED) << '"' << command << '"';
    EXPECT_EQ(community(CZilHandle::COMMUNITY_WRITE), "kept");
    EXPECT_EQ(community(CZilHandle::COMMUNITY_FIND), "");
    EXPECT_EQ(community(CZilHandle::COMMUNITY_GET_OPTION), "");
}

TEST_F(ZilHandleTest, CommandInteger) {
    struct Case {
        CZilHandle* handle;
        const char* command;
        intptr_t value;
        int32_t expected;
    } cases[] = {
        {m_handle, "CmdSetCommunityFind", 1, ZIL_E_NOT_SUPPORTED},  // no integer command exists
        {m_handle, nullptr, -1, ZIL_E_NOT_SUPPORTED},              // the text is not examined
        {m_handle, "anything", 0, ZIL_E_INVALID_ARG},
        {nullptr, "anything", 5, ZIL_E_INVALID_ARG},
    };
    // A null handle or a value of 0 is refused before the command matters; a valid handle with 1
    // or -1 gets ZIL_E_NOT_SUPPORTED.
    for (const Case& c : cases)
        EXPECT_EQ(ZilCommandInteger(c.handle, c.command, c.value), c.expected) << c.value;
}

TEST(ZilTransportAvailableTest, UnservedAndUnmappedProtocolsAreUnavailable) {
    // 4 is a transport number but not a caller's protocol, so it must not pass through unmapped.
    // 0x10001 has 1 in its low 16 bits and would look like protocol 1 if it were narrowed.
    for (int32_t protocol : {3, 4, 0, -1, 6, 0x10001})
        EXPECT_EQ(ZilTransportAvailable(protocol), 0) << protocol;
}

TEST(ZilTransportAvailableTest, MapsCallerProtocolsOntoTransports) {
    struct Case {
        int32_t caller;
        int32_t transport;
    } cases[] = {{1, 1}, {2, 2}, {5, 4}};
    for (const Case& c : cases) {
        bool available = false;
        // Asks the transport layer at run time, so the test holds whether or not a transport is
        // present. A nonzero status counts as unavailable.
        int16_t expected = luc_transport_available(c.transport, &available) == 0 && available ? 1 : 0;
        EXPECT_EQ(ZilTransportAvailable(c.caller), expected) << c.caller;
    }
}

}  // namespace
