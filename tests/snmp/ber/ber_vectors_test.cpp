// Byte-exact wire vectors: each message is encoded from objects and compared
// with bytes produced by an independent encoder, then decoded back into fresh
// objects and compared field by field.
#include <string>
#include <vector>

#include "snmp/ber/ber_test_util.h"

namespace bertest {
namespace {

// One case for both directions: the fields describe the objects and hex is the message they must
// become. The last two members default to null, so rows that are not traps leave them out.
struct Vector {
    const char* name;
    std::int32_t version;
    const char* community;  // null: no community text
    std::int32_t type;
    std::int32_t request_id;
    std::int32_t error_status;
    std::int64_t error_index;
    std::vector<Bind> binds;
    std::string hex;
    const char* enterprise = nullptr;  // traps: E.0.N
    const char* timestamp = nullptr;
};

// GoogleTest finds this through the namespace of the type and prints the case name; without it a
// failing case would be shown as a dump of the bytes of the struct.
void PrintTo(const Vector& c, std::ostream* os) { *os << c.name; }

constexpr std::int32_t kV1 = ILusSnmpTarget::VERSION_1;
constexpr std::int32_t kV2c = ILusSnmpTarget::VERSION_2C;
using S = ILusValue::ESyntax;
using P = ILusPdu::EPduType;

// The arcs sit on both sides of the points where the base-128 form gains a byte: 127 is 7F and 128
// is 81 00, 16383 is FF 7F and 16384 is 81 80 00. The largest arc, 4294967295, takes five bytes,
// 8F FF FF FF 7F.
std::string long_oid() {
    std::string oid = "1.3.6.1.4.1.4294967295.16383.16384.2097151.2097152.268435455.268435456.0.127.128";
    // Forty more one-byte arcs bring the OID content to 75 bytes, the 4B after the tag 06 in the
    // LongOidLargeArcs row.
    for (int i = 1; i <= 40; ++i) oid += "." + std::to_string(i);
    return oid;
}

std::vector<Bind> counters() {
    std::vector<Bind> binds;
    for (int i = 1; i <= 20; ++i) {
        // The values run from 1000 (03 E8) to 20000 (4E 20). All have the top bit clear, so each
        // fits in two content bytes with no leading zero; counters_hex() relies on that.
        binds.push_back({"1.3.6.1.2.1.2.2.1.10." + std::to_string(i), S::SYNTAX_COUNTER32, std::to_string(i * 1000)});
    }
    return binds;
}

// Assembles the expected message from text alone, without the codec, so it can serve as a
// reference. It must be kept in step with counters(): same count, OIDs and values.
std::string counters_hex() {
    static const char* kValues[] = {"03E8", "07D0", "0BB8", "0FA0", "1388", "1770", "1B58", "1F40", "2328", "2710",
                                    "2AF8", "2EE0", "32C8", "36B0", "3A98", "3E80", "4268", "4650", "4A38", "4E20"};
    // The lengths are fixed for 20 bindings of 18 bytes each: 360 is 0168 for the list, 373 is
    // 0175 for the PDU and 388 is 0184 for the message. Changing the number or size of the
    // bindings means changing all three.
    std::string hex = "3082018402010104067075626C6963A2820175020104020100020100308201 68";
    for (int i = 1; i <= 20; ++i) {
        char arc[3];
        // The last arc is at most 20, so it is a single byte on the wire and its two digits and
        // the NUL fill the array exactly.
        std::snprintf(arc, sizeof arc, "%02X", i);
        // Each binding is 30 10 followed by 16 bytes: a 12-byte OID element and a 4-byte counter
        // element. For i = 1 it ends in 01 41 02 03 E8.
        hex += std::string("3010060A2B060102010202010A") + arc + "4102" + kValues[i - 1];
    }
    return hex;
}

// The rows cover the three length forms in use: one byte up to 127, 81 xx up to 255 and 82 xx xx
// above, as in 82 01 2C for the 300-byte string. A trap's E.0.N is split on the wire:
// 1.3.6.1.4.1.99999.0.7 becomes the enterprise without 0.7, generic 6 and specific 7, while
// 1.3.6.1.6.3.1.1.5.0.3 becomes 1.3.6.1.6.3.1.1.5 with generic 2, one less than N, and specific 0.
std::vector<Vector> vectors() {
    return {
        {"GetV1", kV1, "public", P::PDU_GET, 1, 0, 0, {{"1.3.6.1.2.1.1.1.0", S::SYNTAX_NULL, ""}},
         "30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 "
         "01 01 00 05 00"},
        {"GetNextV2c", kV2c, "private", P::PDU_GETNEXT, 0x12345678, 0, 0,
         {{"1.3.6.1.2.1.43.11.1.1.6", S::SYNTAX_NULL, ""}, {"1.3.6.1.2.1.43.11.1.1.9", S::SYNTAX_NULL, ""}},
         "303C020101040770726976617465A12E0204123456780201000201003020300E060A2B060102012B0B0101060500300E060A2B0601"
         "02012B0B0101090500"},
        {"SetV1EveryKind", kV1, "write", P::PDU_SET, -5, 0, 0,
         {{"1.3.6.1.4.1.253.8.1.0", S::SYNTAX_INTEGER, "-129"},
          {"1.3.6.1.4.1.253.8.2.0", S::SYNTAX_OCTETS, "hello"},
          {"1.3.6.1.4.1.253.8.3.0", S::SYNTAX_OID, "2.100.3"},
          {"1.3.6.1.4.1.253.8.4.0", S::SYNTAX_IPADDR, "192.168.0.1"},
          {"1.3.6.1.4.1.253.8.5.0", S::SYNTAX_COUNTER32, "0"},
          {"1.3.6.1.4.1.253.8.6.0", S::SYNTAX_GAUGE32, "4294967295"},
          {"1.3.6.1.4.1.253.8.7.0", S::SYNTAX_TIMETICKS, "128"},
          {"1.3.6.1.4.1.253.8.8.0", S::SYNTAX_OPAQUE, std::string("\x00\x9f\x78", 3)},
          {"1.3.6.1.4.1.253.8.9.0", S::SYNTAX_INTEGER, "2147483647"}},
         "3081C602010004057772697465A381B90201FB0201000201003081AD3010060A2B06010401817D0801000202FF7F3013060A2B0601"
         "0401817D080200040568656C6C6F3011060A2B06010401817D08030006038134033012060A2B06010401817D0804004004C0A80001"
         "300F060A2B06010401817D0805004101003013060A2B06010401817D080600420500FFFFFFFF3010060A2B06010401817D08070043"
         "0200803011060A2B06010401817D0808004403009F783012060A2B06010401817D08090002047FFFFFFF"},
        {"ResponseV2cExceptionsCounter64", kV2c, "public", P::PDU_RESPONSE, 300, 2, 1,
         {{"1.3.6.1.2.1.1.5.0", S::SYNTAX_NOSUCHOBJECT, ""},
          {"1.3.6.1.2.1.1.6.0", S::SYNTAX_NOSUCHINSTANCE, ""},
          {"1.3.6.1.2.1.1.7.0", S::SYNTAX_ENDOFMIBVIEW, ""},
          {"1.3.6.1.2.1.31.1.1.1.6.1", S::SYNTAX_COUNTER64, "18446744073709551615"},
          {"1.3.6.1.2.1.31.1.1.1.6.2", S::SYNTAX_COUNTER64, "4294967296"},
          {"1.3.6.1.2.1.31.1.1.1.6.3", S::SYNTAX_COUNTER64, "127"}},
         "30818502010104067075626C6963A2780202012C020102020101306C300C06082B060102010105008000300C06082B060102010106"
         "008100300C06082B0601020101070082003018060B2B060102011F0101010601460900FFFFFFFFFFFFFFFF3014060B2B060102011F"
         "0101010602460501000000003010060B2B060102011F010101060346017F"},
        {"LongOidLargeArcs", kV2c, "public", P::PDU_GET, 2, 0, 0, {{long_oid(), S::SYNTAX_NULL, ""}},
         "306902010104067075626C6963A05C0201020201000201003051304F064B2B060104018FFFFFFF7FFF7F818000FFFF7F81808000FF"
         "FFFF7F8180808000007F81000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20212223242526272805"
         "00"},
        {"LongStringV1Response", kV1, "public", P::PDU_RESPONSE, 3, 0, 0,
         {{"1.3.6.1.2.1.1.1.0", S::SYNTAX_OCTETS, std::string(300, 'a')}},
         "3082015A02010004067075626C6963A282014B0201030201000201003082013E3082013A06082B060102010101000482012C" +
             repeat("61", 300)},
        {"TwentyBindings", kV2c, "public", P::PDU_RESPONSE, 4, 0, 0, counters(), counters_hex()},
        {"InformV2c", kV2c, "public", P::PDU_INFORM, 7, 0, 0, {{"1.3.6.1.2.1.1.3.0", S::SYNTAX_TIMETICKS, "0"}},
         "302702010104067075626C6963A61A020107020100020100300F300D06082B06010201010300430100"},
        {"ReportV2c", kV2c, "public", P::PDU_REPORT, 8, 0, 0, {{"1.3.6.1.6.3.15.1.1.4.0", S::SYNTAX_COUNTER32, "3"}},
         "302902010104067075626C6963A81C0201080201000201003011300F060A2B060106030F01010400410103"},
        {"NoCommunityEmptyOidValue", kV2c, nullptr, P::PDU_SET, 0, 0, 0, {{"1.3.6.1.2.1.1.2.0", S::SYNTAX_OID, ""}},
         "30 20 02 01 01 04 00 A3 19 02 01 00 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 01 02 00 06 00"},
        {"TrapV1Enterprise", kV1, "public", P::PDU_TRAP, 0, 0, 0, {{"1.3.6.1.2.1.1.3.0", S::SYNTAX_TIMETICKS, "5"}},
         "303802010004067075626C6963A42B06082B06010401868D1F400400000000020106020107430204D2300F300D06082B0601020101"
         "0300430105",
         "1.3.6.1.4.1.99999.0.7", "1234"},
        {"TrapV1Standard", kV1, "public", P::PDU_TRAP, 0, 0, 0, {{"1.3.6.1.2.1.1.3.0", S::SYNTAX_TIMETICKS, "5"}},
         "303702010004067075626C6963A42A06082B06010603010105400400000000020102020100430100300F300D06082B0601020101"
         "0300430105",
         "1.3.6.1.6.3.1.1.5.0.3", "0"},
    };
}

// Both tests below run once for each row of vectors() and share build(), so the objects that are
// encoded and those a decoded message is compared with come from the same description.
class BerVectorTest : public ::testing::TestWithParam<Vector> {
protected:
    Owned<ILusPdu> build() const {
        const Vector& v = GetParam();
        Owned<ILusPdu> pdu = make_pdu(v.type, v.request_id, v.binds, v.error_status, v.error_index);
        if (v.enterprise != nullptr) {
            // These are EXPECT checks because the ASSERT forms return without a value and cannot
            // be used in a function that returns the PDU.
            EXPECT_EQ(0, pdu->set_enterprise(make_oid(v.enterprise)->as_value()));
            EXPECT_EQ(0, pdu->set_timestamp(make_value(ILusValue::SYNTAX_TIMETICKS, v.timestamp)));
        }
        return pdu;
    }
};

TEST_P(BerVectorTest, EncodesToTheReferenceBytes) {
    const Vector& v = GetParam();
    Owned<ILusPdu> pdu = build();
    Owned<ILusSnmpTarget> target = make_target(v.version, v.community);
    const Encoded out = encode(pdu.get(), target.get());
    // Stops here on an error, since encode() leaves the bytes empty then and the comparison would
    // only add noise.
    ASSERT_EQ(0, out.status);
    // The reference goes through from_hex() and to_hex() as well, so its spacing and letter case
    // do not matter and a mismatch shows up as two readable hex lines.
    EXPECT_EQ(to_hex(from_hex(v.hex)), to_hex(out.bytes));
    // The codec also reports how many bindings it wrote; here that must be all of them.
    EXPECT_EQ(static_cast<std::int32_t>(v.binds.size()), out.count);
}

TEST_P(BerVectorTest, DecodesBackToTheSameContent) {
    const Vector& v = GetParam();
    Owned<ILusPdu> expected = build();
    // The input is the reference text and not the output of the encoder, so a mistake made the
    // same way in both directions cannot cancel itself out.
    Owned<ILusRawPacket> raw = received(from_hex(v.hex));
    Owned<ILusPdu> pdu(lus_create_pdu());
    Owned<ILusSnmpTarget> target(lus_create_target(0));
    ASSERT_EQ(0, NLusTransStream::decode(registry(), raw.get(), pdu.get(), target.get(), -1));

    EXPECT_EQ(v.version, target->get_version());
    // A missing community and an empty one look the same on the wire, 04 00, so a row with a null
    // community is expected to decode to an empty string.
    EXPECT_STREQ(v.community != nullptr ? v.community : "", target->as_community()->get_community());
    EXPECT_EQ(v.type, pdu->get_type());
    ASSERT_NE(nullptr, pdu->get_varbind_list());
    // The loop below indexes both lists by position, so a missing or extra binding has to end the
    // test before it.
    ASSERT_EQ(v.binds.size(), pdu->get_varbind_list()->count());
    for (std::size_t i = 0; i < v.binds.size(); ++i) {
        ILusVarBind* got = pdu->get_varbind_list()->at(i);
        ILusVarBind* want = expected->get_varbind_list()->at(i);
        EXPECT_STREQ(want->get_oid()->text(), got->get_oid()->text()) << i;
        EXPECT_TRUE(want->get_value()->equals(got->get_value())) << i;
    }
    // A version 1 trap has no request id, error status or error index on the wire. It carries the
    // enterprise, an address, the generic and specific numbers and a timestamp instead, so the two
    // groups of fields are checked separately.
    if (v.type == ILusPdu::PDU_TRAP) {
        ASSERT_NE(nullptr, pdu->get_enterprise());
        // The decoder has to join the parts again: generic 6 with specific 7 gives the ending 0.7,
        // and generic 2 gives 0.3.
        EXPECT_STREQ(v.enterprise, pdu->get_enterprise()->text());
        EXPECT_TRUE(expected->get_timestamp()->equals(pdu->get_timestamp()));
    } else {
        EXPECT_EQ(v.request_id, pdu->get_request_id());
        EXPECT_EQ(v.error_status, pdu->get_error_status());
        EXPECT_EQ(v.error_index, pdu->get_error_index());
    }
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Wire, BerVectorTest, ::testing::ValuesIn(vectors()),
                         [](const ::testing::TestParamInfo<Vector>& info) { return info.param.name; });

// Single values inside a fixed binding: the element bytes of each kind.
struct ValueVector {
    const char* name;
    std::int32_t syntax;
    std::string content;
    // Tag, length and content of the value in hex, in the form from_hex() accepts.
    std::string element;
};

void PrintTo(const ValueVector& c, std::ostream* os) { *os << c.name; }

// Holds no state; TEST_P needs a fixture class that carries the parameter type.
class BerValueTest : public ::testing::TestWithParam<ValueVector> {};

TEST_P(BerValueTest, EncodesAndDecodesTheElement) {
    const ValueVector& v = GetParam();
    // The OID 1.3 packs into the single byte 2B, 40 * 1 + 3, so the value under test is nearly all
    // that varies between the messages.
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_SET, 1, {{"1.3", v.syntax, v.content}});
    Owned<ILusSnmpTarget> target = make_target(kV2c, "c");
    const Encoded out = encode(pdu.get(), target.get());
    ASSERT_EQ(0, out.status);
    // The value is the last element of the message.
    const Bytes element = from_hex(v.element);
    // Without this check a message shorter than the element would make the iterator below point in
    // front of the first byte.
    ASSERT_GE(out.bytes.size(), element.size());
    // Comparing only the tail leaves out the headers in front, whose lengths change with the size
    // of the value.
    EXPECT_EQ(to_hex(element), to_hex(Bytes(out.bytes.end() - element.size(), out.bytes.end())));

