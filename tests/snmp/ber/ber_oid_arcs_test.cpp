// OID contents in both directions, arc by arc: every sub-identifier width,
// long runs of one-byte arcs, texts far longer than the decoder's text chunk
// with wide arcs at every offset around its end, arcs that are not plain
// digits, and contents that end early.
#include <string>
#include <vector>

#include "snmp/ber/ber_test_util.h"
#include "snmp/model/varbind_list.h"

namespace bertest {
namespace {

using Arcs = std::vector<std::uint32_t>;

std::string hex_byte(unsigned byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[(byte >> 4) & 15], kDigits[byte & 15]};
}

std::string tlv(std::uint8_t tag, const std::string& content_hex) {
    const std::size_t n = from_hex(content_hex).size();
    std::string head = hex_byte(tag);
    if (n < 0x80) {
        head += hex_byte(static_cast<unsigned>(n));
    } else if (n < 0x100) {
        head += "81" + hex_byte(static_cast<unsigned>(n));
    } else {
        head += "82" + hex_byte(static_cast<unsigned>(n >> 8)) + hex_byte(static_cast<unsigned>(n & 0xFF));
    }
    return head + content_hex;
}

// Base-128, most significant group first, written out independently of the codec.
std::string subid_hex(std::uint32_t value) {
    std::vector<unsigned> groups{value & 0x7Fu};
    for (value >>= 7; value != 0; value >>= 7) groups.push_back((value & 0x7Fu) | 0x80u);
    std::string out;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) out += hex_byte(*it);
    return out;
}

std::string oid_tlv(const Arcs& arcs) {
    std::string content;
    if (arcs.size() >= 2) {
        content = subid_hex(arcs[0] * 40 + arcs[1]);
        for (std::size_t i = 2; i < arcs.size(); ++i) content += subid_hex(arcs[i]);
    }
    return tlv(0x06, content);
}

std::string dotted(const Arcs& arcs) {
    std::string out;
    for (std::size_t i = 0; i < arcs.size(); ++i) out += (i != 0 ? "." : "") + std::to_string(arcs[i]);
    return out;
}

// The Response our encoder writes for one binding (version 1, "public", request id 7).
std::string response(const std::string& name_tlv, const std::string& value_tlv) {
    const std::string bindings = tlv(0x30, tlv(0x30, name_tlv + value_tlv));
    return tlv(0x30, "020101" + tlv(0x04, "7075626C6963") + tlv(0xA2, "020107020100020100" + bindings));
}

std::int32_t decode_into(const std::string& hex, ILusPdu* pdu) {
    Owned<ILusRawPacket> raw = received(from_hex(hex));
    Owned<ILusSnmpTarget> target(lus_create_target(0));
    return NLusTransStream::decode(registry(), raw.get(), pdu, target.get(), 0);
}

void expect_arcs(const ILusOid* oid, const Arcs& arcs) {
    EXPECT_EQ(dotted(arcs), oid->text());
    ASSERT_EQ(arcs.size(), oid->length());
    for (std::size_t i = 0; i < arcs.size(); ++i) EXPECT_EQ(arcs[i], oid->get_element(i)) << "arc " << i;
}

// Name and OID value carry the same arcs; the message is checked byte for
// byte on the way out and arc for arc on the way in, into fresh objects and
// into a PDU whose OIDs held other (longer) texts before.
void check_round_trip(const Arcs& arcs) {
    SCOPED_TRACE(dotted(arcs).substr(0, 80));
    const std::string expected = response(oid_tlv(arcs), oid_tlv(arcs));
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_RESPONSE, 7, {{dotted(arcs), ILusValue::SYNTAX_OID, dotted(arcs)}});
    Owned<ILusSnmpTarget> target = make_target(1, "public", 65535);
    const Encoded out = encode(pdu.get(), target.get());
    ASSERT_EQ(0, out.status);
    EXPECT_EQ(to_hex(from_hex(expected)), to_hex(out.bytes));

    Owned<ILusPdu> fresh(lus_create_pdu());
    ASSERT_EQ(0, decode_into(expected, fresh.get()));
    ILusVarBind* binding = fresh->get_varbind_list()->at(0);
    expect_arcs(binding->get_oid(), arcs);
    expect_arcs(binding->get_value()->as_oid(), arcs);

    const std::string previous = "1.3.6.1.4.1." + repeat("4294967295.", 40) + "1";
    Owned<ILusPdu> reused = make_pdu(ILusPdu::PDU_GET, 7, {{previous, ILusValue::SYNTAX_OID, previous}});
    ASSERT_EQ(0, decode_into(expected, reused.get()));
    binding = reused->get_varbind_list()->at(0);
    expect_arcs(binding->get_oid(), arcs);
    expect_arcs(binding->get_value()->as_oid(), arcs);
}

