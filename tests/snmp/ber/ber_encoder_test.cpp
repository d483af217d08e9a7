// Encoder behaviour beyond the wire vectors: size limit and binding counts,
// refusals, trap headers, the raw packet after failures, the entry points.
#include <cstring>

#include "snmp/ber/ber_test_util.h"
#include "snmp/model/varbind_list.h"

namespace bertest {
namespace {

using S = ILusValue::ESyntax;

// 40-byte message of the reference GetRequest.
const char* const kGet40 =
    "30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00 30 0E 30 0C 06 08 2B 06 01 02 01 "
    "01 01 00 05 00";

// The outer header says 26 = 38 bytes and itself takes two, so the message needs 40. A limit equal
// to the size is enough; with 39 the encode fails, yet the count still reports the one binding
// that had found room.
TEST(BerEncoder, MessageOfExactlyTheMaximumSizeFitsOneByteLessOverflows) {
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 1, {{"1.3.6.1.2.1.1.1.0", S::SYNTAX_NULL, ""}});
    Owned<ILusSnmpTarget> fits = make_target(0, "public", 40);
    Encoded out = encode(pdu.get(), fits.get());
    ASSERT_EQ(0, out.status);
    EXPECT_EQ(to_hex(from_hex(kGet40)), to_hex(out.bytes));

    // The binding (14 bytes) and its list fit into 39 bytes; the header does not.
    Owned<ILusSnmpTarget> short_by_one = make_target(0, "public", 39);
    out = encode(pdu.get(), short_by_one.get());
    EXPECT_EQ(lus::kEncodeOverflow, out.status);
    EXPECT_EQ(1, out.count);
}

// The count is the number of whole bindings that fit the limit: 13 bytes hold none, 14 hold one,
// and 4 * 14 + 13 = 69 hold four, one byte short of the fifth. With 140 all ten fit, but the
// headers around them do not, so the status is an overflow there too.
TEST(BerEncoder, OverflowCountsTheTrailingBindingsThatFitted) {
    // Ten bindings of 14 bytes each: 30 0C 06 08 <8 OID bytes> 05 00.
    std::vector<Bind> binds;
    // i stays below ten and so takes one byte, which keeps every binding at 14 bytes; the limits
    // below are worked out from that.
    for (int i = 0; i < 10; ++i) binds.push_back({"1.3.6.1.2.1.1." + std::to_string(i) + ".0", S::SYNTAX_NULL, ""});
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 1, binds);
    struct Case {
        std::size_t max;
        std::int32_t count;
    };
    for (const Case& c : {Case{0, 0}, Case{13, 0}, Case{14, 1}, Case{4 * 14 + 13, 4}, Case{140, 10}}) {
        Owned<ILusSnmpTarget> target = make_target(0, "public", c.max);
        const Encoded out = encode(pdu.get(), target.get());
        EXPECT_EQ(lus::kEncodeOverflow, out.status) << c.max;
        EXPECT_EQ(c.count, out.count) << c.max;
    }
    // The bindings themselves were not touched by the failed runs.
    EXPECT_EQ(10u, pdu->get_varbind_list()->count());
}

// The first message takes 40 of 100 bytes and ends with the storage, so its content starts at 60.
// The failed run has already put a block of 10 bytes in place, where that offset would lie
// outside. Those 10 bytes are no message, so a caller has to go by the status and not by the
// content length.
TEST(BerEncoder, FailedRunLeavesTheContentStartOfTheRawPacket) {
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 1, {{"1.3.6.1.2.1.1.1.0", S::SYNTAX_NULL, ""}});
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    Owned<ILusSnmpTarget> big = make_target(0, "public", 100);
    ASSERT_EQ(0, NLusTransStream::encode(registry(), pdu.get(), big.get(), raw.get(), nullptr));
    EXPECT_EQ(40u, raw->content_length());

    // Allocation of the new storage succeeds; the content start must not move
    // onto bytes of a message that was never completed.
    Owned<ILusSnmpTarget> small = make_target(0, "public", 10);
    EXPECT_EQ(lus::kEncodeOverflow, NLusTransStream::encode(registry(), pdu.get(), small.get(), raw.get(), nullptr));
    EXPECT_EQ(10u, raw->size());
    EXPECT_EQ(raw->base(), raw->content_start());
}

