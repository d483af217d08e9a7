// The SNMPv3 session's conversions without a network: library PDU -> Net-SNMP
// request, Net-SNMP response -> library PDU and target, peer names, error
// mapping and the checks made before anything is sent.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/sockets.h"
#include "framework/log.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_error_map.h"
#include "snmp/session/v3_request.h"
#include "snmp/session/v3_response_reader.h"
#include "snmp/session/session_util.h"
#include "snmp/session/v3_test_util.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

using namespace v3_test;

// ---- library PDU -> Net-SNMP request ------------------------------------

struct BuiltVar {
    u_char type;
    std::string bytes;  // raw value bytes as Net-SNMP holds them
};

// Builds the request for `pdu` and hands back the Net-SNMP PDU's variables.
std::int32_t build(ILusPdu* pdu, int* command, std::vector<BuiltVar>* vars) {
    // Declared first, so it is destroyed last: the request and the built PDU are both gone before
    // the engine scope ends.
    CLusV3EngineScope engine;
    SnmpV3Request request(false);
    const std::int32_t status = request.build(pdu);
    // Taken even when build() failed. A null result leaves *command and *vars as the caller set
    // them, so callers initialise both; a non-null one is freed here.
    netsnmp_pdu* built = request.take_pdu();
    if (built != nullptr) {
        *command = built->command;
        for (netsnmp_variable_list* v = built->variables; v != nullptr; v = v->next_variable) {
            // val is a union of pointers, so val.string reaches the raw bytes whatever the type
            // is. The copy goes by val_len because values may hold NUL bytes, and it has to be
            // made before snmp_free_pdu releases the variables. Entries are appended, so a vector
            // that is used again must be cleared first.
            vars->push_back({v->type, std::string(reinterpret_cast<const char*>(v->val.string), v->val_len)});
        }
        snmp_free_pdu(built);
    }
    return status;
}

// Takes the syntax first and the text second, the reverse of lus_create_value_text, so that the
// binding tables below read type before value.
ILusValue* value_of(std::int32_t syntax, const char* text) {
    return lus_create_value_text(text, syntax);
}

// Nine bindings go in and are checked by position: vars[n] is the n-th one added, so a new binding
// belongs at the end or the indexes below have to move.
TEST(V3RequestBuild, ValuesKeepTheirTypeAndBytes) {
    Pdu pdu = request(ILusPdu::PDU_SET, {});
    // The explicit length 3 keeps the embedded NUL; built from the literal alone, the string would
    // stop after "a" and the test would no longer show that octets are copied by length.
    const std::string with_nul("a\0b", 3);
    ILusValue* octets = lus_create_value(ILusValue::SYNTAX_OCTETS);
    octets->set_bytes(with_nul.data(), with_nul.size());
    ILusValue* big = lus_create_value(ILusValue::SYNTAX_COUNTER64);
    // High 1 and low 2 stand for 1 * 2^32 + 2 = 4294967298. The halves differ so that swapping
    // them would be noticed.
    big->set_high32(1);
    big->set_low32(2);
    pdu->add(lus_create_oid_text("1.3.6.1.2.1.1.6.0"), octets);
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.1"), value_of(ILusValue::SYNTAX_INTEGER, "-7"));
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so the text has to be converted
    // as unsigned. Only the type of this binding is checked further down.
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.2"), value_of(ILusValue::SYNTAX_COUNTER32, "4000000000"));
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.3"), value_of(ILusValue::SYNTAX_GAUGE32, "17"));
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.4"), value_of(ILusValue::SYNTAX_TIMETICKS, "12345"));
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.5"), big);
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.6"), value_of(ILusValue::SYNTAX_IPADDR, "127.0.0.9"));
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.7"), value_of(ILusValue::SYNTAX_OID, "1.3.6.1.4.1.253"));
    // A null value passed to add() ends up as ASN_NULL (vars[8]). Setting a binding's value to
    // null afterwards is a different case, which build() refuses in
    // BindingWithoutValueOrEmptyPduList.
    pdu->add(lus_create_oid_text("1.3.6.1.4.1.1.8"), nullptr);

    int command = 0;
    std::vector<BuiltVar> vars;
    ASSERT_EQ(build(pdu.get(), &command, &vars), 0);
    EXPECT_EQ(command, 0xA3);
    // Has to be an ASSERT: the checks that follow index vars up to 8 and would read past the end
    // of a shorter vector.
    ASSERT_EQ(vars.size(), 9u);
    EXPECT_EQ(vars[0].type, ASN_OCTET_STR);
    EXPECT_EQ(vars[0].bytes, with_nul);
    EXPECT_EQ(vars[1].type, ASN_INTEGER);
    long integer = 0;
    // Net-SNMP holds ASN_INTEGER as a host-order long, not as an encoded integer. memcpy reads it
    // out of the string's buffer without relying on alignment.
    std::memcpy(&integer, vars[1].bytes.data(), sizeof integer);
    EXPECT_EQ(integer, -7);
    EXPECT_EQ(vars[2].type, ASN_COUNTER);
    EXPECT_EQ(vars[3].type, ASN_GAUGE);
    EXPECT_EQ(vars[4].type, ASN_TIMETICKS);
    EXPECT_EQ(vars[5].type, ASN_COUNTER64);
    struct counter64 c64{};
    ASSERT_EQ(vars[5].bytes.size(), sizeof c64);
    std::memcpy(&c64, vars[5].bytes.data(), sizeof c64);
    EXPECT_EQ(c64.high, 1u);
    EXPECT_EQ(c64.low, 2u);
    EXPECT_EQ(vars[6].type, ASN_IPADDRESS);
    EXPECT_EQ(vars[6].bytes, std::string("\x7f\x00\x00\x09", 4));
    EXPECT_EQ(vars[7].type, ASN_OBJECT_ID);
    // val_len counts bytes, not sub-identifiers: 1.3.6.1.4.1.253 has seven of them, each stored as
    // one oid.
    EXPECT_EQ(vars[7].bytes.size(), 7 * sizeof(oid));
    EXPECT_EQ(vars[8].type, ASN_NULL);
}

