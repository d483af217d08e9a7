// Decoder behaviour: accepted forms, every format error with its log line,
// decoding into existing objects, traps, the header-only peek.
#include <string>

#include "snmp/ber/ber_test_util.h"
#include "snmp/model/varbind_list.h"

namespace bertest {
namespace {

using S = ILusValue::ESyntax;

// Tag, definite length and content (hex in, hex out) for building inputs.
std::string tlv(std::uint8_t tag, const std::string& content_hex) {
    // The length counts decoded bytes, not hex digits, and takes the shortest definite form: 5
    // bytes give 05, 200 give 81C8, 300 give 82012C. Content above 65535 bytes must not be passed,
    // since the last form has room for four digits and a longer number would break the message
    // apart.
    const std::size_t n = from_hex(content_hex).size();
    char head[16];
    if (n < 0x80) {
        std::snprintf(head, sizeof head, "%02X%02X", tag, static_cast<unsigned>(n));
    } else if (n < 0x100) {
        std::snprintf(head, sizeof head, "%02X81%02X", tag, static_cast<unsigned>(n));
    } else {
        std::snprintf(head, sizeof head, "%02X82%04X", tag, static_cast<unsigned>(n));
    }
    return head + content_hex;
}

const std::string kHeader = "020107 020100 020100";  // request id 7, no error
const std::string kSysDescr = "06082B06010201010100";  // OID 1.3.6.1.2.1.1.1.0

// Builds from the inside out, so each enclosing length is computed from what it holds and a wrong
// inner length has to be written by hand. The defaults make an SNMPv2c response (version 1, tag
// A2) with the community public.
std::string message(const std::string& bindings, std::uint8_t pdu_tag = 0xA2, const std::string& header = kHeader,
                    const std::string& version = "020101") {
    return tlv(0x30, version + tlv(0x04, "7075626C6963") + tlv(pdu_tag, header + tlv(0x30, bindings)));
}

std::string binding(const std::string& value, const std::string& oid = kSysDescr) { return tlv(0x30, oid + value); }

// The lengths nest as 38, 25, 14 and 12 bytes; with the outer two-byte header that makes 40. Keep
// one space between bytes and none at the end, because get40_without_last() cuts by characters.
const char* const kGet40 =
    "30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 "
    "01 01 00 05 00";

struct Decoded {
    std::int32_t status;
    Owned<ILusPdu> pdu;
    Owned<ILusSnmpTarget> target;
};

// Decodes into a fresh PDU and a fresh target, so no test sees leftovers of another. The raw
// packet goes out of scope on return while the tests read the PDU afterwards, so decoded values
// must not point into its bytes.
Decoded decode_hex(const std::string& hex, std::int32_t kind = 0) {
    Owned<ILusRawPacket> raw = received(from_hex(hex));
    Decoded out{0, Owned<ILusPdu>(lus_create_pdu()), Owned<ILusSnmpTarget>(lus_create_target(0))};
    out.status = NLusTransStream::decode(registry(), raw.get(), out.pdu.get(), out.target.get(), kind);
    return out;
}

struct FormatCase {
    // Becomes the last part of the test name through the lambda below, so it must be unique in the
    // list and hold only letters, digits and underscores.
    const char* name;
    std::string hex;
    std::int32_t status;
    const char* line;  // expected log line, or null
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormatCase. Without it a case would be printed as a dump of the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class BerDecodeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(BerDecodeFormatTest, StatusAndLogLine) {
    const FormatCase& c = GetParam();
    // Taken before the decode so that the line looked for below comes from this run and not from
    // an earlier case.
    snmp_log().take();
    const Decoded out = decode_hex(c.hex);
    EXPECT_EQ(c.status, out.status);
    if (c.line != nullptr) {
        EXPECT_TRUE(snmp_log().saw(c.line)) << c.line;
    }
}

std::string get40_plus(const std::string& extra) { return std::string(kGet40) + extra; }
std::string get40_without_last() {
    std::string hex = kGet40;
    // Three characters are one space and two digits, that is one byte: 39 bytes remain while the
    // outer header still promises 40 in all.
    return hex.substr(0, hex.size() - 3);
}

// tlv() would set every length right, so the cases on lengths write theirs by hand.
// BindingLengthWrong claims 0D = 13 where OID and NULL take 10 + 2 = 12; the 3000 behind them
// supplies bytes, so the length is at fault and not a shortage of data. PduLengthWrong claims 14
// for 25 bytes. In OidSubidPastItsLength the byte 86 has its continuation bit set but is the last
// one the length allows. The error status is accepted up to 18 (12 hex). An address of three bytes
// and a trap in SNMPv2c get other statuses than kDecodeFormat.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BerDecodeFormatTest,
    ::testing::Values(
        FormatCase{"SurplusBytesAreCut", get40_plus(" 01 02 03"), 0, "received packet is redundancy. be cut down."},
        FormatCase{"MissingLastByte", get40_without_last(), lus::kDecodeFormat,
                   "decode error: lack of received packet. can't go on decoding any more."},
        FormatCase{"Version3", message(binding("0500"), 0xA2, kHeader, "020103"), lus::kDecodeFormat,
                   "decode error: unsupported snmp version."},
        FormatCase{"PduTagA9", message(binding("0500"), 0xA9), lus::kDecodeFormat, "decode error: unknown pdu type."},
        FormatCase{"ErrorStatus19", message(binding("0500"), 0xA2, "020107 020113 020100"), lus::kDecodeFormat,
                   "decode error: error_status's value is wrong."},
        FormatCase{"ErrorStatusNegative", message(binding("0500"), 0xA2, "020107 0201FF 020100"),
                   lus::kDecodeFormat, "decode error: error_status's value is wrong."},
        FormatCase{"ErrorStatus18", message(binding("0500"), 0xA2, "020107 020112 020101"), 0, nullptr},
        FormatCase{"OidRunsPastTheData", message("3004 06022B86"), lus::kDecodeFormat,
                   "decode error. oid format is wrong."},
        FormatCase{"OidSubidPastItsLength", message(binding("0500", "0601 8601")), lus::kDecodeFormat, nullptr},
        FormatCase{"Counter64PastTheData", message("300F 06082B06010201010100 46050102"), lus::kDecodeFormat,
                   "decode error: counter64 format is wrong."},
        FormatCase{"ValueTag47", message(binding("4700")), lus::kDecodeFormat, "decode error: unknown asn type."},
        FormatCase{"ValueTag48", message(binding("4800")), lus::kDecodeFormat, "decode error: unknown asn type."},
        FormatCase{"PduLengthWrong",
                   tlv(0x30, "020101" + tlv(0x04, "70") + "A2 0E" + kHeader + tlv(0x30, binding("0500"))),
                   lus::kDecodeFormat, "decode error: pdu length is wrong."},
        FormatCase{"EmptyBindingList", message(""), 0, nullptr},
        FormatCase{"ListLengthShort",
                   tlv(0x30, "020101" + tlv(0x04, "70") + tlv(0xA2, kHeader + "3001" + binding("0500"))),
                   lus::kDecodeFormat, "decode error: length of var bind list is wrong."},
        FormatCase{"BindingLengthWrong", message("300D" + kSysDescr + "0500" + "3000"), lus::kDecodeFormat,
                   "decode error: length of var bind is wrong."},
        FormatCase{"IndefiniteLength", "3080 020101 0400 A2 00 0000", lus::kDecodeFormat, nullptr},
        FormatCase{"LongFormWithLeadingZeros",
                   "30 84 00 00 00 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C "
                   "06 08 2B 06 01 02 01 01 01 00 05 00",
                   0, nullptr},
        FormatCase{"NotASequence", "31 03 02 01 00", lus::kDecodeFormat, nullptr},
        FormatCase{"Empty", "", lus::kDecodeFormat, nullptr},
        FormatCase{"NullWithContent", message(binding("050100")), lus::kDecodeFormat, nullptr},
        FormatCase{"IpAddressOfThreeBytes", message(binding("4003010203")), luc::kInvalidArg, nullptr},
        FormatCase{"FiveByteIntegerWithoutZero", message(binding("02050100000000")), lus::kDecodeFormat, nullptr},
        FormatCase{"OctetStringPastTheData", message("300E 06082B06010201010100 040461"), lus::kDecodeFormat,
                   nullptr},
        FormatCase{"TrapInV2c", message(binding("0500"), 0xA7), luc::kNotSupported, nullptr},
        FormatCase{"V1TrapTagInV2c", message(binding("0500"), 0xA4), luc::kNotSupported, nullptr}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct ValueCase {
    const char* name;
    std::string element;
    std::int32_t syntax;
    const char* text;  // text form of the decoded value
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class BerDecodeValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BerDecodeValueTest, ReadsTheValue) {
    const ValueCase& c = GetParam();
    const Decoded out = decode_hex(message(binding(c.element)));
    ASSERT_EQ(0, out.status);
    ILusValue* value = out.pdu->get_varbind_list()->at(0)->get_value();
    ASSERT_EQ(c.syntax, value->get_syntax());
    Owned<ILusBuffer> text(value->to_text());
    EXPECT_STREQ(c.text, text->length() != 0 ? text->data() : "");
}

// Integers keep their low 32 bits with the sign carried on: FF FF 7F is -129, 00 FF FF FF FF is
// -1, and a Gauge32 of 80 becomes FFFFFF80 = 4294967168. Empty contents read as 0, or as an OID
// without arcs. The first OID subidentifier holds two arcs: 81 34 is 1 * 128 + 52 = 180 = 2 * 40 +
// 100, hence 2.100, and 78 is 120 = 80 + 40, hence 2.40.
INSTANTIATE_TEST_SUITE_P(
    Elements, BerDecodeValueTest,
    ::testing::Values(ValueCase{"IntFiveBytes", "02 05 00 FF FF FF FF", S::SYNTAX_INTEGER, "-1"},
                      ValueCase{"IntEmpty", "02 00", S::SYNTAX_INTEGER, "0"},
                      ValueCase{"IntSixBytes", "02 06 00 00 00 00 00 05", S::SYNTAX_INTEGER, "5"},
                      ValueCase{"IntMinusOne", "02 01 FF", S::SYNTAX_INTEGER, "-1"},
                      ValueCase{"IntLeadingOnes", "02 03 FF FF 7F", S::SYNTAX_INTEGER, "-129"},
                      ValueCase{"GaugeFiveBytes", "42 05 00 FF FF FF FF", S::SYNTAX_GAUGE32, "4294967295"},
                      ValueCase{"GaugeSignBitSet", "42 01 80", S::SYNTAX_GAUGE32, "4294967168"},
                      ValueCase{"TimeTicks", "43 02 04 D2", S::SYNTAX_TIMETICKS, "1234"},
                      ValueCase{"Counter32", "41 01 07", S::SYNTAX_COUNTER32, "7"},
                      ValueCase{"Counter64Max", "46 09 00 FF FF FF FF FF FF FF FF", S::SYNTAX_COUNTER64,
                                "18446744073709551615"},
                      ValueCase{"Counter64Short", "46 03 01 02 03", S::SYNTAX_COUNTER64, "66051"},
                      ValueCase{"Counter64Empty", "46 00", S::SYNTAX_COUNTER64, "0"},
                      ValueCase{"Oid2_100_3", "06 03 81 34 03", S::SYNTAX_OID, "2.100.3"},
                      ValueCase{"Oid1_3", "06 01 2B", S::SYNTAX_OID, "1.3"},
                      ValueCase{"Oid2_40", "06 01 78", S::SYNTAX_OID, "2.40"},
                      ValueCase{"OidEmpty", "06 00", S::SYNTAX_OID, ""},
                      ValueCase{"OidLargeArc", "06 06 2B 8F FF FF FF 7F", S::SYNTAX_OID, "1.3.4294967295"},
                      ValueCase{"IpAddress", "40 04 C0 A8 00 01", S::SYNTAX_IPADDR, "192.168.0.1"},
                      ValueCase{"Octets", "04 02 61 62", S::SYNTAX_OCTETS, "ab"},
                      ValueCase{"Opaque", "44 01 41", S::SYNTAX_OPAQUE, "A"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// Tags 80, 81 and 82 carry no content, like NULL, so the syntax alone tells the four values apart.
// One message holds them all to show that their order is kept.
TEST(BerDecoder, ExceptionsAndNull) {
    const Decoded out =
        decode_hex(message(binding("8000") + binding("8100") + binding("8200") + binding("0500")));
    ASSERT_EQ(0, out.status);
    ILusVarBindList* list = out.pdu->get_varbind_list();
    ASSERT_EQ(4u, list->count());
    EXPECT_EQ(S::SYNTAX_NOSUCHOBJECT, list->at(0)->get_value()->get_syntax());
    EXPECT_EQ(S::SYNTAX_NOSUCHINSTANCE, list->at(1)->get_value()->get_syntax());
    EXPECT_EQ(S::SYNTAX_ENDOFMIBVIEW, list->at(2)->get_value()->get_syntax());
    EXPECT_EQ(S::SYNTAX_NULL, list->at(3)->get_value()->get_syntax());
}

TEST(BerDecoder, VeryLongOidsComeBackWhole) {
    // Texts far longer than one chunk of the decoder's arc text.
    for (int arcs : {60, 200, 1000}) {
        std::string text = "1.3";
        for (int i = 0; i < arcs; ++i) text += "." + std::to_string(i % 2 ? 4294967295u : i);
        Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_RESPONSE, 1, {{text, S::SYNTAX_OID, text}});
        // The limit must hold the longest case: 1000 arcs take 500 * 5 + 64 * 1 + 436 * 2 = 3436
        // bytes, and the message carries them twice, as name and as value.
        Owned<ILusSnmpTarget> target = make_target(1, "public", 65535);
        const Encoded out = encode(pdu.get(), target.get());
        ASSERT_EQ(0, out.status);
        const Decoded back = decode_hex(to_hex(out.bytes));
        ASSERT_EQ(0, back.status);
        ILusVarBind* binding = back.pdu->get_varbind_list()->at(0);
        EXPECT_EQ(text, binding->get_oid()->text());
        EXPECT_EQ(text, binding->get_value()->as_oid()->text());
        // The 1 and the 3 share one encoded byte but count as two arcs.
        EXPECT_EQ(static_cast<std::size_t>(arcs + 2), binding->get_oid()->length());
    }
}

// The community is four bytes on the wire, 61 62 00 63; the text handed out stops before the 00,
// so the 63 is not seen.
TEST(BerDecoder, CommunityEndsAtItsFirstNulAndVersionReachesTheTarget) {
    const std::string hex =
        tlv(0x30, "020100" + tlv(0x04, "61620063") + tlv(0xA2, kHeader + tlv(0x30, binding("0500"))));
    const Decoded out = decode_hex(hex);
    ASSERT_EQ(0, out.status);
    EXPECT_STREQ("ab", out.target->as_community()->get_community());
    EXPECT_EQ(0, out.target->get_version());
}

// Decoding into a filled PDU works position by position: objects already there are reused where
// they fit, bindings beyond the reply are dropped and further ones are appended. The pointers
// taken below tell reuse from replacement.
TEST(BerDecoder, ReplyIsDecodedIntoTheRequestReusingMatchingObjects) {
    // Request of three bindings: NULL, NULL, INTEGER.
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GETNEXT, 7,
                                  {{"1.3.6.1.9", S::SYNTAX_NULL, ""},
                                   {"1.3.6.1.9", S::SYNTAX_INTEGER, "0"},
                                   {"1.3.6.1.9", S::SYNTAX_INTEGER, "0"}});
    ILusVarBindList* list = pdu->get_varbind_list();
    ILusVarBind* first = list->at(0);
    ILusOid* first_oid = first->get_oid();
    // This value starts as an INTEGER and the reply has an INTEGER in the same place, the case in
    // which the object is kept and overwritten.
    ILusValue* second_value = list->at(1)->get_value();

    // Two bindings come back: an OCTET STRING and an INTEGER.
    Owned<ILusRawPacket> raw = received(from_hex(message(binding("040161") + binding("02012A"))));
    Owned<ILusSnmpTarget> target = make_target(1, "old");
    // Kind -1 is accepted here because a target already exists; the decode replaces its community,
    // old, with the one received.
    ASSERT_EQ(0, NLusTransStream::decode(registry(), raw.get(), pdu.get(), target.get(), -1));
    ASSERT_EQ(2u, list->count());
    EXPECT_EQ(first, list->at(0));
    EXPECT_EQ(first_oid, list->at(0)->get_oid());
    EXPECT_STREQ("1.3.6.1.2.1.1.1.0", first_oid->text());
    EXPECT_EQ(S::SYNTAX_OCTETS, list->at(0)->get_value()->get_syntax());
    EXPECT_EQ(second_value, list->at(1)->get_value());
    EXPECT_EQ(42, second_value->get_int32());
    EXPECT_EQ(ILusPdu::PDU_RESPONSE, pdu->get_type());
    EXPECT_STREQ("public", target->as_community()->get_community());

    // Four bindings into the two: two are appended.
    Owned<ILusRawPacket> four =
        received(from_hex(message(binding("0500") + binding("0500") + binding("0500") + binding("0500"))));
    ASSERT_EQ(0, NLusTransStream::decode(registry(), four.get(), pdu.get(), target.get(), -1));
    EXPECT_EQ(4u, list->count());
}

// The error index counts from 1: with status 2 and index 2 the second binding gets 2 and the
// others 100. Index 0 names no binding, so all three get 100. Without an error all three get 0.
TEST(BerDecoder, BindingStatusesFollowTheErrorOfTheReply) {
    struct Case {
        std::string header;
        std::int32_t statuses[3];
    };
    const Case cases[] = {
        {"020107 020102 020102", {100, 2, 100}},
        {"020107 020102 020100", {100, 100, 100}},
        {"020107 020100 020100", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Decoded out = decode_hex(message(binding("0500") + binding("0500") + binding("0500"), 0xA2, c.header));
        ASSERT_EQ(0, out.status) << c.header;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.statuses[i], out.pdu->get_varbind_list()->at(i)->get_status()) << c.header << " " << i;
        }
    }
}

std::string v1_trap(const std::string& enterprise, const std::string& generic, const std::string& specific) {
    const std::string body = enterprise + "4004 00000000" + generic + specific + "4302 04D2" + tlv(0x30, "");
    return tlv(0x30, "020100" + tlv(0x04, "70") + tlv(0xA4, body));
}

// Generic 6 keeps the enterprise and appends 0 and the specific number. Generic 0 to 5 takes the
// standard prefix 1.3.6.1.6.3.1.1.5, then 0, then the generic number plus 1, so 5 ends in 6; the
// enterprise and the specific number (9 in the second case) leave no trace. The numbers 7 and -1
// are refused.
TEST(BerDecoder, V1TrapFieldsBecomeTheEnterpriseOid) {
    // The last three bytes are one arc: 6 * 16384 + 13 * 128 + 31 = 99999.
    const std::string enterprise = "0608 2B06010401868D1F";  // 1.3.6.1.4.1.99999
    struct Case {
        std::string generic;
        std::string specific;
        std::int32_t status;
        const char* result;
    };
    const Case cases[] = {
        {"020106", "020107", 0, "1.3.6.1.4.1.99999.0.7"},
        {"020100", "020109", 0, "1.3.6.1.6.3.1.1.5.0.1"},
        {"020105", "020100", 0, "1.3.6.1.6.3.1.1.5.0.6"},
        {"020107", "020100", lus::kDecodeFormat, nullptr},
        {"0201FF", "020100", lus::kDecodeFormat, nullptr},
    };
    for (const Case& c : cases) {
        snmp_log().take();
        const Decoded out = decode_hex(v1_trap(enterprise, c.generic, c.specific));
        ASSERT_EQ(c.status, out.status) << c.generic;
        // Holds for the refused cases as well: by the time the decode gives up on the generic
        // number, the PDU type is already set.
        EXPECT_EQ(ILusPdu::PDU_TRAP, out.pdu->get_type());
        if (c.result == nullptr) {
            EXPECT_TRUE(snmp_log().saw("decode error: generic trap No. > 6. "));
            continue;
        }
        EXPECT_STREQ(c.result, out.pdu->get_enterprise()->text());
        EXPECT_EQ(1234u, out.pdu->get_timestamp()->get_uint32());
    }
    // An agent address of another length than 4.
    const std::string bad_addr = tlv(0x30, "020100" + tlv(0x04, "70") +
                                               tlv(0xA4, enterprise + "4003 000000" + "020106 020101 430100 3000"));
    EXPECT_EQ(luc::kInvalidArg, decode_hex(bad_addr).status);
}

// The packet starts with neither PDU nor target. With kind 0 decoding creates both; the other
// kinds tried here are refused although the bytes are the valid message kGet40.
TEST(BerDecoder, MissingTargetIsCreatedOnlyForKindZero) {
    const Bytes bytes = from_hex(kGet40);
    struct Case {
        std::int32_t kind;
        std::int32_t status;
    };
    for (const Case& c : {Case{0, 0}, Case{-1, luc::kInvalidArg}, Case{1, luc::kInvalidArg}}) {
        snmp_log().take();
        Owned<ILusRawPacket> raw = received(bytes);
        Owned<ILusSnmpPacket> packet(lus_create_packet());
        EXPECT_EQ(c.status, registry()->decode_packet(raw.get(), packet.get(), c.kind)) << c.kind;
        if (c.status == 0) {
            ASSERT_NE(nullptr, packet->get_target());
            EXPECT_STREQ("public", packet->get_target()->as_community()->get_community());
            ASSERT_NE(nullptr, packet->get_pdu());
            EXPECT_EQ(1, packet->get_pdu()->get_request_id());
        }
        if (c.kind == -1) {
            EXPECT_TRUE(snmp_log().saw("decode error: unknown translate type."));
        }
    }
}

// The bytes are a valid SNMPv1 message, so the refusal rests on the kind of target passed in.
TEST(BerDecoder, V3TargetIsRefused) {
    Owned<ILusRawPacket> raw = received(from_hex(kGet40));
    Owned<ILusPdu> pdu(lus_create_pdu());
    Owned<ILusSnmpTarget> v3(lus_create_v3_target()->as_target());
    EXPECT_EQ(luc::kNotSupported, NLusTransStream::decode(registry(), raw.get(), pdu.get(), v3.get(), -1));
}

// peek does not need a sound binding list, so the outcome of a reply can be told even if its list
// is broken. Both outputs start at -1, which neither expected value equals, to show that they are
// written.
TEST(BerPeek, ReadsTheHeaderEvenWhenTheBindingsAreMalformed) {
    std::int32_t error_status = -1;
    std::int32_t request_id = -1;
    // tooBig with a binding list whose length is wrong.
    const std::string too_big =
        tlv(0x30, "020101" + tlv(0x04, "70") + tlv(0xA2, "0202012C 020101 020100" + std::string("3005 0500")));
    Owned<ILusRawPacket> raw = received(from_hex(too_big));
    ASSERT_EQ(0, NLusTransStream::peek(registry(), raw.get(), &error_status, &request_id, 0));
    EXPECT_EQ(1, error_status);
    EXPECT_EQ(300, request_id);
    // The full decode of the same datagram fails.
    EXPECT_EQ(lus::kDecodeFormat, decode_hex(too_big).status);

    Owned<ILusRawPacket> garbage = received(from_hex("02 01 00"));
    EXPECT_EQ(lus::kDecodeFormat, NLusTransStream::peek(registry(), garbage.get(), &error_status, &request_id, 0));
    Owned<ILusRawPacket> fine = received(from_hex(kGet40));
    // Unlike decode(), peek is given no target, and kind -1 is refused even for a good message.
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::peek(registry(), fine.get(), &error_status, &request_id, -1));
}

}  // namespace
}  // namespace bertest
