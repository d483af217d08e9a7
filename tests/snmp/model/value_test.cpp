/*
 * Checks SNMP values of sixteen kinds through the common value interface: text parsing, supported
 * operations, visitor dispatch, creation, copying, byte storage and interface queries. Most tests
 * walk a table keyed by syntax, create a fresh value for each row and compare results and status
 * codes with it. In these tables 0 is success, -2 a bad argument, -4 an unanswered interface and
 * -5 an operation the kind lacks. Status variables start at -99, so a call that forgets to write
 * its status is caught.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_test_util.h"
#include "snmp/model/oid.h"
#include "snmp/model/value.h"

namespace {

// What the 32-bit getters return when they fail. It is also a legal number, since a gauge set from
// "-1" reads 4294967295, so only the status tells a failure from a value.
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

// Holds the same sixteen kinds as the capability, visitor and copy tables below. Nothing ties
// these tables together, so a new kind has to be added to each of them by hand.
const std::int32_t kAllSyntaxes[] = {
    ILusValue::SYNTAX_INTEGER,       ILusValue::SYNTAX_OCTETS,       ILusValue::SYNTAX_NULL,
    ILusValue::SYNTAX_OID,           ILusValue::SYNTAX_IPADDR,       ILusValue::SYNTAX_COUNTER32,
    ILusValue::SYNTAX_GAUGE32,       ILusValue::SYNTAX_TIMETICKS,    ILusValue::SYNTAX_OPAQUE,
    ILusValue::SYNTAX_COUNTER64,     ILusValue::SYNTAX_IPV6ADDR,     ILusValue::SYNTAX_NOSUCHOBJECT,
    ILusValue::SYNTAX_NOSUCHINSTANCE, ILusValue::SYNTAX_ENDOFMIBVIEW, ILusValue::SYNTAX_UDPADDR,
    ILusValue::SYNTAX_IPXSOCKADDR,
};

// ---- text forms and parsing ----

struct TextCase {
    std::int32_t syntax;
    const char* input;
    std::int32_t status;   // of set_text
    // Compared after a refused text too, because some kinds keep what they parsed before the
    // error.
    const char* expected;  // text written back afterwards
};

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueText, ParsesAndWritesBack) {
    const TextCase& c = GetParam();
    ValuePtr value = make_value(c.syntax);
    ASSERT_TRUE(value);
    // A refusal does not end the test: "12a" for a Counter64 must return -2 and still read back as
    // 12.
    EXPECT_EQ(value->set_text(c.input), c.status) << c.input;
    std::int32_t status = -99;
    std::string text = text_of(value.get(), &status);
    EXPECT_EQ(status, 0);
    // The IPX text form counts its NUL in the buffer length.
    if (c.syntax == ILusValue::SYNTAX_IPXSOCKADDR) {
        // Stops the test here if the text is empty, as calling back() on an empty string is
        // undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\0');
        text.pop_back();
    }
    EXPECT_EQ(text, c.expected) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, ValueText,
    ::testing::Values(
        // Wrapping decimal conversion.
        TextCase{ILusValue::SYNTAX_INTEGER, "-17", 0, "-17"},
        TextCase{ILusValue::SYNTAX_INTEGER, "4294967295", 0, "-1"},
        TextCase{ILusValue::SYNTAX_INTEGER, "4294967296", 0, "0"},
        TextCase{ILusValue::SYNTAX_INTEGER, "12abc", 0, "12"},
        TextCase{ILusValue::SYNTAX_INTEGER, " \t+42", 0, "42"},
        TextCase{ILusValue::SYNTAX_INTEGER, "abc", 0, "0"},
        TextCase{ILusValue::SYNTAX_INTEGER, "", 0, "0"},
        TextCase{ILusValue::SYNTAX_GAUGE32, "-1", 0, "4294967295"},
        TextCase{ILusValue::SYNTAX_COUNTER32, "123", 0, "123"},
        TextCase{ILusValue::SYNTAX_TIMETICKS, "360000", 0, "360000"},
        // Counter64: digits only, modulo 2^64.
        TextCase{ILusValue::SYNTAX_COUNTER64, "18446744073709551615", 0, "18446744073709551615"},
        TextCase{ILusValue::SYNTAX_COUNTER64, "4294967296", 0, "4294967296"},
        TextCase{ILusValue::SYNTAX_COUNTER64, "18446744073709551617", 0, "1"},
        TextCase{ILusValue::SYNTAX_COUNTER64, "12a", -2, "12"},
        TextCase{ILusValue::SYNTAX_COUNTER64, "-1", -2, "0"},
        TextCase{ILusValue::SYNTAX_COUNTER64, "", 0, "0"},
        // IpAddress: bytes stored before a failing field stay.
        TextCase{ILusValue::SYNTAX_IPADDR, "192.168.0.1", 0, "192.168.0.1"},
        TextCase{ILusValue::SYNTAX_IPADDR, "10.0.0.1 and more", 0, "10.0.0.1"},
        TextCase{ILusValue::SYNTAX_IPADDR, "256.1.1.1", -2, "0.0.0.0"},
        TextCase{ILusValue::SYNTAX_IPADDR, "1.2.300.4", -2, "1.2.0.0"},
        TextCase{ILusValue::SYNTAX_IPADDR, "1.2.3", -2, "1.2.3.0"},
        TextCase{ILusValue::SYNTAX_IPADDR, "1.-2.3.4", -2, "1.0.0.0"},
        TextCase{ILusValue::SYNTAX_IPADDR, "4294967297.0.0.1", -2, "0.0.0.0"},
        TextCase{ILusValue::SYNTAX_IPADDR, "", -2, "0.0.0.0"},
        // UDP address.
        TextCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.2/161", 0, "10.0.0.2/161"},
        TextCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.2/65535", 0, "10.0.0.2/65535"},
        TextCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.2/65536", -2, "10.0.0.2/0"},
        TextCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.2", -2, "10.0.0.2/0"},
        TextCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.256/1", -2, "10.0.0.0/0"},
        // IPv6: eight groups, no "::" shortening either way.
        TextCase{ILusValue::SYNTAX_IPV6ADDR, "0:0:0:0:0:0:0:1", 0, "0:0:0:0:0:0:0:1"},
        TextCase{ILusValue::SYNTAX_IPV6ADDR, "FE80:0:0:0:0200:5eff:fe00:ABCD", 0,
                 "fe80:0:0:0:200:5eff:fe00:abcd"},
        TextCase{ILusValue::SYNTAX_IPV6ADDR, "12345:0:0:0:0:0:0:0", 0, "2345:0:0:0:0:0:0:0"},
        TextCase{ILusValue::SYNTAX_IPV6ADDR, "::1", -2, "0:0:0:0:0:0:0:0"},
        TextCase{ILusValue::SYNTAX_IPV6ADDR, "1:2:3:4:5:6:7", -2, "1:2:3:4:5:6:7:0"},
        // IPX socket address.
        TextCase{ILusValue::SYNTAX_IPXSOCKADDR, "00000001:000000000001/900f", 0, "00000001:000000000001/900f"},
        TextCase{ILusValue::SYNTAX_IPXSOCKADDR, "0A0b0C0d:aabbccddeeff/1", 0, "0a0b0c0d:aabbccddeeff/1"},
        TextCase{ILusValue::SYNTAX_IPXSOCKADDR, "00000001:000000000001/10000", -2, "00000001:000000000001/0"},
        TextCase{ILusValue::SYNTAX_IPXSOCKADDR, "00000001-000000000001/1", -2, "00000001:000000000000/0"},
        // Byte strings keep the text as it is; an OID stores it unchecked.
        TextCase{ILusValue::SYNTAX_OCTETS, "hello world", 0, "hello world"},
        TextCase{ILusValue::SYNTAX_OPAQUE, "\x01\x02", 0, "\x01\x02"},
        TextCase{ILusValue::SYNTAX_OID, "1.3.6.1", 0, "1.3.6.1"},
        TextCase{ILusValue::SYNTAX_OID, "1..x", 0, "1..x"}));

TEST(ValueText, IpxBufferLengthCountsTheNul) {
    ValuePtr value = make_value(ILusValue::SYNTAX_IPXSOCKADDR);
    const std::uint8_t bytes[12] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0x90, 0x0F};
    ASSERT_EQ(value->set_bytes(bytes, sizeof bytes), 0);
    BufferPtr text(value->to_text(nullptr));
    // 8 digits, a colon, 12 digits, a slash and 4 digits make 26 characters, and the terminating
    // NUL brings the length to 27. Code that copies this buffer by length has to drop the last
    // byte.
    EXPECT_EQ(text->length(), 27u);
    EXPECT_STREQ(text->data(), "00000001:000000000001/900f");
    // The port is held in the last two bytes, high byte first: 0x90 and 0x0F give 0x900F, the same
    // digits as at the end of the text.
    EXPECT_EQ(value->get_port(nullptr), 0x900F);
}

TEST(ValueText, NullTextIsRefusedOrEmptiesByKind) {
    struct Case {
        std::int32_t syntax;
        std::int32_t status;
    };
    // Numbers and IpAddress refuse a null text, while octet strings and OIDs take it as empty. A
    // NULL value answers -5 instead of -2, since it has no text to set in the first place.
    const Case cases[] = {
        {ILusValue::SYNTAX_INTEGER, -2}, {ILusValue::SYNTAX_GAUGE32, -2}, {ILusValue::SYNTAX_COUNTER64, -2},
        {ILusValue::SYNTAX_IPADDR, -2},  {ILusValue::SYNTAX_OCTETS, 0},   {ILusValue::SYNTAX_OID, 0},
        {ILusValue::SYNTAX_NULL, -5},
    };
    for (const Case& c : cases) {
        ValuePtr value = make_value(c.syntax);
        EXPECT_EQ(value->set_text(nullptr), c.status) << c.syntax;
    }
    // A Counter64 keeps its value when the text is missing.
    ValuePtr counter = make_value(ILusValue::SYNTAX_COUNTER64);
    // A value other than 0 is needed here, or a counter wrongly reset by the null text would go
    // unnoticed.
    counter->set_low32(5);
    counter->set_text(nullptr);
    EXPECT_EQ(counter->get_low32(nullptr), 5u);
    // A byte string empties.
    ValuePtr octets = make_value(ILusValue::SYNTAX_OCTETS);
    // Gives the string content first, so that length 0 afterwards proves it was emptied.
    octets->set_text("abc");
    EXPECT_EQ(octets->set_text(nullptr), 0);
    EXPECT_EQ(octets->length(), 0u);
}

// ---- what every kind supports, and the defaults of the rest ----

struct Caps {
    std::int32_t syntax;
    // Each flag says whether a group of operations succeeds or answers -5. halves stands for the
    // getters and setters of the high and low 32 bits, index for append_to_index and write_index.
    bool int32, uint32, port, halves, text, bytes, index;
    // Length of a newly made value: 1 for the numbers, 0 for strings, OIDs and the kinds without
    // content, and the byte size for addresses.
    std::size_t length;
};

// Some rows break the pattern of their neighbours. Counter64 is the only kind with halves and the
// only number without an index form. The IPX address has a port but no 32-bit number, whereas the
// UDP address has both.
const Caps kCaps[] = {
    {ILusValue::SYNTAX_INTEGER, true, false, false, false, true, false, true, 1},
    {ILusValue::SYNTAX_OCTETS, false, false, false, false, true, true, true, 0},
    {ILusValue::SYNTAX_NULL, false, false, false, false, false, false, false, 0},
    {ILusValue::SYNTAX_OID, false, true, false, false, true, true, true, 0},
    {ILusValue::SYNTAX_IPADDR, false, true, false, false, true, true, true, 4},
    {ILusValue::SYNTAX_COUNTER32, false, true, false, false, true, false, true, 1},
    {ILusValue::SYNTAX_GAUGE32, false, true, false, false, true, false, true, 1},
    {ILusValue::SYNTAX_TIMETICKS, false, true, false, false, true, false, true, 1},
    {ILusValue::SYNTAX_OPAQUE, false, false, false, false, true, true, true, 0},
    {ILusValue::SYNTAX_COUNTER64, false, true, false, true, true, false, false, 1},
    {ILusValue::SYNTAX_IPV6ADDR, false, false, false, false, true, true, true, 16},
    {ILusValue::SYNTAX_NOSUCHOBJECT, false, false, false, false, false, false, false, 0},
    {ILusValue::SYNTAX_NOSUCHINSTANCE, false, false, false, false, false, false, false, 0},
    {ILusValue::SYNTAX_ENDOFMIBVIEW, false, false, false, false, false, false, false, 0},
    {ILusValue::SYNTAX_UDPADDR, false, true, true, false, true, true, true, 6},
    {ILusValue::SYNTAX_IPXSOCKADDR, false, false, true, false, true, true, true, 12},
};

class ValueOperations : public ::testing::TestWithParam<Caps> {};

// Runs one value through each group of operations. The clear() calls between the groups undo what
// the setters stored, so the later length and byte checks again see the state of a new value.
TEST_P(ValueOperations, SupportedOrMinusFiveWithAllOnes) {
    const Caps& c = GetParam();
    ValuePtr value = make_value(c.syntax);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->get_syntax(), c.syntax);
    EXPECT_EQ(value->length(), c.length);
    EXPECT_TRUE(value->is_valid());
    EXPECT_EQ(value->as_oid() != nullptr, c.syntax == ILusValue::SYNTAX_OID);

    std::int32_t st = -99;
    // Read once before the branch, because the unsupported case checks the returned number as well
    // as the status.
    const std::int32_t i = value->get_int32(&st);
    if (c.int32) {
        EXPECT_EQ(st, 0);
        EXPECT_EQ(value->set_int32(-3), 0);
        EXPECT_EQ(value->get_int32(nullptr), -3);
    } else {
        EXPECT_EQ(st, -5);
        // The signed getter returns -1 here; the cast turns it into 0xFFFFFFFF for comparison with
        // the unsigned constant.
        EXPECT_EQ(static_cast<std::uint32_t>(i), kAllOnes);
        EXPECT_EQ(value->set_int32(1), -5);
    }
    value->clear();

    st = -99;
    const std::uint32_t u = value->get_uint32(&st);
    if (c.uint32) {
        EXPECT_EQ(st, 0);
        // The top bit is set in this number, so a kind that passed it through a narrower or badly
        // converted type would not return it intact.
        EXPECT_EQ(value->set_uint32(0xC0A80001u), 0);
        EXPECT_EQ(value->get_uint32(nullptr), 0xC0A80001u);
    } else {
        EXPECT_EQ(st, -5);
        EXPECT_EQ(u, kAllOnes);
        EXPECT_EQ(value->set_uint32(1), -5);
    }
    value->clear();

    st = -99;
    const std::uint16_t port = value->get_port(&st);
    if (c.port) {
        EXPECT_EQ(st, 0);
        EXPECT_EQ(value->set_port(161), 0);
        EXPECT_EQ(value->get_port(nullptr), 161);
    } else {
        EXPECT_EQ(st, -5);
        // The all-ones failure value cut to 16 bits. 65535 is also a valid port, so again only the
        // status is conclusive.
        EXPECT_EQ(port, 0xFFFF);
        EXPECT_EQ(value->set_port(1), -5);
    }
    value->clear();

    // Sends both getters through the same checks by member pointer. The parentheses around the ->*
    // expression are required, because a call binds tighter than ->*.
    for (auto getter : {&ILusValue::get_high32, &ILusValue::get_low32}) {
        st = -99;
        const std::uint32_t half = (value.get()->*getter)(&st);
        EXPECT_EQ(st, c.halves ? 0 : -5);
        if (!c.halves) {
            EXPECT_EQ(half, kAllOnes);
        }
    }
    EXPECT_EQ(value->set_high32(1), c.halves ? 0 : -5);
    EXPECT_EQ(value->set_low32(2), c.halves ? 0 : -5);
    value->clear();

    BufferPtr buffer(lus_create_buffer(nullptr));
    EXPECT_EQ(value->write_text(buffer.get()), c.text ? 0 : -5);
    // A null buffer gives -2 even for kinds without a text form, so this argument is checked
    // before the capability.
    EXPECT_EQ(value->write_text(nullptr), -2);
    st = -99;
    // The caller owns the returned buffer even when the status is -5, so it goes into an owning
    // pointer on both paths.
    BufferPtr text(value->to_text(&st));
    ASSERT_TRUE(text) << "to_text returns a buffer even without a text form";
    EXPECT_EQ(st, c.text ? 0 : -5);
    if (!c.text) {
        EXPECT_EQ(text->length(), 0u);
        EXPECT_EQ(value->set_text("1"), -5);
    }

    // Starts at 123 so that a length of 0, as an empty octet string has, must really be written by
    // the call.
    std::size_t n = 123;
    st = -99;
    const std::uint8_t* bytes = value->get_bytes(&n, &st);
    EXPECT_EQ(st, c.bytes ? 0 : -5);
    if (c.bytes) {
        // An empty string still yields a valid pointer. Emptiness shows in the length, and a null
        // pointer means that the call failed.
        EXPECT_NE(bytes, nullptr);
        EXPECT_EQ(n, c.length);
    } else {
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(value->set_bytes("ab", 2), -5);
    }
    st = -99;
    // Without a place for the length the call fails with -2, also for the kinds that would
    // otherwise answer -5.
    EXPECT_EQ(value->get_bytes(nullptr, &st), nullptr);
    EXPECT_EQ(st, -2);
    st = -99;
    BufferPtr raw(value->to_bytes(&st));
    ASSERT_TRUE(raw);
    EXPECT_EQ(st, c.bytes ? 0 : -5);
    EXPECT_EQ(value->write_bytes(nullptr), -2);
    EXPECT_EQ(value->set_text_from(nullptr), -2);
    EXPECT_EQ(value->set_bytes_from(nullptr), -2);

    OidPtr oid = make_oid("1.2");
    // Uses a real OID, so the result depends on the kind alone. Where there is no index form,
    // index_length falls back to the plain length.
    EXPECT_EQ(value->append_to_index(oid.get(), false), c.index ? 0 : -5);
    EXPECT_EQ(value->write_index(oid.get(), false), c.index ? 0 : -5);
    if (!c.index) {
        EXPECT_EQ(value->read_index(oid.get(), false, -1), -5);
        EXPECT_EQ(value->index_length(false), value->length());
    }
    // A null OID gives -2 for every kind, including those that have just answered -5 for a valid
    // one.
    EXPECT_EQ(value->append_to_index(nullptr, false), -2);
    EXPECT_EQ(value->write_index(nullptr, true), -2);
    EXPECT_EQ(value->read_index(nullptr, false, -1), -2);

    if (!c.bytes && c.syntax != ILusValue::SYNTAX_OID) {
        st = -99;
        // Kinds without bytes answer -5 here, not the -2 that an octet string gives for a position
        // past its end.
        EXPECT_EQ(value->get_element(0, &st), kAllOnes);
        EXPECT_EQ(st, -5);
    }
}

// Turns each row of the table into a test of its own, so a failure in one kind does not hide the
// others.
INSTANTIATE_TEST_SUITE_P(AllKinds, ValueOperations, ::testing::ValuesIn(kCaps));

// ---- visitor dispatch ----

class RecordingVisitor : public ILusValueVisitor {
public:
    // Together with the two pointers below, describes the last visit only, as each visit
    // overwrites all three.
    std::string seen;
    ILusValue* value = nullptr;
    ILusOid* oid = nullptr;
    // An OID arrives through its own interface type, so it is recorded in oid and value stays
    // null. The other visits do the reverse.
    std::int32_t visit_oid(ILusOid* v) override { return hit("oid", nullptr, v); }
    std::int32_t visit_octet_string(ILusValue* v) override { return hit("octet_string", v); }
    std::int32_t visit_integer(ILusValue* v) override { return hit("integer", v); }
    std::int32_t visit_null(ILusValue* v) override { return hit("null", v); }
    std::int32_t visit_counter32(ILusValue* v) override { return hit("counter32", v); }
    std::int32_t visit_gauge32(ILusValue* v) override { return hit("gauge32", v); }
    std::int32_t visit_timeticks(ILusValue* v) override { return hit("timeticks", v); }
    std::int32_t visit_counter64(ILusValue* v) override { return hit("counter64", v); }
    std::int32_t visit_ip_address(ILusValue* v) override { return hit("ip_address", v); }
    std::int32_t visit_ipv6_address(ILusValue* v) override { return hit("ipv6_address", v); }
    std::int32_t visit_udp_address(ILusValue* v) override { return hit("udp_address", v); }
    std::int32_t visit_ipx_address(ILusValue* v) override { return hit("ipx_address", v); }
    std::int32_t visit_exception(ILusValue* v) override { return hit("exception", v); }

private:
    // Stores the visit and returns 7, a number that the test expects back from accept to show that
    // the visitor's result is passed on.
    std::int32_t hit(const char* name, ILusValue* v, ILusOid* o = nullptr) {
        seen = name;
        value = v;
        oid = o;
        return 7;
    }
};

TEST(ValueVisitor, AcceptReachesTheOperationOfItsKind) {
    struct Case {
        std::int32_t syntax;
        const char* visit;
    };
    // Some kinds share a visit: OPAQUE arrives as an octet string, and three kinds arrive as
    // exceptions. A visitor that needs to tell those apart has to ask the value for its syntax.
    const Case cases[] = {
        {ILusValue::SYNTAX_INTEGER, "integer"},
        {ILusValue::SYNTAX_OCTETS, "octet_string"},
        {ILusValue::SYNTAX_NULL, "null"},
        {ILusValue::SYNTAX_OID, "oid"},
        {ILusValue::SYNTAX_IPADDR, "ip_address"},
        {ILusValue::SYNTAX_COUNTER32, "counter32"},
        {ILusValue::SYNTAX_GAUGE32, "gauge32"},
        {ILusValue::SYNTAX_TIMETICKS, "timeticks"},
        {ILusValue::SYNTAX_OPAQUE, "octet_string"},
        {ILusValue::SYNTAX_COUNTER64, "counter64"},
        {ILusValue::SYNTAX_IPV6ADDR, "ipv6_address"},
        {ILusValue::SYNTAX_NOSUCHOBJECT, "exception"},
        {ILusValue::SYNTAX_NOSUCHINSTANCE, "exception"},
        {ILusValue::SYNTAX_ENDOFMIBVIEW, "exception"},
        {ILusValue::SYNTAX_UDPADDR, "udp_address"},
        {ILusValue::SYNTAX_IPXSOCKADDR, "ipx_address"},
    };
    for (const Case& c : cases) {
        ValuePtr value = make_value(c.syntax);
        // A new visitor for each row starts with an empty name, so a missing visit cannot pass on
        // the result of the row before.
        RecordingVisitor visitor;
        EXPECT_EQ(value->accept(&visitor), 7) << c.syntax;
        EXPECT_EQ(visitor.seen, c.visit) << c.syntax;
        if (c.syntax == ILusValue::SYNTAX_OID) {
            // The visitor must receive the same object that as_oid() returns, not a copy of it.
            EXPECT_EQ(visitor.oid, value->as_oid());
        } else {
            EXPECT_EQ(visitor.value, value.get());
        }
    }
}

// ---- factories ----

TEST(ValueFactory, CreatesEveryKindAndRefusesTheRest) {
    for (std::int32_t syntax : kAllSyntaxes) {
        std::int32_t st = -99;
        ValuePtr value(lus_create_value(syntax, &st));
        ASSERT_TRUE(value) << syntax;
        EXPECT_EQ(st, 0);
        EXPECT_EQ(value->get_syntax(), syntax);
    }
    // None of these numbers names a kind. The factory must answer with null and -2, which leaves
    // the caller nothing to release.
    for (std::int32_t syntax : {0, 1, 3, 7, 69, 71, 131, 0xFF01, 0xFF04, -1}) {
        std::int32_t st = -99;
        EXPECT_EQ(lus_create_value(syntax, &st), nullptr) << syntax;
        EXPECT_EQ(st, -2);
    }
}

TEST(ValueFactory, IntAndTextFormsReleaseWhatTheirSetterRefuses) {
    struct Case {
        const char* text;  // null: lus_create_value_int(-7, ...)
        std::int32_t syntax;
        std::int32_t status;
    };
    // The text factory is stricter with OIDs than set_text: "1..3" is refused here, while set_text
    // stores "1..x" unchecked. The -5 rows come from kinds that lack the setter, such as a gauge
    // given a signed number, and syntax 99 fails because there is no such kind.
    const Case cases[] = {
        {nullptr, ILusValue::SYNTAX_INTEGER, 0},
        {nullptr, ILusValue::SYNTAX_GAUGE32, -5},
        {nullptr, ILusValue::SYNTAX_OCTETS, -5},
        {"1.3.6.1", ILusValue::SYNTAX_OID, 0},
        {"1..3", ILusValue::SYNTAX_OID, -2},
        {"01.3", ILusValue::SYNTAX_OID, -2},
        {"10.1.2.3", ILusValue::SYNTAX_IPADDR, 0},
        {"10.1.2", ILusValue::SYNTAX_IPADDR, -2},
        {"12a", ILusValue::SYNTAX_COUNTER64, -2},
        {"x", ILusValue::SYNTAX_NULL, -5},
        {"x", 99, -2},
    };
    for (const Case& c : cases) {
        std::int32_t st = -99;
        ValuePtr value(c.text == nullptr ? lus_create_value_int(-7, c.syntax, &st)
                                         : lus_create_value_text(c.text, c.syntax, &st));
        EXPECT_EQ(st, c.status) << (c.text ? c.text : "int") << " " << c.syntax;
        // A value comes back exactly when the status is 0, so callers never get a half-filled
        // object along with an error.
        EXPECT_EQ(value != nullptr, c.status == 0);
    }
    std::int32_t st = -99;
    // The factory refuses a null text even for an octet string, although set_text(nullptr) on such
    // a value succeeds and empties it.
    EXPECT_EQ(lus_create_value_text(nullptr, ILusValue::SYNTAX_OCTETS, &st), nullptr);
    EXPECT_EQ(st, -2);
    EXPECT_EQ(lus_create_oid_text("1.", &st), nullptr);
    EXPECT_EQ(st, -2);
    OidPtr oid(lus_create_oid_text("1.3.6", &st));
    ASSERT_TRUE(oid);
    EXPECT_STREQ(oid->text(), "1.3.6");
}

// ---- copy and comparison ----

TEST(ValueCopy, CloneAssignAndEqualsPerKind) {
    struct Case {
        std::int32_t syntax;
        const char* text;  // null: the kind has no text; the empty value is used
    };
    // The texts are chosen so that none equals the cleared state of its kind. A row with "0" for a
    // number would break the last check in the loop.
    const Case cases[] = {
        {ILusValue::SYNTAX_INTEGER, "-5"},
        {ILusValue::SYNTAX_OCTETS, "abc"},
        {ILusValue::SYNTAX_NULL, nullptr},
        {ILusValue::SYNTAX_OID, "1.3.6.1"},
        {ILusValue::SYNTAX_IPADDR, "1.2.3.4"},
        {ILusValue::SYNTAX_COUNTER32, "9"},
        {ILusValue::SYNTAX_GAUGE32, "9"},
        {ILusValue::SYNTAX_TIMETICKS, "9"},
        {ILusValue::SYNTAX_OPAQUE, "abc"},
        {ILusValue::SYNTAX_COUNTER64, "18446744073709551615"},
        {ILusValue::SYNTAX_IPV6ADDR, "1:2:3:4:5:6:7:8"},
        {ILusValue::SYNTAX_NOSUCHOBJECT, nullptr},
        {ILusValue::SYNTAX_NOSUCHINSTANCE, nullptr},
        {ILusValue::SYNTAX_ENDOFMIBVIEW, nullptr},
        {ILusValue::SYNTAX_UDPADDR, "1.2.3.4/5"},
        {ILusValue::SYNTAX_IPXSOCKADDR, "01020304:05060708090a/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syntax);
        ValuePtr value = make_value(c.syntax);
        if (c.text != nullptr) {
            ASSERT_EQ(value->set_text(c.text), 0);
        }
        std::int32_t st = -99;
        ValuePtr copy(value->clone(&st));
        ASSERT_TRUE(copy);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(copy->get_syntax(), c.syntax);
        // Equality is checked in both directions, since each side runs its own comparison.
        EXPECT_TRUE(copy->equals(value.get()));
        EXPECT_TRUE(value->equals(copy.get()));
        EXPECT_FALSE(value->equals(nullptr));
        EXPECT_EQ(value->assign(nullptr), -2);

        // assign goes into an existing value, unlike clone, which makes one, so it is tried on a
        // new value of the same kind.
        ValuePtr fresh = make_value(c.syntax);
        EXPECT_EQ(fresh->assign(value.get()), 0);
        EXPECT_TRUE(fresh->equals(value.get()));
        if (c.text != nullptr) {
            EXPECT_EQ(text_of(fresh.get()), text_of(value.get()));
            // Clearing the assigned value must make it differ from the source. If the two shared
            // storage, both would be cleared and still be equal.
            fresh->clear();
            EXPECT_FALSE(fresh->equals(value.get()));
        }
    }
}

TEST(ValueCopy, OtherSyntaxIsRefusedAndLeavesTheValue) {
    // The pairs are close relatives, such as two 32-bit numbers or two byte strings, where a
    // comparison of content alone would wrongly succeed. IPADDR and UDPADDR are tried in both
    // directions because their sizes differ.
    const std::pair<std::int32_t, std::int32_t> pairs[] = {
        {ILusValue::SYNTAX_GAUGE32, ILusValue::SYNTAX_COUNTER32},
        {ILusValue::SYNTAX_INTEGER, ILusValue::SYNTAX_GAUGE32},
        {ILusValue::SYNTAX_OCTETS, ILusValue::SYNTAX_OPAQUE},
        {ILusValue::SYNTAX_IPADDR, ILusValue::SYNTAX_UDPADDR},
        {ILusValue::SYNTAX_UDPADDR, ILusValue::SYNTAX_IPADDR},
        {ILusValue::SYNTAX_NOSUCHOBJECT, ILusValue::SYNTAX_NOSUCHINSTANCE},
        {ILusValue::SYNTAX_NULL, ILusValue::SYNTAX_ENDOFMIBVIEW},
        {ILusValue::SYNTAX_OID, ILusValue::SYNTAX_OCTETS},
    };
    for (auto [a, b] : pairs) {
        SCOPED_TRACE(std::to_string(a) + " <- " + std::to_string(b));
        ValuePtr target = make_value(a);
        ValuePtr source = make_value(b);
        // The status is ignored on purpose, since some kinds have no text and others accept only
        // part of it. An INTEGER stops at the first dot and holds 1; a UDP address reports the
        // missing port but keeps the four address bytes.
        target->set_text("1.2.3.4");
        source->set_text("1.2.3.4");
        // Taken before the refused assign so that the content can be compared afterwards. Kinds
        // without a text form give an empty string both times.
        const std::string before = text_of(target.get());
        EXPECT_EQ(target->assign(source.get()), -2);
        EXPECT_EQ(text_of(target.get()), before);
        EXPECT_FALSE(target->equals(source.get()));
    }
}

// ---- storage of the byte-string family ----

TEST(ByteString, FixedSizeKindsAcceptOnlyTheirSize) {
    struct Case {
        std::int32_t syntax;
        std::size_t size;
    };
    const Case cases[] = {{ILusValue::SYNTAX_IPADDR, 4},
                          {ILusValue::SYNTAX_UDPADDR, 6},
                          {ILusValue::SYNTAX_IPV6ADDR, 16},
                          {ILusValue::SYNTAX_IPXSOCKADDR, 12}};
    // 17 bytes, one more than the largest kind needs, so that the call with one byte too many
    // stays inside the array for IPv6 as well.
    const std::uint8_t bytes[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.syntax);
        ValuePtr value = make_value(c.syntax);
        ASSERT_EQ(value->set_bytes(bytes, c.size), 0);
        EXPECT_EQ(value->set_bytes(bytes, c.size - 1), -2);
        EXPECT_EQ(value->set_bytes(bytes, c.size + 1), -2);
        // A null pointer is an error for a fixed-size kind, whereas an octet string takes it as
        // empty.
        EXPECT_EQ(value->set_bytes(nullptr, c.size), -2);
        std::size_t n = 0;
        const std::uint8_t* stored = value->get_bytes(&n, nullptr);
        ASSERT_EQ(n, c.size);
        EXPECT_EQ(std::memcmp(stored, bytes, c.size), 0) << "a refused set_bytes changes nothing";
        value->clear();
        // Clearing a fixed-size kind zeroes its bytes and keeps the length; it does not shrink to
        // 0 like an octet string.
        EXPECT_EQ(value->length(), c.size);
        // Fetches the pointer again after clear() instead of relying on the one obtained before
        // the change.
        stored = value->get_bytes(&n, nullptr);
        for (std::size_t i = 0; i < c.size; ++i) EXPECT_EQ(stored[i], 0);
    }
}

TEST(ByteString, AddressNumbersReadTheBytes) {
    ValuePtr ip = make_value(ILusValue::SYNTAX_IPADDR);
    ASSERT_EQ(ip->set_text("192.168.0.1"), 0);
    // The first byte is the highest: 192, 168, 0 and 1 are C0, A8, 00 and 01 in hex, which gives
    // 0xC0A80001.
    EXPECT_EQ(ip->get_uint32(nullptr), 0xC0A80001u);
    ip->set_uint32(0x0A000002u);
    EXPECT_EQ(text_of(ip.get()), "10.0.0.2");

    ValuePtr udp = make_value(ILusValue::SYNTAX_UDPADDR);
    ASSERT_EQ(udp->set_text("10.0.0.2/161"), 0);
    // Only the four address bytes make up the number; the port is read separately.
    EXPECT_EQ(udp->get_uint32(nullptr), 0x0A000002u);
    EXPECT_EQ(udp->get_port(nullptr), 161);
    std::size_t n = 0;
    const std::uint8_t* bytes = udp->get_bytes(&n, nullptr);
    ASSERT_EQ(n, 6u);
    // The port follows the address with its high byte first, so 161 is stored as 0 and 161.
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5], 161);

    ValuePtr counter = make_value(ILusValue::SYNTAX_COUNTER64);
    // A high half of 1 and a low half of 0 make 2^32, or 4294967296. get_uint32 returns just the
    // low half, hence the 0 below.
    counter->set_high32(1);
    counter->set_low32(0);
    EXPECT_EQ(text_of(counter.get()), "4294967296");
    EXPECT_EQ(counter->get_uint32(nullptr), 0u);
    // Replaces the whole counter and not only the low half; with the old high half kept, the text
    // would be 4294967303.
    counter->set_uint32(7);
    EXPECT_EQ(counter->get_high32(nullptr), 0u);
    EXPECT_EQ(text_of(counter.get()), "7");
}

TEST(ByteString, BytesElementsAndBuffers) {
    ValuePtr octets = make_value(ILusValue::SYNTAX_OCTETS);
    // The NUL in the middle shows that the length comes from the argument and not from a
    // terminator.
    const char raw[] = {'a', '\0', 'b'};
    ASSERT_EQ(octets->set_bytes(raw, 3), 0);
    EXPECT_EQ(octets->length(), 3u);
    EXPECT_EQ(octets->get_element(2, nullptr), static_cast<std::uint32_t>('b'));
    std::int32_t st = -99;
    // Position 3 is one past the last byte, so the read is refused with -2.
    EXPECT_EQ(octets->get_element(3, &st), kAllOnes);
    EXPECT_EQ(st, -2);

    BufferPtr copy(octets->to_bytes(&st));
    EXPECT_EQ(st, 0);
    EXPECT_EQ(buffer_string(copy.get()), std::string(raw, 3));
    ValuePtr other = make_value(ILusValue::SYNTAX_OCTETS);
    EXPECT_EQ(other->set_bytes_from(copy.get()), 0);
    EXPECT_TRUE(other->equals(octets.get()));

    // Empty inputs empty the string.
    EXPECT_EQ(octets->set_bytes(nullptr, 5), 0);
    EXPECT_EQ(octets->length(), 0u);
    BufferPtr empty(lus_create_buffer(nullptr));
    EXPECT_EQ(other->set_bytes_from(empty.get()), 0);
    EXPECT_EQ(other->length(), 0u);

    // Text from a buffer; an empty buffer is the empty text.
    BufferPtr text(lus_create_buffer(nullptr));
    text->assign_text("42");
    ValuePtr number = make_value(ILusValue::SYNTAX_INTEGER);
    EXPECT_EQ(number->set_text_from(text.get()), 0);
    EXPECT_EQ(number->get_int32(nullptr), 42);
    // An empty buffer acts as the empty text, which an INTEGER parses as 0, so the 42 is replaced
    // rather than kept.
    EXPECT_EQ(number->set_text_from(empty.get()), 0);
    EXPECT_EQ(number->get_int32(nullptr), 0);

    // A long string grows and keeps every byte.
    std::string big(1000, 'x');
    // A repeating alphabet makes a lost or shifted byte visible, which a run of one letter would
    // not.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(octets->set_text(big.c_str()), 0);
    // Going from 1000 characters to 5 and back makes the storage shrink and grow again; the last
    // text must contain nothing of the short one.
    ASSERT_EQ(octets->set_text("short"), 0);
    ASSERT_EQ(octets->set_text(big.c_str()), 0);
    EXPECT_EQ(text_of(octets.get()), big);
}

TEST(ValueInterfaces, QueryInterfaceReachesEveryBaseClass) {
    struct Case {
        std::int32_t syntax;
        std::vector<std::uint32_t> answered;
        std::vector<std::uint32_t> refused;
    };
    // An id may be answered by one kind and refused by another. 0xF0000004, for instance, is
    // answered by UDPADDR and OPAQUE but refused by OID, so a change in the class hierarchy shows
    // up here.
    const Case cases[] = {
        {ILusValue::SYNTAX_UDPADDR,
         {0xF000FF02u, 0xF0000040u, 0xF0000004u, 0xF000FF00u, 0x0000FF00u},
         {0xF0000048u, 0xF0000044u, 6u}},
        {ILusValue::SYNTAX_OPAQUE, {0xF0000044u, 0xF0000004u}, {0xF0000040u}},
        {ILusValue::SYNTAX_TIMETICKS, {0xF0000043u, 0xF0000042u}, {0xF0000041u, 0xF0000002u}},
        {ILusValue::SYNTAX_OID, {6u, 0xF0000006u, 0x0000FF00u}, {0xF0000004u}},
        {ILusValue::SYNTAX_ENDOFMIBVIEW, {0xF000FF01u}, {0xF0000082u, 0xF0000005u}},
        {ILusValue::SYNTAX_NULL, {0xF0000005u}, {0xF000FF01u, 0x12345u}},
    };
    for (const Case& c : cases) {
        ValuePtr value = make_value(c.syntax);
        for (std::uint32_t id : c.answered) {
            // Starts as null here and as a non-null dummy in the loop below, so in both cases the
            // call has to write the pointer to pass.
            void* out = nullptr;
            EXPECT_EQ(value->query_interface(id, &out), 0) << c.syntax << " " << std::hex << id;
            EXPECT_NE(out, nullptr);
        }
        for (std::uint32_t id : c.refused) {
            void* out = reinterpret_cast<void*>(1);
            EXPECT_EQ(value->query_interface(id, &out), -4) << c.syntax << " " << std::hex << id;
            EXPECT_EQ(out, nullptr);
        }
    }
    ValuePtr value = make_value(ILusValue::SYNTAX_OID);
    // An OID object has two interfaces, and each id must return the pointer of its own one. The
    // result is a void pointer, so it may only be cast back to the type belonging to the id that
    // was asked for.
    void* out = nullptr;
    value->query_interface(0x0000FF00u, &out);
    EXPECT_EQ(out, static_cast<void*>(value.get()));
    value->query_interface(6u, &out);
    EXPECT_EQ(out, static_cast<void*>(value->as_oid()));
}

}  // namespace