// A PDU that was given no list, id or error fields encodes as an empty list and zeros. The lengths
// add up as 3 * 3 + 2 = 11 for the PDU and 3 + 2 + 13 = 18 outside. The list stays with the PDU
// afterwards, so encoding can change its argument.
TEST(BerEncoder, PduWithoutListEncodesAnEmptyListAndKeepsIt) {
    Owned<ILusPdu> pdu(lus_create_pdu());
    pdu->set_type(ILusPdu::PDU_GET);
    Owned<ILusSnmpTarget> target = make_target(1, "");
    const Encoded out = encode(pdu.get(), target.get());
    ASSERT_EQ(0, out.status);
    EXPECT_EQ("30 12 02 01 01 04 00 A0 0B 02 01 00 02 01 00 02 01 00 30 00", to_hex(out.bytes));
    ASSERT_NE(nullptr, pdu->get_varbind_list());
    EXPECT_EQ(0u, pdu->get_varbind_list()->count());
}

// The first two arcs of an OID share one subidentifier, 40 times the first plus the second, so a
// single arc has no encoded form.
TEST(BerEncoder, OneArcOidIsRefusedAndLogged) {
    snmp_log().take();
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 1, {{"1", S::SYNTAX_NULL, ""}});
    Owned<ILusSnmpTarget> target = make_target(0, "public");
    EXPECT_EQ(luc::kInvalidArg, encode(pdu.get(), target.get()).status);
    EXPECT_TRUE(snmp_log().saw("encode error:oid size is 1."));

    // The same refusal for a one-arc OID value.
    Owned<ILusPdu> value = make_pdu(ILusPdu::PDU_SET, 1, {{"1.3.6", S::SYNTAX_OID, "7"}});
    EXPECT_EQ(luc::kInvalidArg, encode(value.get(), target.get()).status);
    EXPECT_TRUE(snmp_log().saw("encode error:oid size is 1."));
}

// The status separates two kinds of refusal: kNotSupported for a value, version or target that the
// codec does not encode, and kInvalidArg for a PDU that is incomplete. The valid parts are filled
// in so that the status can be put down to the one reason under test.
TEST(BerEncoder, Refusals) {
    Owned<ILusSnmpTarget> v1 = make_target(0, "public");
    Owned<ILusSnmpTarget> v2c = make_target(1, "public");

    // A UDP or IPX socket address has no wire form.
    for (std::int32_t syntax : {S::SYNTAX_UDPADDR, S::SYNTAX_IPXSOCKADDR}) {
        Owned<ILusPdu> pdu(lus_create_pdu());
        pdu->set_type(ILusPdu::PDU_SET);
        pdu->add(make_oid("1.3.6.1"), lus_create_value(syntax));
        EXPECT_EQ(luc::kNotSupported, encode(pdu.get(), v1.get()).status) << syntax;
    }

    // A binding without a value.
    Owned<ILusPdu> novalue(lus_create_pdu());
    novalue->set_type(ILusPdu::PDU_GET);
    ILusVarBind* bare = lus_create_varbind();
    bare->set_oid(make_oid("1.3.6.1"));
    novalue->push_back(bare);
    EXPECT_EQ(luc::kInvalidArg, encode(novalue.get(), v1.get()).status);

    // A trap in an SNMPv2c message.
    Owned<ILusPdu> trap = make_pdu(ILusPdu::PDU_TRAP, 0, {});
    // Enterprise and timestamp are both set, because a trap lacking either is refused with
    // kInvalidArg.
    trap->set_enterprise(make_oid("1.3.6.1.4.1.9.0.1")->as_value());
    trap->set_timestamp(make_value(S::SYNTAX_TIMETICKS, "1"));
    EXPECT_EQ(luc::kNotSupported, encode(trap.get(), v2c.get()).status);

    // An SNMPv3 target.
    Owned<ILusPdu> get = make_pdu(ILusPdu::PDU_GET, 1, {{"1.3.6.1", S::SYNTAX_NULL, ""}});
    ILusV3Target* v3 = lus_create_v3_target();
    // Set so that a lack of room cannot be what fails the encode.
    v3->as_target()->set_max_message_size(1400);
    Owned<ILusSnmpTarget> v3_target(v3->as_target());
    EXPECT_EQ(luc::kNotSupported, encode(get.get(), v3_target.get()).status);

    // A PDU whose type was never set has no tag.
    Owned<ILusPdu> untyped(lus_create_pdu());
    EXPECT_EQ(luc::kInvalidArg, encode(untyped.get(), v1.get()).status);
}

struct TrapCase {
    const char* enterprise;
    std::int32_t status;
    const char* header;  // enterprise .. specific-trap, when encoded
};