TEST(V3RequestBuild, CommandsAndRefusals) {
    struct Case {
        std::int32_t type;
        std::int32_t value_syntax;  // -1: NULL value
        std::int32_t expected;
        // Compared only when expected is 0, so the zeros in the refused rows are never looked at.
        int command;
    };
    // A library trap becomes 0xA7, the SNMPv2 trap, since SNMPv3 does not carry the version 1 trap
    // 0xA4. The two rows after it are refused for their PDU type; the last three use an accepted
    // GET, so there the refusal comes from the value's syntax.
    const Case cases[] = {
        {ILusPdu::PDU_GET, -1, 0, 0xA0},
        {ILusPdu::PDU_GETNEXT, -1, 0, 0xA1},
        {ILusPdu::PDU_TRAP, -1, 0, 0xA7},
        {ILusPdu::PDU_GETBULK, -1, luc::kNotSupported, 0},
        {ILusPdu::PDU_RESPONSE, -1, luc::kNotSupported, 0},
        {ILusPdu::PDU_GET, ILusValue::SYNTAX_IPV6ADDR, luc::kNotSupported, 0},
        {ILusPdu::PDU_GET, ILusValue::SYNTAX_UDPADDR, luc::kNotSupported, 0},
        {ILusPdu::PDU_GET, ILusValue::SYNTAX_NOSUCHOBJECT, luc::kNotSupported, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " syntax " << c.value_syntax);
        Pdu pdu = request(c.type, {"1.3.6.1.2.1.1.2.0"});
        // With -1 the value that request() put into the binding stays. This relies on the syntax
        // constants in the table being non-negative.
        if (c.value_syntax >= 0) pdu->get_varbind_list()->at(0)->set_value(lus_create_value(c.value_syntax));
        int command = 0;
        std::vector<BuiltVar> vars;
        EXPECT_EQ(build(pdu.get(), &command, &vars), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(command, c.command);
        }
    }
}

TEST(V3RequestBuild, BindingWithoutValueOrEmptyPduList) {
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
    // Removes the value object itself, which is not the same as a value of NULL syntax: build()
    // reports kInvalidArg instead of sending NULL.
    pdu->get_varbind_list()->at(0)->set_value(nullptr);
    int command = 0;
    std::vector<BuiltVar> vars;
    EXPECT_EQ(build(pdu.get(), &command, &vars), luc::kInvalidArg);

    // No binding list is set on this PDU. build() accepts that, produces no variables and leaves
    // the caller's PDU with a list, so it does change its input here.
    Pdu empty(lus_create_pdu());
    empty->set_type(ILusPdu::PDU_GET);
    vars.clear();
    EXPECT_EQ(build(empty.get(), &command, &vars), 0);
    EXPECT_TRUE(vars.empty());
    EXPECT_NE(empty->get_varbind_list(), nullptr);  // an empty list was given
}

