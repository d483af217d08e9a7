// peek(): header only; when the full decode succeeds too, both must agree.
#include "fuzz/fuzz_input.h"
#include "snmp/model/pdu.h"

// Runs the same packet through peek() and a full decode(); a mismatch aborts, which the fuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CLusStreamRegistry* registry = zilfuzz::registry();
    ILusRawPacket* raw = zilfuzz::received(data, size);
    if (raw == nullptr) return 0;
    std::int32_t error_status = -1;
    std::int32_t request_id = -1;
    const std::int32_t peeked = NLusTransStream::peek(registry, raw, &error_status, &request_id, 0);
    ILusPdu* pdu = lus_create_pdu();
    // Input that does not decode gives nothing to compare with. Traps are left out because an
    // SNMPv1 trap carries no request id or error status.
    if (pdu != nullptr && NLusTransStream::decode(registry, raw, pdu, nullptr, 0) == 0 &&
        pdu->get_type() != ILusPdu::PDU_TRAP) {
        if (peeked != 0 || pdu->get_error_status() != error_status || pdu->get_request_id() != request_id) {
            std::abort();
        }
    }
    if (pdu != nullptr) pdu->release();
    raw->release();
    return 0;
}
