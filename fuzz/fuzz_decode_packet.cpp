// decode_packet(), then a round trip: whatever decodes must encode again and
// decode to the same content.
#include "fuzz/fuzz_input.h"
#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CLusStreamRegistry* registry = zilfuzz::registry();
    ILusRawPacket* raw = zilfuzz::received(data, size);
    ILusSnmpPacket* packet = lus_create_packet();
    if (raw == nullptr || packet == nullptr) std::abort();

    if (registry->decode_packet(raw, packet, 0) == 0) {
        // Short forms on the wire (an empty INTEGER) may grow when written again.
        packet->get_target()->set_max_message_size(2 * size + 64);
        ILusRawPacket* encoded = lus_create_raw_packet();
        std::int32_t count = 0;
        if (registry->encode_packet(packet, encoded, &count) != 0) std::abort();
        ILusSnmpPacket* again = lus_create_packet();
        if (registry->decode_packet(encoded, again, 0) != 0) std::abort();
        if (!again->equals(packet)) std::abort();
        if (again->get_target()->get_version() != packet->get_target()->get_version()) std::abort();
        again->release();
        encoded->release();
    }
    packet->release();
    raw->release();
    return 0;
}
