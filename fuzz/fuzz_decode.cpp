// decode() into fresh objects and into a request PDU whose bindings, OIDs and
// values are reused or dropped.
#include "fuzz/fuzz_input.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"

namespace {

ILusPdu* request_pdu() {
    ILusPdu* pdu = lus_create_pdu();
    if (pdu == nullptr) return nullptr;
    pdu->set_type(ILusPdu::PDU_GETNEXT);
    const std::int32_t kinds[] = {ILusValue::SYNTAX_NULL, ILusValue::SYNTAX_INTEGER, ILusValue::SYNTAX_OCTETS};
    for (std::int32_t syntax : kinds) pdu->add(lus_create_oid_text("1.3.6.1.2.1.1.1.0"), lus_create_value(syntax));
    return pdu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CLusStreamRegistry* registry = zilfuzz::registry();
    ILusRawPacket* raw = zilfuzz::received(data, size);
    if (raw == nullptr) return 0;

    ILusPdu* fresh = lus_create_pdu();
    ILusSnmpTarget* target = lus_create_target(ILusSnmpTarget::KIND_COMMUNITY);
    NLusTransStream::decode(registry, raw, fresh, target, -1);
    ILusPdu* request = request_pdu();
    NLusTransStream::decode(registry, raw, request, target, -1);
    // Objects the decoder creates itself are released by the entry point.
    NLusTransStream::decode(registry, raw, nullptr, nullptr, 0);

    if (request != nullptr) request->release();
    if (fresh != nullptr) fresh->release();
    if (target != nullptr) target->release();
    raw->release();
    return 0;
}