void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.enterprise; }

class BerTrapHeaderTest : public ::testing::TestWithParam<TrapCase> {};

// The header is searched for inside the message and not compared with all of it, so the outer
// lengths and the other fields need no upkeep in the cases.
TEST_P(BerTrapHeaderTest, SplitsTheEnterpriseIntoTheTrapFields) {
    const TrapCase& c = GetParam();
    Owned<ILusPdu> trap(lus_create_pdu());
    trap->set_type(ILusPdu::PDU_TRAP);
    trap->set_enterprise(make_oid(c.enterprise)->as_value());
    trap->set_timestamp(make_value(S::SYNTAX_TIMETICKS, "0"));
    Owned<ILusSnmpTarget> target = make_target(0, "p");
    const Encoded out = encode(trap.get(), target.get());
    ASSERT_EQ(c.status, out.status);
    if (c.status != 0) return;
    const std::string hex = to_hex(out.bytes);
    EXPECT_NE(std::string::npos, hex.find(to_hex(from_hex(c.header)))) << hex;
    // The PDU keeps its enterprise as it was.
    EXPECT_STREQ(c.enterprise, trap->get_enterprise()->text());
}

// The last two arcs must be 0 and a number N. After the standard prefix, N from 1 to 6 becomes
// generic N - 1 with specific 0, so 3 gives 2. Otherwise the generic number is 6 and N is the
// specific one. An arc other than 0 before N, or a single arc, is refused. For 0.5 both arcs are
// split off and nothing remains, so the enterprise is the empty OID 06 00. The decoder joins the
// fields in the opposite direction, so both sides must change together.
INSTANTIATE_TEST_SUITE_P(
    Enterprises, BerTrapHeaderTest,
    ::testing::Values(
        TrapCase{"1.3.6.1.4.1.99999.0.7", 0, "06 08 2B 06 01 04 01 86 8D 1F 40 04 00 00 00 00 02 01 06 02 01 07"},
        TrapCase{"1.3.6.1.6.3.1.1.5.0.3", 0, "06 08 2B 06 01 06 03 01 01 05 40 04 00 00 00 00 02 01 02 02 01 00"},
        // Numbers without a generic-trap code stay enterprise-specific under
        // the standard prefix (found by fuzzing: 0 used to give generic-trap -1).
        TrapCase{"1.3.6.1.6.3.1.1.5.0.0", 0, "06 08 2B 06 01 06 03 01 01 05 40 04 00 00 00 00 02 01 06 02 01 00"},
        TrapCase{"1.3.6.1.6.3.1.1.5.0.7", 0, "06 08 2B 06 01 06 03 01 01 05 40 04 00 00 00 00 02 01 06 02 01 07"},
        TrapCase{"1.3.6.1.6.3.1.1.5.0.6", 0, "06 08 2B 06 01 06 03 01 01 05 40 04 00 00 00 00 02 01 05 02 01 00"},
        TrapCase{"1.3.6.1.4.1.99999.1.7", luc::kInvalidArg, ""},
        TrapCase{"7", luc::kInvalidArg, ""},
        TrapCase{"0.5", 0, "06 00 40 04 00 00 00 00 02 01 06 02 01 05"}));

TEST(BerEncoder, DecodedMessagesEncodeToTheSameContent) {
    // Fuzzer finding: an enterprise-specific trap (generic 6, specific 0)
    // whose enterprise is the standard trap prefix.
    const Bytes inputs[] = {
        from_hex("303702010004067075626C6963A42A06082B0601060301010540040000000002010602010043010030"
                 "0F300D06082B06010201010300430105"),
        from_hex("302602010004067075626C6963A019020101020100020100300E300C06082B060102010101000500"),
    };
    // Packets are compared, not bytes, because one content can have several encodings. Decoding
    // the first input gives an enterprise ending in 5.0.0, and the encoder has to turn that back
    // into generic 6 and specific 0.
    for (const Bytes& input : inputs) {
        Owned<ILusRawPacket> raw = received(input);
        Owned<ILusSnmpPacket> first(lus_create_packet());
        ASSERT_EQ(0, registry()->decode_packet(raw.get(), first.get(), 0));
        // The encoder takes its limit from the target, and the test does not rely on the decode to
        // set one.
        first->get_target()->set_max_message_size(1400);
        Owned<ILusRawPacket> encoded(lus_create_raw_packet());
        ASSERT_EQ(0, registry()->encode_packet(first.get(), encoded.get(), nullptr));
        Owned<ILusSnmpPacket> second(lus_create_packet());
        ASSERT_EQ(0, registry()->decode_packet(encoded.get(), second.get(), 0)) << to_hex(content_of(encoded.get()));
        EXPECT_TRUE(second->equals(first.get()));
    }
}