    Owned<ILusPdu> back(lus_create_pdu());
    Owned<ILusRawPacket> raw = received(out.bytes);
    // Decodes what was just encoded, and passes no target, so the version and community of the
    // message are not looked at here.
    ASSERT_EQ(0, NLusTransStream::decode(registry(), raw.get(), back.get(), nullptr, 0));
    EXPECT_TRUE(pdu->get_varbind_list()->at(0)->get_value()->equals(back->get_varbind_list()->at(0)->get_value()));
}

// Numbers use the fewest bytes that keep the sign right. 127 is 7F, but 128 needs a leading zero,
// 00 80, or it would read as -128; -129 is FF 7F. Unsigned kinds follow the same rule, so the
// largest Gauge32 takes five bytes and the Counter64 value 9223372036854775808 takes nine. The
// first two arcs of an OID share one number: 2.100 is 2 * 40 + 100 = 180, written 81 34.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BerValueTest,
    ::testing::Values(ValueVector{"IntMinusOne", S::SYNTAX_INTEGER, "-1", "02 01 FF"},
                      ValueVector{"Int127", S::SYNTAX_INTEGER, "127", "02 01 7F"},
                      ValueVector{"Int128", S::SYNTAX_INTEGER, "128", "02 02 00 80"},
                      ValueVector{"IntMinus129", S::SYNTAX_INTEGER, "-129", "02 02 FF 7F"},
                      ValueVector{"Int0x800000", S::SYNTAX_INTEGER, "8388608", "02 04 00 80 00 00"},
                      ValueVector{"IntMin", S::SYNTAX_INTEGER, "-2147483648", "02 04 80 00 00 00"},
                      ValueVector{"GaugeMax", S::SYNTAX_GAUGE32, "4294967295", "42 05 00 FF FF FF FF"},
                      ValueVector{"Gauge0x80000000", S::SYNTAX_GAUGE32, "2147483648", "42 05 00 80 00 00 00"},
                      ValueVector{"TimeTicksZero", S::SYNTAX_TIMETICKS, "0", "43 01 00"},
                      ValueVector{"Counter32", S::SYNTAX_COUNTER32, "32768", "41 03 00 80 00"},
                      ValueVector{"Counter64TwoTo32", S::SYNTAX_COUNTER64, "4294967296", "46 05 01 00 00 00 00"},
                      ValueVector{"Counter64TopBitHigh", S::SYNTAX_COUNTER64, "9223372036854775808",
                                  "46 09 00 80 00 00 00 00 00 00 00"},
                      ValueVector{"Counter64Low", S::SYNTAX_COUNTER64, "200", "46 02 00 C8"},
                      ValueVector{"OidArc16383", S::SYNTAX_OID, "1.3.16383", "06 03 2B FF 7F"},
                      ValueVector{"Oid2_100_3", S::SYNTAX_OID, "2.100.3", "06 03 81 34 03"},
                      ValueVector{"OidArc128", S::SYNTAX_OID, "1.3.128.16384", "06 06 2B 81 00 81 80 00"},
                      ValueVector{"EmptyOctets", S::SYNTAX_OCTETS, "", "04 00"},
                      ValueVector{"OctetsWithNul", S::SYNTAX_OCTETS, std::string("a\0b", 3), "04 03 61 00 62"},
                      ValueVector{"IpAddress", S::SYNTAX_IPADDR, "10.0.0.255", "40 04 0A 00 00 FF"},
                      ValueVector{"String200", S::SYNTAX_OCTETS, std::string(200, 'x'),
                                  "04 81 C8" + repeat("78", 200)}),
    [](const ::testing::TestParamInfo<ValueVector>& info) { return info.param.name; });

}  // namespace
}  // namespace bertest