// ---- Net-SNMP response -> library PDU and target -----------------------

struct ResponseFixture {
    // Owned by the fixture until convert() hands it to the reader; null from then on.
    netsnmp_pdu* pdu = nullptr;

    // Fills in what a received SNMPv3 response would carry. snmp_free_pdu releases the names, the
    // engine ID and the transport data with free(), so each must come from malloc or calloc, never
    // from new or a literal.
    ResponseFixture() {
        pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
        pdu->version = SNMP_VERSION_3;
        pdu->reqid = 4242;
        pdu->securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
        set_bytes(&pdu->securityName, &pdu->securityNameLen, "shaaes");
        set_bytes(&pdu->contextName, &pdu->contextNameLen, "ctx");
        pdu->errstat = 0;
        pdu->errindex = 0;
        pdu->securityEngineID = static_cast<u_char*>(std::malloc(8));
        // Eight bytes: five escapes and "zil". The escape \x04 ends before the z, which is no hex
        // digit. The second byte is NUL, so the length must always be passed along.
        std::memcpy(pdu->securityEngineID, "\x80\x00\x1f\x88\x04zil", 8);
        pdu->securityEngineIDLen = 8;
        auto* source = static_cast<sockaddr_in*>(std::calloc(1, sizeof(sockaddr_in)));
        source->sin_family = AF_INET;
        source->sin_port = htons(1161);
        source->sin_addr.s_addr = htonl(0x7F000005);  // 127.0.0.5
        pdu->transport_data = source;
        pdu->transport_data_length = sizeof(sockaddr_in);
    }
    static void set_bytes(char** field, size_t* length, const char* text) {
        *length = std::strlen(text);
        *field = static_cast<char*>(std::malloc(*length + 1));
        // Copies the terminating NUL as well, although *length does not count it.
        std::memcpy(*field, text, *length + 1);
    }
    // Returns void because ASSERT_NE can only be used in a void function. A failure here ends
    // add() alone; the calling test goes on. The length is in bytes, also for object identifiers.
    void add(const char* name, u_char type, const void* value, size_t length) {
        oid parsed[MAX_OID_LEN];
        // In and out: the capacity of parsed goes in, the number of sub-identifiers comes back.
        size_t parsed_length = MAX_OID_LEN;
        ASSERT_NE(read_objid(name, parsed, &parsed_length), 0);
        snmp_pdu_add_variable(pdu, parsed, parsed_length, type, value, length);
    }
    // Converts (the reader takes the response over).
    std::int32_t convert(ILusPdu* into, ILusSnmpTarget* target) {
        SnmpV3ResponseReader reader;
        reader.set_response(pdu);
        // Cleared before converting, because the reader now owns the response and the destructor
        // would otherwise free it a second time. One fixture therefore serves one convert() call.
        pdu = nullptr;
        return reader.convert(into, target);
    }
    ~ResponseFixture() {
        // Reached with a PDU only when a test ended before convert().
        if (pdu != nullptr) snmp_free_pdu(pdu);
    }
};

