// Library operations whose out-of-memory paths the API sweep found wrong:
// each runs with its 1st, 2nd, ... allocation failing until it succeeds, and
// every run that lost an allocation must answer -3 (not -2, not a codec or
// split error, not success with a part missing). Leaks show under LSan/valgrind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "device/row_values.h"
#include "framework/alloc_hook/alloc_hook.h"
#include "framework/stream_registry.h"
#include "net/network_address.h"
#include "snmp/ber/raw_packet.h"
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
            status = lus_get_stream_registry()->encode(pdu, target->as_target(), raw, &count);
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
    zil_row_failure_take();
    char text[64] = "unchanged";
    zil_value_text(value, text, sizeof text);
    value->release();
    status = zil_row_failure_take();
    if (status == 0 && std::strcmp(text, "Black Toner Cartridge") != 0) status = -97;  // no allocation here
    return status;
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
                                           Case{"RowValueText", text_of_value}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