TEST(BerEncoder, TrapWithoutTimestampOrEnterpriseIsRefused) {
    Owned<ILusSnmpTarget> target = make_target(0, "p");
    Owned<ILusPdu> no_time(lus_create_pdu());
    no_time->set_type(ILusPdu::PDU_TRAP);
    no_time->set_enterprise(make_oid("1.3.6.1.4.1.9.0.1")->as_value());
    EXPECT_EQ(luc::kInvalidArg, encode(no_time.get(), target.get()).status);
    Owned<ILusPdu> no_enterprise(lus_create_pdu());
    no_enterprise->set_type(ILusPdu::PDU_TRAP);
    no_enterprise->set_timestamp(make_value(S::SYNTAX_TIMETICKS, "1"));
    EXPECT_EQ(luc::kInvalidArg, encode(no_enterprise.get(), target.get()).status);
}

TEST(BerEncoder, GetBulkCarriesNonRepeatersAndMaxRepetitionsAndLow32BitsOfTheIndex) {
    // In a GETBULK these two numbers take the places of error status and error index: 1 is sent as
    // non-repeaters, and 2^32 + 10 is cut to its low 32 bits, 0A.
    Owned<ILusPdu> bulk = make_pdu(ILusPdu::PDU_GETBULK, 9, {}, 1, (std::int64_t{1} << 32) + 10);
    Owned<ILusSnmpTarget> target = make_target(1, "p");
    const Encoded out = encode(bulk.get(), target.get());
    ASSERT_EQ(0, out.status);
    EXPECT_EQ("30 13 02 01 01 04 01 70 A5 0B 02 01 09 02 01 01 02 01 0A 30 00", to_hex(out.bytes));
}

// The entry points borrow the PDU, the target and the raw packet: after a failure and after a
// success the caller still owns them and may pass them again.
TEST(BerEntryPoints, EncodeAndDecodeLeaveTheCallersObjectsWithTheCaller) {
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 1, {{"1.3.6.1.2.1.1.1.0", S::SYNTAX_NULL, ""}});
    Owned<ILusSnmpTarget> target = make_target(0, "public", 10);
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    // Failing and succeeding runs alike; the objects stay usable (ASan checks).
    EXPECT_EQ(lus::kEncodeOverflow, NLusTransStream::encode(registry(), pdu.get(), target.get(), raw.get(), nullptr));
    target->set_max_message_size(1400);
    EXPECT_EQ(0, NLusTransStream::encode(registry(), pdu.get(), target.get(), raw.get(), nullptr));
    EXPECT_EQ(1u, pdu->get_varbind_list()->count());
    EXPECT_STREQ("public", target->as_community()->get_community());

    // This message ends after a version of 5, so it is refused. The PDU and target used for it
    // then take a good decode, which shows that a failed one leaves them usable.
    Owned<ILusRawPacket> bad = received(from_hex("30 03 02 01 05"));
    EXPECT_EQ(lus::kDecodeFormat, NLusTransStream::decode(registry(), bad.get(), pdu.get(), target.get(), -1));
    EXPECT_EQ(0, NLusTransStream::decode(registry(), raw.get(), pdu.get(), target.get(), -1));
    EXPECT_EQ(1u, pdu->get_varbind_list()->count());
}

TEST(BerEntryPoints, NullArgumentsAndMissingCodec) {
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 1, {});
    Owned<ILusSnmpTarget> target = make_target(0, "public");
    std::int32_t es = 0, id = 0;
    CLusStreamRegistry* reg = registry();
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::encode(reg, pdu.get(), target.get(), nullptr, nullptr));
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::encode(reg, nullptr, target.get(), raw.get(), nullptr));
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::decode(reg, nullptr, pdu.get(), target.get(), 0));
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::peek(reg, raw.get(), nullptr, &id, 0));
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::peek(reg, raw.get(), &es, nullptr, 0));
    EXPECT_EQ(luc::kInvalidArg, NLusTransStream::peek(reg, nullptr, &es, &id, 0));

    // Takes the codec out of the registry that other tests use as well, so it must be put back
    // below. The checks in between are EXPECT, since a failing ASSERT would leave the test before
    // that.
    ILusTransStreamFactory* previous = reg->swap_current_factory(nullptr);
    EXPECT_EQ(luc::kNotInitialised, NLusTransStream::encode(reg, pdu.get(), target.get(), raw.get(), nullptr));
    EXPECT_EQ(luc::kNotInitialised, NLusTransStream::decode(reg, raw.get(), pdu.get(), target.get(), 0));
    EXPECT_EQ(luc::kNotInitialised, NLusTransStream::peek(reg, raw.get(), &es, &id, 0));
    reg->swap_current_factory(previous);
    EXPECT_STREQ("TransStream", reg->current_factory()->get_name());
}