TEST(V3ResponseConvert, ValuesTargetAndHeader) {
    CLusV3EngineScope engine;
    ResponseFixture r;
    const long integer = -5;
    const std::string octets("x\0y", 3);
    const oid object[] = {1, 3, 6, 1, 4, 1, 253, 8};
    const u_char ip[] = {127, 0, 0, 7};
    // Net-SNMP takes counters, gauges and ticks as long, so this constant needs a long of 64 bits.
    // It exceeds 2147483647 to show that the value comes back unsigned.
    const long counter = 4000000000L;
    const struct counter64 big64{1, 2};
    r.add("1.3.6.1.9.1", ASN_INTEGER, &integer, sizeof integer);
    r.add("1.3.6.1.9.2", ASN_OCTET_STR, octets.data(), octets.size());
    r.add("1.3.6.1.9.3", ASN_OBJECT_ID, object, sizeof object);
    r.add("1.3.6.1.9.4", ASN_IPADDRESS, ip, sizeof ip);
    r.add("1.3.6.1.9.5", ASN_COUNTER, &counter, sizeof counter);
    r.add("1.3.6.1.9.6", ASN_GAUGE, &counter, sizeof counter);
    r.add("1.3.6.1.9.7", ASN_TIMETICKS, &counter, sizeof counter);
    r.add("1.3.6.1.9.8", ASN_COUNTER64, &big64, sizeof big64);
    r.add("1.3.6.1.9.9", ASN_NULL, nullptr, 0);
    r.add("1.3.6.1.9.10", SNMP_NOSUCHINSTANCE, nullptr, 0);
    r.add("1.3.6.1.9.11", ASN_OPAQUE, "op", 2);

    // The caller's PDU has more bindings than the answer, of other kinds.
    Pdu pdu = request(ILusPdu::PDU_GET, std::vector<std::string>(13, "1.3.6.1.2.1.1.1.0"));
    Target target = v3_target(user_named("shaaes"), V3Spec{});
    // The caller's 13 NULL bindings must be replaced rather than filled up: 11 remain, each with
    // the name, the syntax and the value of the answer.
    ASSERT_EQ(r.convert(pdu.get(), target.get()), 0);

    EXPECT_EQ(pdu->get_type(), ILusPdu::PDU_RESPONSE);
    EXPECT_EQ(pdu->get_request_id(), 4242);
    EXPECT_EQ(pdu->get_error_status(), 0);
    ASSERT_EQ(binding_count(pdu.get()), 11u);
    EXPECT_EQ(oid_at(pdu.get(), 0), "1.3.6.1.9.1");
    EXPECT_EQ(oid_at(pdu.get(), 10), "1.3.6.1.9.11");
    const std::int32_t syntaxes[] = {
        ILusValue::SYNTAX_INTEGER,   ILusValue::SYNTAX_OCTETS,    ILusValue::SYNTAX_OID,
        ILusValue::SYNTAX_IPADDR,    ILusValue::SYNTAX_COUNTER32, ILusValue::SYNTAX_GAUGE32,
        ILusValue::SYNTAX_TIMETICKS, ILusValue::SYNTAX_COUNTER64, ILusValue::SYNTAX_NULL,
        ILusValue::SYNTAX_NOSUCHINSTANCE, ILusValue::SYNTAX_OPAQUE};
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(value_at(pdu.get(), i)->get_syntax(), syntaxes[i]) << i;
    EXPECT_EQ(value_at(pdu.get(), 0)->get_int32(), -5);
    std::size_t length = 0;
    const std::uint8_t* bytes = value_at(pdu.get(), 1)->get_bytes(&length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), octets);
    EXPECT_EQ(text_of_value(value_at(pdu.get(), 2)), "1.3.6.1.4.1.253.8");
    EXPECT_EQ(text_of_value(value_at(pdu.get(), 3)), "127.0.0.7");
    EXPECT_EQ(value_at(pdu.get(), 4)->get_uint32(), 4000000000u);
    EXPECT_EQ(value_at(pdu.get(), 7)->get_high32(), 1u);
    EXPECT_EQ(value_at(pdu.get(), 7)->get_low32(), 2u);
    // The noSuchInstance binding has status 0 too: the exception shows in the value's syntax,
    // while binding statuses follow the error status of the header.
    EXPECT_EQ(statuses(pdu.get()), std::vector<std::int32_t>(11, 0));

    ILusV3Target* v3 = target->as_v3();
    EXPECT_EQ(target->get_version(), ILusSnmpTarget::VERSION_3);
    // The fixture stored Net-SNMP's AUTHNOPRIV, which is 2 there because Net-SNMP counts its
    // levels from 1. The library's level for the same thing is 1, so the number is mapped, not
    // copied.
    EXPECT_EQ(v3->get_security_level(), 1);  // Net-SNMP's authNoPriv
    EXPECT_STREQ(v3->get_security_name(), "shaaes");
    EXPECT_STREQ(v3->get_context_name(), "ctx");
    EXPECT_TRUE(v3->get_engine_id()->equals("\x80\x00\x1f\x88\x04zil", 8));
    ASSERT_NE(target->get_address(), nullptr);
    EXPECT_STREQ(target->get_address()->get_address_text(), "127.0.0.5");
    EXPECT_EQ(target->get_address()->get_port(), 0);
}