TEST(BerOidArcs, EverySubIdentifierWidthRoundTrips) {
    const std::vector<Arcs> cases = {
        {1, 3, 6, 1, 2, 1, 1, 1, 0},
        {0, 0},
        {1, 39, 5},
        {2, 100, 3},  // first sub-identifier of two bytes
        {1, 3, 0, 1, 9, 10, 99, 100, 126, 127, 128, 129},
        {1, 3, 999, 1000, 9999, 10000, 16383, 16384, 99999, 2097151, 2097152},
        {1, 3, 268435455, 268435456, 999999999, 1000000000, 4294967295u, 0},
    };
    for (const Arcs& arcs : cases) check_round_trip(arcs);
}

TEST(BerOidArcs, LongRunsOfOneByteArcsRoundTrip) {
    Arcs mixed{1, 3};
    for (std::uint32_t i = 0; i < 600; ++i) mixed.push_back((i * 37) % 128);
    check_round_trip(mixed);
    // Only arcs of the widest one-byte text: later chunks fill up completely.
    Arcs widest{1, 3};
    for (int i = 0; i < 300; ++i) widest.push_back(127);
    check_round_trip(widest);
}

TEST(BerOidArcs, WideArcsAtEveryOffsetAroundTheChunkEnd) {
    // ".127" takes four characters: the wide arcs and the short ones after
    // them land on each position around the end of a 256-character chunk.
    for (int run = 55; run <= 70; ++run) {
        Arcs arcs{1, 3};
        for (int i = 0; i < run; ++i) arcs.push_back(127);
        arcs.push_back(4294967295u);
        arcs.push_back(128);
        for (std::uint32_t i = 0; i < 80; ++i) arcs.push_back(i % 3 == 0 ? 5 : 100 + i % 28);
        check_round_trip(arcs);
    }
}

TEST(BerOidArcs, ArcsThatAreNotPlainDigitsEncodeByDecimalConversion) {
    struct Case {
        std::string text;  // stored unchecked with set_text
        Arcs arcs;
    };
    std::string many = "1.3";
    Arcs many_arcs{1, 3};
    for (std::uint32_t i = 0; i < 150; ++i) {
        many += i == 75 ? ". +12x" : "." + std::to_string(i);
        many_arcs.push_back(i == 75 ? 12 : i);
    }
    const std::vector<Case> cases = {
        {"1.3.+6. 7.-1.12abc", {1, 3, 6, 7, 4294967295u, 12}},
        {"1.3..4294967296", {1, 3, 0, 0}},  // wraps in 32 bits
        {"x.3.6", {0, 3, 6}},
        {many, many_arcs},  // more arcs than the encoder reads on the stack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Owned<ILusPdu> pdu(lus_create_pdu());
        pdu->set_type(ILusPdu::PDU_RESPONSE);
        pdu->set_request_id(7);
        ILusOid* value = lus_create_oid();
        value->as_value()->set_text(c.text.c_str());
        ASSERT_EQ(0, pdu->add(lus_create_oid_text("1.3.6"), value->as_value()));
        Owned<ILusSnmpTarget> target = make_target(1, "public", 65535);
        const Encoded out = encode(pdu.get(), target.get());
        ASSERT_EQ(0, out.status);
        EXPECT_EQ(to_hex(from_hex(response(oid_tlv({1, 3, 6}), oid_tlv(c.arcs)))), to_hex(out.bytes));
    }
}

TEST(BerOidArcs, ContentThatEndsEarlyIsAFormatError) {
    struct Case {
        const char* name;
        std::string binding_hex;  // the last binding of the message
        const char* line;         // expected log line, or null
    };
    const std::vector<Case> cases = {
        // One-byte arcs up to the end of the data, then nothing.
        {"short arcs run out", "3007" "06052B0601", "decode error. oid format is wrong."},
        // The end of the data inside a wide arc.
        {"wide arc runs out", "3006" "06042B06" "86", "decode error. oid format is wrong."},
        // The last sub-identifier takes one byte more than the length allows.
        {"past the length", tlv(0x30, "06022B8601" "0500"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        snmp_log().take();
        const std::string bindings = tlv(0x30, c.binding_hex);
        const std::string hex =
            tlv(0x30, "020101" + tlv(0x04, "7075626C6963") + tlv(0xA2, "020107020100020100" + bindings));
        Owned<ILusPdu> pdu(lus_create_pdu());
        EXPECT_EQ(lus::kDecodeFormat, decode_into(hex, pdu.get()));
        if (c.line != nullptr) {
            EXPECT_TRUE(snmp_log().saw(c.line));
        } else {
            EXPECT_FALSE(snmp_log().saw("decode error. oid format is wrong."));
        }
    }
}

}  // namespace
}  // namespace bertest