// The entry points use the registry they are handed and do not fall back on another. The arguments
// are valid and the input is a complete message, so the absent codec is what causes
// kNotInitialised.
TEST(BerEntryPoints, RunTheCodecOfTheRegistryTheyAreGiven) {
    Owned<ILusPdu> pdu = make_pdu(ILusPdu::PDU_GET, 7, {{"1.3.6.1.2.1.1.1.0", S::SYNTAX_NULL, ""}});
    Owned<ILusSnmpTarget> target = make_target(0, "public");
    const Encoded expected = encode(pdu.get(), target.get());
    ASSERT_EQ(0, expected.status);

    // No registry, and a registry without a codec: nothing runs.
    CLusStreamRegistry empty;
    std::int32_t es = 0, id = 0;
    for (CLusStreamRegistry* reg : {static_cast<CLusStreamRegistry*>(nullptr), &empty}) {
        Owned<ILusRawPacket> raw(lus_create_raw_packet());
        EXPECT_EQ(luc::kNotInitialised, NLusTransStream::encode(reg, pdu.get(), target.get(), raw.get(), nullptr));
        Owned<ILusRawPacket> in = received(expected.bytes);
        EXPECT_EQ(luc::kNotInitialised, NLusTransStream::decode(reg, in.get(), pdu.get(), target.get(), 0));
        EXPECT_EQ(luc::kNotInitialised, NLusTransStream::peek(reg, in.get(), &es, &id, 0));
    }

    // A registry of its own with the same codec gives the same bytes back.
    CLusStreamRegistry own;
    // Registering is enough to make this codec the current one of an empty registry; no
    // swap_current_factory() call follows.
    ASSERT_EQ(0, own.register_factory(lus_get_trans_stream_factory()));
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    std::int32_t count = -1;
    ASSERT_EQ(0, NLusTransStream::encode(&own, pdu.get(), target.get(), raw.get(), &count));
    EXPECT_EQ(expected.count, count);
    EXPECT_EQ(to_hex(expected.bytes), to_hex(content_of(raw.get())));
    ASSERT_EQ(0, NLusTransStream::peek(&own, raw.get(), &es, &id, 0));
    EXPECT_EQ(7, id);
    EXPECT_EQ(0, es);
}

// The content runs from an offset to the end of the storage: 16 bytes with offset 10 leave 6.
// Attaching a block of 4 gives a content length of 4, so the offset starts again at 0 and does not
// carry over from the old storage.
TEST(RawPacket, OwnershipAndContent) {
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    EXPECT_EQ(nullptr, raw->base());
    EXPECT_EQ(0u, raw->content_length());
    ASSERT_TRUE(raw->allocate(16));
    EXPECT_EQ(16u, raw->size());
    raw->set_content_offset(10);
    EXPECT_EQ(6u, raw->content_length());
    EXPECT_EQ(raw->base() + 10, raw->content_start());

    // A malloc block is freed as such on attach of another one and on release.
    raw->attach(static_cast<std::uint8_t*>(std::malloc(4)), 4, ILusRawPacket::OWNER_MALLOC);
    EXPECT_EQ(4u, raw->content_length());
    std::size_t size = 0;
    // detach() hands the block to the caller and leaves the packet empty. The block came from
    // malloc, so the caller has to release it with free() and not with delete.
    std::uint8_t* block = raw->detach(&size);
    EXPECT_EQ(4u, size);
    EXPECT_EQ(nullptr, raw->base());
    EXPECT_EQ(0u, raw->size());
    std::free(block);
    raw->attach(static_cast<std::uint8_t*>(std::malloc(8)), 8, ILusRawPacket::OWNER_MALLOC);
    raw->free_storage();
    EXPECT_EQ(nullptr, raw->base());
}

}  // namespace
}  // namespace bertest