TEST(V3ResponseConvert, ErrorStatusMarksTheBindings) {
    struct Case {
        long status;
        long index;
        std::int32_t stored;
        std::vector<std::int32_t> statuses;
    };
    // The error index counts from 1. Status 5 at index 2 marks the second binding with 5 and its
    // neighbours with 100. Status 25 is no SNMP error status, so 100 is stored in the header and
    // in all three bindings, while the index stays 1.
    const Case cases[] = {
        {5, 2, 5, {100, 5, 100}},
        {25, 1, 100, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        CLusV3EngineScope engine;
        ResponseFixture r;
        r.pdu->errstat = c.status;
        r.pdu->errindex = c.index;
        for (const char* name : {"1.3.6.1.9.1", "1.3.6.1.9.2", "1.3.6.1.9.3"}) r.add(name, ASN_NULL, nullptr, 0);
        // One binding here against three in the answer: the list has to grow, the opposite of
        // ValuesTargetAndHeader.
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.9.1"});
        Target target = v3_target(user_named("noauth"), V3Spec{});
        ASSERT_EQ(r.convert(pdu.get(), target.get()), 0);
        EXPECT_EQ(pdu->get_error_status(), c.stored);
        EXPECT_EQ(pdu->get_error_index(), c.index);
        EXPECT_EQ(statuses(pdu.get()), c.statuses);
    }
}

TEST(V3ResponseConvert, Refusals) {
    struct Case {
        const char* what;
        long version;
        int level;
        u_char type;
        std::int32_t expected;
    };
    // Each row spoils one thing and keeps the rest acceptable, so the result can be traced to it.
    // Net-SNMP's levels run from 1 to 3, which makes 0 and 4 the nearest values outside. A bad
    // variable gives kLoadFailed, a bad header kInvalidArg.
    const Case cases[] = {
        {"unknown variable type", SNMP_VERSION_3, 1, 0x78, luc::kLoadFailed},
        {"not SNMPv3", SNMP_VERSION_2c, 1, ASN_NULL, luc::kInvalidArg},
        {"level 0", SNMP_VERSION_3, 0, ASN_NULL, luc::kInvalidArg},
        {"level 4", SNMP_VERSION_3, 4, ASN_NULL, luc::kInvalidArg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLusV3EngineScope engine;
        ResponseFixture r;
        r.pdu->version = c.version;
        r.pdu->securityLevel = c.level;
        // ASN_NULL has to have length 0; the unknown type gets four bytes, so that it carries
        // content the reader could have tried to convert.
        r.add("1.3.6.1.9.1", c.type, "\x01\x02\x03\x04", c.type == ASN_NULL ? 0 : 4);
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.9.1"});
        Target target = v3_target(user_named("noauth"), V3Spec{});
        EXPECT_EQ(r.convert(pdu.get(), target.get()), c.expected);
    }
}

// ---- peer names, error mapping ----------------------------------------

TEST(V3PeerName, ByProtocolAndPort) {
    struct Case {
        const char* text;
        std::uint16_t address_port;
        std::uint16_t target_port;
        const char* expected;
    };
    // The port comes from the address or, when that is 0, from the target; with both 0 the name
    // has none. IPv6 is put in brackets because its own colons could not be told from the one
    // before the port, and IPX separates the port with a slash.
    const Case cases[] = {
        {"fe80::1", 161, 0, "udp6:[fe80::1]:161"},
        {"::1", 0, 0, "udp6:[::1]"},
        {"127.0.0.1", 0, 1161, "127.0.0.1:1161"},
        {"127.0.0.1", 0, 0, "127.0.0.1"},
        {"0000000a:000000000001", 36879, 0, "ipx:0000000a:000000000001/36879"},
    };
    for (const Case& c : cases) {
        Address a = address(c.text, c.address_port);
        ASSERT_NE(a, nullptr) << c.text;
        char name[160];
        ASSERT_EQ(NLusV3Engine::peer_name(a.get(), c.target_port, name, sizeof name), 0) << c.text;
        EXPECT_STREQ(name, c.expected);
    }
    // An address object that was never given an address is refused just like a null pointer.
    Address none(luc_create_network_address());
    char name[160];
    EXPECT_EQ(NLusV3Engine::peer_name(none.get(), 161, name, sizeof name), luc::kInvalidArg);
    EXPECT_EQ(NLusV3Engine::peer_name(nullptr, 161, name, sizeof name), luc::kInvalidArg);
    Address long_text = address("fe80::1", 161);
    // "udp6:[fe80::1]:161" needs 18 characters and a NUL. With room for 8 the call fails instead
    // of returning a shortened name, which could point to another peer.
    EXPECT_EQ(NLusV3Engine::peer_name(long_text.get(), 0, name, 8), luc::kInvalidArg);
}

TEST(V3ErrorMap, NetSnmpErrorsAndCodes) {
    // Several Net-SNMP errors share one library code: user, authentication and decryption errors
    // give -214, but a message outside the time window gives -250 like a parse error. Codes
    // without an entry of their own, such as -999, fall back to -200.
    const std::pair<std::int32_t, std::int32_t> errors[] = {
        {SNMPERR_SUCCESS, 0},          {SNMPERR_BAD_ADDRESS, -2},       {SNMPERR_VAR_TYPE, -2},
        {SNMPERR_MALLOC, -3},          {SNMPERR_JUST_A_CONTEXT_PROBE, -10},
        {SNMPERR_TIMEOUT, -203},       {SNMPERR_BAD_RECVFROM, -204},    {SNMPERR_UNKNOWN_ENG_ID, -204},
        {SNMPERR_BAD_SENDTO, -205},    {SNMPERR_UNKNOWN_USER_NAME, -214},
        {SNMPERR_AUTHENTICATION_FAILURE, -214}, {SNMPERR_DECRYPTION_ERR, -214},
        {SNMPERR_USM_AUTHENTICATIONFAILURE, -214}, {SNMPERR_BAD_PARSE, -250},
        {SNMPERR_USM_NOTINTIMEWINDOW, -250}, {SNMPERR_PROTOCOL, -250},
        {SNMPERR_GENERR, -200},        {SNMPERR_ABORT, -200},           {-999, -200},
    };
    for (const auto& [net, expected] : errors) EXPECT_EQ(NLusV3Map::error(net), expected) << net;
    EXPECT_EQ(NLusV3Map::pdu_type_of(0xA8), ILusPdu::PDU_REPORT);
    // 0xA4 is the version 1 trap, which has no library type on this path; -1 says so.
    EXPECT_EQ(NLusV3Map::pdu_type_of(0xA4), -1);
    EXPECT_EQ(NLusV3Map::error_status(18), 18);
    // 18 is the highest error status SNMP defines and passes unchanged. Values outside the range
    // become 100, as 25 does in ErrorStatusMarksTheBindings.
    EXPECT_EQ(NLusV3Map::error_status(-1), 100);
}

// ---- checks before anything is sent -----------------------------------

TEST(V3SendChecks, BadTargetsAndArguments) {
    // Nothing listens on this port; every case must fail before a wait.
    const V3Spec silent{"127.0.0.1", 9, 5000, 3, ""};
    Session session = v3_session();
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(ILusSnmpTarget*);
        std::int32_t expected;
    };
    const Case cases[] = {
        {"version 1", [](ILusSnmpTarget* t) { t->set_version(ILusSnmpTarget::VERSION_2C); }, luc::kInvalidArg},
        {"level 7", [](ILusSnmpTarget* t) { t->as_v3()->set_security_level(7); }, luc::kInvalidArg},
        {"auth protocol 0", [](ILusSnmpTarget* t) { t->as_v3()->set_auth_protocol(0); }, luc::kInvalidArg},
        {"priv protocol 3", [](ILusSnmpTarget* t) { t->as_v3()->set_priv_protocol(3); }, luc::kInvalidArg},
        {"no address", [](ILusSnmpTarget* t) { t->set_address(nullptr); }, luc::kInvalidArg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target target = v3_target(user_named("shaaes"), silent);
        // Applied to a new, otherwise complete target in each round, so no change carries over
        // into the next case.
        c.change(target.get());
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        const auto start = lus_session::tick_ms();
        EXPECT_EQ(session->send_sync(pdu.get(), target.get()), c.expected);
        // A single wait would last the 5000 ms of the silent target, so staying under 4000 ms
        // shows that the call returned without waiting for an answer.
        EXPECT_LT(lus_session::tick_ms() - start, 4000);
    }

    Pdu ipv6 = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"}, lus_create_value(ILusValue::SYNTAX_IPV6ADDR));
    Target target = v3_target(user_named("shaaes"), silent);
    EXPECT_EQ(session->send_sync(ipv6.get(), target.get()), luc::kNotSupported);

    // A community target is not supported by this session at all, whereas a version 3 target whose
    // version was changed, as in the first case above, counts as an invalid argument.
    Target community = community_target(TargetSpec{"127.0.0.1", 9});
    Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
    EXPECT_EQ(session->send_sync(pdu.get(), community.get()), luc::kNotSupported);
    EXPECT_EQ(session->send_sync(nullptr, target.get()), luc::kInvalidArg);
    // The cast selects the overload that takes a packet.
    EXPECT_EQ(session->send_sync(static_cast<ILusSnmpPacket*>(nullptr)), luc::kInvalidArg);
    ILusSnmpPacketList* list = nullptr;
    EXPECT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), nullptr), luc::kInvalidArg);
    EXPECT_EQ(session->send_broad_cast_sync(static_cast<ILusSnmpPacket*>(nullptr), &list), luc::kInvalidArg);
}

}  // namespace
