// Library operations whose out-of-memory paths the API sweep found wrong:
// each runs with its 1st, 2nd, ... allocation failing until it succeeds, and
// every run that lost an allocation must answer -3 (not -2, not a codec or
// split error, not success with a part missing). Leaks show under LSan/valgrind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "components/request_parts.h"
#include "device/row_values.h"
#include "framework/alloc_hook/alloc_hook.h"
#include "net/network_address.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/ber/trans_stream.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind_list.h"

namespace {

struct Case {
    const char* name;
    std::function<std::int32_t()> op;  // makes and releases everything it allocates
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::int32_t add_to_list() {
    std::int32_t status = 0;
    ILusVarBindList* list = lus_create_varbind_list(&status);
    if (list == nullptr) return status;
    ILusOid* oid = lus_create_oid_text("1.3.6.1.2.1.1.2.0", &status);
    if (oid != nullptr) status = list->add(oid, nullptr);  // the list owns the OID, also on failure
    if (status == 0 && list->count() != 1) status = -99;
    list->release();
    return status;
}

std::int32_t add_to_pdu() {
    std::int32_t status = 0;
    ILusPdu* pdu = lus_create_pdu(&status);
    if (pdu == nullptr) return status;
    ILusOid* oid = lus_create_oid_text("1.3.6.1.2.1.1.5.0", &status);
    if (oid != nullptr) status = pdu->add_front(oid, nullptr);
    pdu->release();
    return status;
}

// Made before the hook is armed (Case::prepare), released by the test.
ILucNetworkAddress* g_address = nullptr;

std::int32_t clone_address() {
    ILucNetworkAddress* copy = nullptr;
    const std::int32_t status = g_address->clone(&copy);
    if (copy != nullptr) copy->release();
    return status;
}

std::int32_t encode_request() {
    std::int32_t status = 0;
    ILusPdu* pdu = lus_create_pdu();
    ILusCommunityTarget* target = lus_create_community_target();
    ILusRawPacket* raw = lus_create_raw_packet();
    if (pdu == nullptr || target == nullptr || raw == nullptr) status = -3;
    if (status == 0) {
        ILusOid* oid = lus_create_oid_text("1.3.6.1.2.1.1.2.0", &status);
        if (oid != nullptr) status = pdu->add(oid, nullptr);
        if (status == 0) status = target->set_community("public");
        if (status == 0) {
            std::int32_t count = 0;
            pdu->set_type(ILusPdu::PDU_GET);
            target->as_target()->set_version(ILusSnmpTarget::VERSION_1);
            target->as_target()->set_max_message_size(1400);
            status = NLusTransStream::encode(lus_get_stream_registry(), pdu, target->as_target(), raw, &count);
        }
    }
    if (raw != nullptr) raw->release();
    if (target != nullptr) target->as_target()->release();
    if (pdu != nullptr) pdu->release();
    return status;
}

std::int32_t text_of_value() {
    std::int32_t status = 0;
    ILusValue* value = lus_create_value_text("Black Toner Cartridge", ILusValue::SYNTAX_OCTETS, &status);
    if (value == nullptr) return status;
    char text[64] = "unchanged";
    status = zil_value_text(value, text, sizeof text);
    value->release();
    if (status == 0 && std::strcmp(text, "Black Toner Cartridge") != 0) status = -97;  // no allocation here
    return status;
}

// One row of a text and an integer read through a reader: a lost text fails
// the reader, which is what the row's converter answers.
// Adds one binding; the row owns the value from here, also on failure.
std::int32_t add_binding(ILusPdu* row, const char* oid_text, ILusValue* value) {
    std::int32_t status = 0;
    ILusOid* oid = lus_create_oid_text(oid_text, &status);
    if (oid == nullptr) {
        value->release();
        return status;
    }
    return row->add(oid, value);
}

std::int32_t read_row() {
    std::int32_t status = 0;
    luc::Owned<ILusPdu> row(lus_create_pdu(&status));
    if (!row) return status;
    ILusValue* name = lus_create_value_text("Tray 1", ILusValue::SYNTAX_OCTETS, &status);
    if (name == nullptr) return status;
    status = add_binding(row.get(), "1.3.6.1.2.1.43.8.2.1.13.1.1", name);
    if (status != 0) return status;
    ILusValue* level_value = lus_create_value_int(500, ILusValue::SYNTAX_INTEGER, &status);
    if (level_value == nullptr) return status;
    status = add_binding(row.get(), "1.3.6.1.2.1.43.8.2.1.9.1.1", level_value);
    if (status != 0) return status;

    CZilRowReader reader(row.get());
    char text[16] = {};
    std::int32_t level = 0;
    reader.read_text(text, sizeof text);
    reader.read_int(&level);
    if (reader.status() == 0 && (std::strcmp(text, "Tray 1") != 0 || level != 500)) return -97;
    return reader.status();
}

// An SNMPv3 request's target: a pass phrase lost for lack of memory must not
// leave a target that asks the agent with an empty one.
std::int32_t v3_request_parts() {
    CLucRequestParts parts;
    const LucV3Params p{"alice", 2, 2, 2, "authphrase", "privphrase", "ctx"};
    return parts.init({.address = "127.0.0.1", .port = 161, .version = 2, .v3 = p, .timeout = 100});
}

class OutOfMemoryPath : public ::testing::TestWithParam<Case> {};

TEST_P(OutOfMemoryPath, EveryLostAllocationAnswersNoMemory) {
    const Case& c = GetParam();
    g_address = luc_create_network_address_from_text("127.0.0.1", 161);
    ASSERT_NE(g_address, nullptr);
    std::uint64_t n = 1;
    for (; n <= 64; ++n) {
        const std::uint64_t failures = NLucAllocHook::failures();
        NLucAllocHook::fail_nth(n);
        const std::int32_t status = c.op();
        NLucAllocHook::disarm();
        if (NLucAllocHook::failures() == failures) {
            EXPECT_EQ(status, 0) << "allocation " << n << " (none lost)";
            break;
        }
        EXPECT_EQ(status, -3) << "allocation " << n << " lost";
    }
    EXPECT_GT(n, 1u) << "the operation allocates nothing";
    EXPECT_LE(n, 64u) << "the operation never succeeded";
    g_address->release();
}

INSTANTIATE_TEST_SUITE_P(Paths, OutOfMemoryPath,
                         ::testing::Values(Case{"VarBindListAdd", add_to_list}, Case{"PduAddFront", add_to_pdu},
                                           Case{"NetworkAddressClone", clone_address},
                                           Case{"EncodeIntoFreshPacket", encode_request},
                                           Case{"RowValueText", text_of_value}, Case{"RowReader", read_row},
                                           Case{"V3RequestParts", v3_request_parts}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Once a read has lost its text, the reader stays failed: later reads take
// nothing from the row and leave their outputs as they were.
TEST(RowReaderFailure, LostTextStopsTheReadsAfterIt) {
    ILusPdu* row = lus_create_pdu();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->add(lus_create_oid_text("1.3.6.1.9.1"), lus_create_value_text("Tray 1", ILusValue::SYNTAX_OCTETS)), 0);
    ASSERT_EQ(row->add(lus_create_oid_text("1.3.6.1.9.2"), lus_create_value_int(7, ILusValue::SYNTAX_INTEGER)), 0);
    ASSERT_EQ(row->add(lus_create_oid_text("1.3.6.1.9.3"), lus_create_value_text("Main", ILusValue::SYNTAX_OCTETS)), 0);

    CZilRowReader reader(row);
    char name[16] = "unchanged";
    const std::uint64_t failures = NLucAllocHook::failures();
    NLucAllocHook::fail_from(1);
    EXPECT_TRUE(reader.read_text(name, sizeof name));
    NLucAllocHook::disarm();
    ASSERT_GT(NLucAllocHook::failures(), failures) << "reading the text allocates nothing";
    EXPECT_STREQ(name, "");
    EXPECT_EQ(reader.status(), -3);

    std::int32_t level = 42;
    char description[16] = "unchanged";
    EXPECT_FALSE(reader.read_int(&level));
    EXPECT_FALSE(reader.read_text(description, sizeof description));
    luc::Owned<ILusOid> oid;
    EXPECT_FALSE(reader.take(&oid));
    EXPECT_FALSE(oid);
    EXPECT_EQ(level, 42);
    EXPECT_STREQ(description, "unchanged");
    EXPECT_EQ(reader.status(), -3);

    // The row still holds the two values that were not read.
    ILusValue* value = nullptr;
    ASSERT_TRUE(row->take_front(nullptr, &value));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->get_int32(nullptr), 7);
    value->release();
    row->release();
}

}  // namespace
