/*
 * Turns the bytes of one SNMP message into a packet object in a single forward walk. run() opens
 * the outer sequence, lets the target call back for version and community, then hands over to
 * visit_pdu(), which goes down through header, binding list, bindings, OIDs and values. The steps
 * share m_reader, so each must leave it exactly behind what it has read, and m_version, which has
 * to be known before the PDU header is read. set_raw_packet() must come before run(). Results are
 * stored as they are read, so a failed run can leave the packet partly changed. OID text is first
 * written straight into the OID's own storage, with a chunked path to fall back on.
 */
#include "snmp/ber/ber_decoder.h"

#include <cstring>
#include <new>

#include "framework/log.h"
#include "framework/status.h"
#include "snmp/ber/ber_reader.h"
#include "snmp/ber/ber_status.h"
#include "snmp/ber/ber_shared.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/model/oid.h"
#include "snmp/model/owning.h"
#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"

namespace {

constexpr std::int32_t kMaxErrorStatus = lus::kErrorInconsistentName;
// The prefix already ends in the 0 of the E.0.N form, so visit_v1_trap_header has just the trap
// number left to append.
constexpr char kStandardTrapPrefix[] = "1.3.6.1.6.3.1.1.5.0";

// The line goes through "%s", so a percent sign in it is not taken as a format.
void log_error(const char* line) { luc_snmp_log().session()->log(LOG_ERROR, "%s", line); }

// Two tags give PDU_TRAP and the tag itself is not kept, so later steps can tell the two trap
// forms apart by the message version alone. An unknown tag gives PDU_NONE, which visit_pdu turns
// into an error.
std::int32_t pdu_type_of(std::uint8_t tag) {
    switch (tag) {
    case 0xA0: return ILusPdu::PDU_GET;
    case 0xA1: return ILusPdu::PDU_GETNEXT;
    case 0xA2: return ILusPdu::PDU_RESPONSE;
    case 0xA3: return ILusPdu::PDU_SET;
    case 0xA4: return ILusPdu::PDU_TRAP;
    case 0xA5: return ILusPdu::PDU_GETBULK;
    case 0xA6: return ILusPdu::PDU_INFORM;
    case 0xA7: return ILusPdu::PDU_TRAP;  // SNMPv2-Trap
    case 0xA8: return ILusPdu::PDU_REPORT;
    default: return ILusPdu::PDU_NONE;
    }
}

// Value tags accepted in a binding (the IPv6 address kind has no wire form here).
bool is_value_tag(std::uint8_t tag) {
    // This list and the switch in decode_value belong together: a tag added just here would land
    // in the default branch there, which accepts nothing but empty content.
    switch (tag) {
    case 0x02: case 0x04: case 0x05: case 0x06: case 0x40: case 0x41: case 0x42:
    case 0x43: case 0x44: case 0x46: case 0x80: case 0x81: case 0x82:
        return true;
    default:
        return false;
    }
}

}  // namespace

CLusBerDecoder::~CLusBerDecoder() = default;

// The destructor is private, so holders end the decoder's life through this call and must not
// touch it afterwards.
void CLusBerDecoder::release() { delete this; }

// Needs a raw packet set beforehand. Each stage runs only while status is still kOk, so the first
// failure falls through to the reader reset at the end and is returned.
std::int32_t CLusBerDecoder::run(ILusSnmpPacket* packet) {
    if (packet == nullptr || m_raw == nullptr) return luc::kInvalidArg;
    m_reader = CLusBerReader(m_raw);
    std::int32_t status = luc::kOk;

    std::uint32_t length = 0;
    if (!m_reader.read_header(lus::kTagSequence, &length)) {
        status = lus::kDecodeFormat;
    } else {
        // The sum is made in 64 bits so that a declared length near the 32-bit limit cannot wrap
        // round and look short.
        const std::uint64_t declared = static_cast<std::uint64_t>(m_reader.position()) + length;
        const std::uint64_t received = m_reader.end();
        // Surplus bytes are tolerated. With a two-byte header, a length of 28 and 34 bytes
        // received, the end moves to 30. Later checks compare lengths with remaining() for
        // equality and would fail if the four extra bytes stayed in view.
        if (declared < received) {
            luc_snmp_log().session()->log(LOG_INFO, "received packet is redundancy. be cut down.");
            m_reader.set_end(static_cast<std::size_t>(declared));
        } else if (declared > received) {
            log_error("decode error: lack of received packet. can't go on decoding any more.");
            status = lus::kDecodeFormat;
        }
    }

    // A target already in the packet is used as it is; the kind from set_target_kind matters only
    // when one has to be created.
    ILusSnmpTarget* target = status == luc::kOk ? packet->get_target() : nullptr;
    if (status == luc::kOk && target == nullptr) {
        if (m_kind == -1) {
            log_error("decode error: unknown translate type.");
            status = luc::kInvalidArg;
        } else {
            target = lus_create_target(m_kind, &status);
            if (target != nullptr) packet->set_target(target);
        }
    }
    ILusPdu* pdu = status == luc::kOk ? packet->get_pdu() : nullptr;
    if (status == luc::kOk && pdu == nullptr) {
        pdu = lus_create_pdu(&status);
        if (pdu != nullptr) packet->set_pdu(pdu);
    }
    // The target comes first because version and community stand before the PDU in the message.
    // Its callback sets m_version and leaves the reader on the PDU tag, where visit_pdu starts.
    if (status == luc::kOk) status = target->accept(this);
    if (status == luc::kOk) status = visit_pdu(pdu);

    // Done on success and failure alike, so no reader over this message outlives the run.
    m_reader = CLusBerReader();
    return status;
}

// On success the reader stands on the first content byte and `length` bytes from current() may be
// read. The content is not consumed: the caller has to skip it.
inline std::int32_t CLusBerDecoder::read_primitive(std::uint8_t tag, std::uint32_t* length) {
    if (!m_reader.read_header(tag, length)) return lus::kDecodeFormat;
    if (*length > m_reader.remaining()) return lus::kDecodeFormat;
    return luc::kOk;
}

// Serves signed and unsigned 32-bit kinds alike: the result is a bit pattern that the caller casts
// or keeps.
inline std::int32_t CLusBerDecoder::read_integer_like(std::uint8_t tag, std::uint32_t* out) {
    std::uint32_t length = 0;
    const std::int32_t status = read_primitive(tag, &length);
    if (status != luc::kOk) return status;
    const std::uint8_t* bytes = m_reader.current();
    // `bytes` was taken before the skip and still points at the content, so the reader is already
    // past it whichever way the checks below turn out.
    m_reader.skip(length);
    if (length == 0) {
        *out = 0;
        return luc::kOk;
    }
    // A fifth byte is only room for the sign; it must then be a zero byte.
    if (length == 5 && bytes[0] != 0x00) return lus::kDecodeFormat;
    // Starting from all ones extends the sign of short content: FF gives 0xFFFFFFFF, which is -1
    // as signed, while 00 FF gives 255. In the five-byte form 00 FF FF FF FF the leading zero is
    // shifted out and 4294967295 remains.
    std::uint32_t value = (bytes[0] & 0x80) != 0 ? 0xFFFFFFFFu : 0u;
    for (std::uint32_t i = 0; i < length; ++i) value = (value << 8) | bytes[i];
    *out = value;
    return luc::kOk;
}

std::int32_t CLusBerDecoder::visit_community_target(ILusCommunityTarget* target) {
    if (target == nullptr) return luc::kInvalidArg;
    std::uint32_t version = 0;
    std::int32_t status = read_integer_like(lus::kTagInteger, &version);
    if (status != luc::kOk) return status;
    // The comparison is unsigned, so a negative version on the wire becomes a large number and is
    // refused here as well.
    if (version != ILusSnmpTarget::VERSION_1 && version != ILusSnmpTarget::VERSION_2C) {
        log_error("decode error: unsupported snmp version.");
        return lus::kDecodeFormat;
    }
    // Kept for visit_pdu, which passes it on to select the header layout.
    m_version = static_cast<std::int32_t>(version);
    target->as_target()->set_version(m_version);

    std::uint32_t length = 0;
    status = read_primitive(lus::kTagOctets, &length);
    if (status != luc::kOk) return status;
    // The community text ends at its first NUL byte. Usual communities are
    // copied on the stack.
    char local[64];
    // Up to 63 characters and their NUL fit the stack buffer; from 64 on the heap is used.
    // read_primitive has already bounded the length by the bytes received, so a false length
    // cannot ask for a huge block.
    char* community = length < sizeof local ? local : new (std::nothrow) char[length + 1];
    if (community == nullptr) return luc::kNoMemory;
    std::memcpy(community, m_reader.current(), length);
    community[length] = '\0';
    m_reader.skip(length);
    // The status is held back until the heap buffer is freed, so a refused community does not leak
    // it.
    status = target->set_community(community);
    if (community != local) delete[] community;
    return status;
}

// Returning an error here makes run() stop before any PDU byte is read.
std::int32_t CLusBerDecoder::visit_v3_target(ILusV3Target*) { return luc::kNotSupported; }

std::int32_t CLusBerDecoder::visit_pdu(ILusPdu* pdu) {
    if (pdu == nullptr) return luc::kInvalidArg;
    std::uint8_t tag = 0;
    // The tag is read by itself because several are valid here, whereas read_header expects one
    // given tag.
    if (!m_reader.read_byte(&tag)) return lus::kDecodeFormat;
    const std::int32_t type = pdu_type_of(tag);
    // Stored before the check, so after an unknown tag the PDU holds PDU_NONE and not the type of
    // an earlier message.
    pdu->set_type(type);
    if (type == ILusPdu::PDU_NONE) {
        log_error("decode error: unknown pdu type.");
        return lus::kDecodeFormat;
    }
    std::uint32_t length = 0;
    if (!m_reader.read_length(&length)) return lus::kDecodeFormat;
    // The PDU is the last element of the message, so its length must match what is left exactly.
    // This relies on run() having cut off surplus bytes.
    if (length != m_reader.remaining()) {
        log_error("decode error: pdu length is wrong.");
        return lus::kDecodeFormat;
    }

    std::int32_t status = lus::visit_header_of(this, pdu, type, m_version);
    // In header-only mode the binding list is neither created nor changed, and the bytes behind
    // the header stay unread.
    if (status != luc::kOk || m_header_only) return status;

    ILusVarBindList* list = pdu->get_varbind_list();
    if (list == nullptr) {
        list = lus_create_varbind_list(&status);
        // A null object with a good status is still reported as kNoMemory, so a failed creation
        // cannot pass for success. The other creation steps below follow the same pattern.
        if (list == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        pdu->set_varbind_list(list);
    }
    status = visit_varbind_list(list);
    if (status != luc::kOk) return status;
    // The v1 trap header carries no error fields, so a reused PDU may still hold those of an
    // earlier message; traps therefore skip the test. set_error has to follow the list decoding
    // because the index refers to a binding of this message.
    if (type != ILusPdu::PDU_TRAP && pdu->get_error_status() != 0) {
        list->set_error(pdu->get_error_status(), pdu->get_error_index());
    } else {
        // Reused bindings may carry a status from before, which is reset here.
        list->set_status_all(0);
    }
    return luc::kOk;
}

// Reads request id, error status and error index in wire order. Each is stored at once, so the
// request id is already in the PDU when a bad error status ends the decoding.
std::int32_t CLusBerDecoder::visit_pdu_header(ILusPdu* pdu) {
    if (pdu == nullptr) return luc::kInvalidArg;
    std::uint32_t request_id = 0;
    std::uint32_t error_status = 0;
    std::uint32_t error_index = 0;
    std::int32_t status = read_integer_like(lus::kTagInteger, &request_id);
    if (status != luc::kOk) return status;
    pdu->set_request_id(static_cast<std::int32_t>(request_id));
    status = read_integer_like(lus::kTagInteger, &error_status);
    if (status != luc::kOk) return status;
    // The signed view makes content such as FF, read as -1, fail the lower bound.
    if (static_cast<std::int32_t>(error_status) < 0 || static_cast<std::int32_t>(error_status) > kMaxErrorStatus) {
        log_error("decode error: error_status's value is wrong.");
        return lus::kDecodeFormat;
    }
    pdu->set_error_status(static_cast<std::int32_t>(error_status));
    status = read_integer_like(lus::kTagInteger, &error_index);
    if (status != luc::kOk) return status;
    pdu->set_error_index(static_cast<std::int32_t>(error_index));
    return luc::kOk;
}

// Folds the enterprise OID and the two trap numbers of a v1 trap into one OID of the form E.0.N,
// the form the encoder's visit_v1_trap_header takes apart again.
std::int32_t CLusBerDecoder::visit_v1_trap_header(ILusPdu* pdu) {
    if (pdu == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    ILusOid* enterprise = pdu->get_enterprise();
    if (enterprise == nullptr) {
        enterprise = lus_create_oid(&status);
        if (enterprise == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        pdu->set_enterprise(enterprise->as_value());
    }
    // Replaces any enterprise text left from earlier use; the trap arcs are appended to it further
    // down.
    status = visit_oid(enterprise);
    if (status != luc::kOk) return status;

    // agent-addr: read and dropped.
    std::uint32_t length = 0;
    status = read_primitive(lus::kTagIpAddress, &length);
    if (status != luc::kOk) return status;
    m_reader.skip(length);
    if (length != 4) return luc::kInvalidArg;

    std::uint32_t generic = 0;
    std::uint32_t specific = 0;
    status = read_integer_like(lus::kTagInteger, &generic);
    if (status == luc::kOk) status = read_integer_like(lus::kTagInteger, &specific);
    if (status != luc::kOk) return status;
    // An enterprise-specific trap keeps its own OID: E = 1.3.6.1.4.1.99999 with specific 5 becomes
    // 1.3.6.1.4.1.99999.0.5.
    if (generic == 6) {
        enterprise->append_arc(0);
        enterprise->append_arc(specific);
    } else if (generic <= 5) {
        // A standard trap drops the enterprise just read, and its specific number is not used.
        status = enterprise->as_value()->set_text(kStandardTrapPrefix);
        if (status != luc::kOk) return status;
        // Generic codes count from 0 and the trap arcs from 1: generic 3 gives
        // 1.3.6.1.6.3.1.1.5.0.4, and the encoder subtracts the 1 again.
        enterprise->append_arc(generic + 1);
    } else {
        log_error("decode error: generic trap No. > 6. ");
        return lus::kDecodeFormat;
    }

    ILusValue* timestamp = pdu->get_timestamp();
    if (timestamp == nullptr) {
        timestamp = lus_create_value(ILusValue::SYNTAX_TIMETICKS, &status);
        if (timestamp == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        pdu->set_timestamp(timestamp);
    }
    return timestamp->accept(this);
}

std::int32_t CLusBerDecoder::visit_v2_trap_header(ILusPdu*) { return luc::kNotSupported; }

std::int32_t CLusBerDecoder::visit_varbind_list(ILusVarBindList* list) {
    if (list == nullptr) return luc::kInvalidArg;
    std::uint32_t length = 0;
    if (!m_reader.read_header(lus::kTagSequence, &length)) return lus::kDecodeFormat;
    // The list closes the PDU, so its end is the end of the message. That is why the loop can run
    // on remaining() alone, with no end position of its own.
    if (length != m_reader.remaining()) {
        log_error("decode error: length of var bind list is wrong.");
        return lus::kDecodeFormat;
    }
    std::size_t index = 0;
    // `index` counts the bindings decoded so far. Existing ones are refilled in order and new ones
    // appended; with five in the list and three in the message, the last two are removed after the
    // loop.
    while (m_reader.remaining() > 0) {
        ILusVarBind* varbind = list->at(index);
        if (varbind == nullptr) {
            std::int32_t status = luc::kOk;
            // The owner frees the new binding if push_back fails. It lets go only after success,
            // when the list holds the binding.
            luc::Owned<ILusVarBind> created(lus_create_varbind(&status));
            if (created == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
            status = list->push_back(created.get());
            if (status != luc::kOk) return status;
            varbind = created.release();
        }
        const std::int32_t status = visit_varbind(varbind);
        if (status != luc::kOk) return status;
        ++index;
    }
    while (list->count() > index) list->remove(list->count() - 1, nullptr);
    return luc::kOk;
}

std::int32_t CLusBerDecoder::visit_varbind(ILusVarBind* varbind) {
    if (varbind == nullptr) return luc::kInvalidArg;
    std::uint32_t length = 0;
    if (!m_reader.read_header(lus::kTagSequence, &length)) return lus::kDecodeFormat;
    // Taken behind the header, so that the bytes used by OID and value can be compared with the
    // declared length at the end.
    const std::size_t start = m_reader.position();
    std::int32_t status = luc::kOk;

    ILusOid* oid = varbind->get_oid();
    if (oid == nullptr) {
        oid = lus_create_oid(&status);
        if (oid == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        varbind->set_oid(oid);
    }
    status = visit_oid(oid);
    if (status != luc::kOk) return status;

    std::uint8_t tag = 0;
    // Only a look ahead: the tag must stay unread because the decoding of the value reads its
    // header itself.
    if (!m_reader.peek_byte(&tag)) return lus::kDecodeFormat;
    if (!is_value_tag(tag)) {
        log_error("decode error: unknown asn type.");
        return lus::kDecodeFormat;
    }
    ILusValue* value = varbind->get_value();
    // A value keeps the syntax it was created with, so it is reused only for the same tag. A Null
    // placeholder in a request, for instance, is replaced when the reply brings an integer.
    if (value == nullptr || value->get_syntax() != tag) {
        value = lus_create_value(tag, &status);
        if (value == nullptr) return status != luc::kOk ? status : luc::kNoMemory;
        varbind->set_value(value);
    }
    status = decode_value(tag, value);
    if (status != luc::kOk) return status;
    // Catches a sequence whose length disagrees with its parts. OID 06 03 2B 06 01 and Null 05 00
    // take 5 + 2 bytes, so the length must be 7.
    if (m_reader.position() - start != length) {
        log_error("decode error: length of var bind is wrong.");
        return lus::kDecodeFormat;
    }
    return luc::kOk;
}

namespace {

// ".N" for every arc below 128, the arcs that take one sub-identifier byte:
// most arcs of real OIDs. Four bytes are copied, `size` of them count; eight
// bytes an entry keep the lookup a shift.
struct alignas(8) SShortArc {
    // Not NUL-terminated: a three-digit arc fills all four bytes.
    char text[4];
    // Counts the dot too, so it is 2, 3 or 4.
    std::uint8_t size;
};

// The arc must be below 1000 for its digits to fit. 7 gives ".7" with size 2, 57 gives ".57" with
// size 3 and 127 gives ".127" with size 4.
constexpr SShortArc short_arc(unsigned arc) {
    SShortArc out{{'.', 0, 0, 0}, 2};
    if (arc < 10) {
        out.text[1] = static_cast<char>('0' + arc);
    } else if (arc < 100) {
        out.text[1] = static_cast<char>('0' + arc / 10);
        out.text[2] = static_cast<char>('0' + arc % 10);
        out.size = 3;
    } else {
        out.text[1] = static_cast<char>('0' + arc / 100);
        out.text[2] = static_cast<char>('0' + arc / 10 % 10);
        out.text[3] = static_cast<char>('0' + arc % 10);
        out.size = 4;
    }
    return out;
}

struct SShortArcs {
    // Indexed directly by a content byte whose high bit is clear.
    SShortArc arcs[128];
    constexpr SShortArcs() : arcs() {
        for (unsigned i = 0; i < 128; ++i) arcs[i] = short_arc(i);
    }
};

constexpr SShortArcs kShortArcs;

// Writes ".N" for an arc below 128 (four bytes at `out`); the new end.
inline char* put_short_arc(char* out, std::uint32_t arc) {
    // The index is not checked; callers have to make sure that the arc is below 128.
    const SShortArc& text = kShortArcs.arcs[arc];
    // All four bytes are written even for ".7", so the room must be there. The next arc overwrites
    // the surplus, since the returned end counts only the real characters.
    std::memcpy(out, text.text, 4);
    return out + text.size;
}

// Hands a chunk of dotted text to the OID: the first chunk replaces the
// text, later ones begin with a dot, which append_text puts back itself.
std::int32_t flush_chunk(ILusOid* oid, char* chunk, std::size_t used, bool* flushed) {
    // Nothing to hand over leaves `flushed` alone, so the next chunk with text still counts as the
    // first.
    if (used == 0) return luc::kOk;
    const bool first = !*flushed;
    *flushed = true;
    if (first) return oid->as_value()->set_bytes(chunk, used);
    // Needs one free byte behind the text, so `used` must stay below the chunk's size.
    chunk[used] = '\0';
    return oid->append_text(chunk + 1);
}

// Zero cannot mark failure, because it is the proper length of an empty OID's text.
constexpr std::size_t kNoText = static_cast<std::size_t>(-1);

// One sub-identifier from [*p, end); false when it runs past the end.
inline bool read_subid(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t* out) {
    // Seven bits a byte, highest group first, with the high bit set on all but the last: 86 8D 20
    // gives 6 * 16384 + 13 * 128 + 32 = 100000. `p` has moved even when the result is false.
    std::uint32_t subid = 0;
    std::uint8_t byte = 0;
    do {
        if (p == end) return false;
        byte = *p++;
        subid = (subid << 7) | (byte & 0x7Fu);
    } while ((byte & 0x80) != 0);
    *out = subid;
    return true;
}

// The dotted text of the `length` content bytes at `data`, written into
// `out` (room for `capacity` characters and a NUL); its length, or kNoText
// when it does not fit or a sub-identifier runs past the content, which the
// chunked decoding then reports. `arcs` gets the arc count.
std::size_t oid_text(const std::uint8_t* data, std::size_t length, char* out, std::size_t capacity,
                     std::size_t* arcs) {
    *arcs = 0;
    // An empty OID needs no storage, so this comes before the check of the capacity.
    if (length == 0) return 0;
    const std::uint8_t* p = data;
    const std::uint8_t* const end = data + length;
    // An arc takes at most ".4294967295" (a one-byte arc copies four bytes),
    // the first two at most one character more: the room is checked once per
    // arc.
    constexpr std::size_t kArcChars = 1 + lus::kMaxDecimalU32;
    if (capacity < kArcChars + 1) return kNoText;
    char* o = out;
    // The furthest position from which a widest arc still fits. The check above keeps this
    // subtraction from going below zero.
    char* const last = out + (capacity - kArcChars);
    std::uint32_t subid = 0;
    if (!read_subid(p, end, &subid)) return kNoText;
    // The first sub-identifier carries two arcs.
    const std::uint32_t head = subid / 40 < 2 ? subid / 40 : 2;
    *o++ = static_cast<char>('0' + head);
    // Only 0, 1 and 2 exist as first arcs, and under 2 the second may exceed 39, hence the cap. 2B
    // is 43 and gives "1.3"; 88 37 is 1079 and gives "2.999".
    subid -= 40 * head;
    if (subid < 0x80) {
        o = put_short_arc(o, subid);
    } else {
        *o++ = '.';
        o += lus::u32_to_decimal(o, subid);
    }
    std::size_t count = 2;
    while (p < end) {
        // A run of one-byte arcs, as many as surely fit (four bytes each).
        const std::size_t fit = static_cast<std::size_t>(out + capacity - o) / 4;
        // Four bytes are reckoned for each arc because put_short_arc writes that many, whatever
        // the arc's size.
        const std::uint8_t* const stop = static_cast<std::size_t>(end - p) < fit ? end : p + fit;
        const std::uint8_t* const run = p;
        // Eight at a time while no byte of eight has its high bit set.
        while (stop - p >= 8) {
            // Loaded through memcpy because the content may start at an odd address. Byte order
            // does not matter, as the mask tests the same bit in all eight bytes.
            std::uint64_t eight = 0;
            std::memcpy(&eight, p, 8);
            if ((eight & 0x8080808080808080u) != 0) break;
            o = put_short_arc(o, p[0]);
            o = put_short_arc(o, p[1]);
            o = put_short_arc(o, p[2]);
            o = put_short_arc(o, p[3]);
            o = put_short_arc(o, p[4]);
            o = put_short_arc(o, p[5]);
            o = put_short_arc(o, p[6]);
            o = put_short_arc(o, p[7]);
            p += 8;
        }
        while (p < stop && *p < 0x80) o = put_short_arc(o, *p++);
        // In such a run one byte is one arc, so the distance covered is the number of arcs.
        count += static_cast<std::size_t>(p - run);
        if (p == end) break;
        // A wider arc, or a one-byte arc the room has no sure place for.
        if (o > last) return kNoText;
        // A one-byte arc gets here when the run stopped at its worst-case limit. As ".1" uses two
        // of the four bytes reckoned, room is often left; this arc is then written singly and the
        // next round reckons the fit anew.
        if (!read_subid(p, end, &subid)) return kNoText;
        *o++ = '.';
        o += lus::u32_to_decimal(o, subid);
        ++count;
    }
    *arcs = count;
    // No NUL is written here; visit_oid passes the length on to commit_text.
    return static_cast<std::size_t>(o - out);
}

}  // namespace

// An OID whose content is all there and whose text fits the storage it
// already has gets its text written in place; otherwise the arcs are written
// as dotted text into a chunk on the stack, which goes to the OID in one
// set_bytes for an OID of usual length (longer ones follow in further chunks).
std::int32_t CLusBerDecoder::visit_oid(ILusOid* oid) {
    if (oid == nullptr) return luc::kInvalidArg;
    std::uint32_t length = 0;
    if (!m_reader.read_header(lus::kTagOid, &length)) return lus::kDecodeFormat;
    // The in-place path reads all `length` bytes without asking the reader again, so they must all
    // have been received.
    if (length <= m_reader.remaining()) {
        std::size_t capacity = 0;
        char* room = oid->text_room(&capacity);
        std::size_t arcs = 0;
        const std::size_t size = oid_text(m_reader.current(), length, room, capacity, &arcs);
        // oid_text works on its own pointer, so on failure the reader still stands at the start of
        // the content and the chunked path can begin afresh.
        if (size != kNoText) {
            oid->commit_text(size, arcs);
            m_reader.skip(length);
            return luc::kOk;
        }
    }
    return visit_oid_chunked(oid, length);
}

std::int32_t CLusBerDecoder::visit_oid_chunked(ILusOid* oid, std::uint32_t length) {
    // Drops the old text first, since a failure further down may return before any chunk has
    // replaced it.
    oid->as_value()->clear();
    // Sub-identifiers are read straight from the data; `used` never passes
    // the readable end.
    const std::uint8_t* data = m_reader.current();
    const std::size_t available = m_reader.remaining();
    // The fast run must stop at the declared end and at the end of the data, whichever comes
    // first.
    const std::size_t limit = length < available ? length : available;
    std::size_t used = 0;
    char chunk[256];
    std::size_t chunk_used = 0;
    bool flushed = false;
    std::int32_t status = luc::kOk;
    bool first = true;
    while (used < length) {
        if (!first) {
            // A run of one-byte sub-identifiers, as many as surely fit the
            // chunk (four characters each, one left for the NUL of a flush).
            std::size_t stop = used + (sizeof chunk - 1 - chunk_used) / 4;
            if (stop > limit) stop = limit;
            // The first sub-identifier never takes this shortcut, because it has to be split into
            // two arcs below.
            while (used < stop && data[used] < 0x80) {
                const SShortArc& arc = kShortArcs.arcs[data[used++]];
                std::memcpy(chunk + chunk_used, arc.text, 4);
                chunk_used += arc.size;
            }
            if (used >= length) break;
            // The run stopped for want of room, not because of a wider arc, so the chunk is
            // emptied and the same byte tried again.
            if (used < limit && data[used] < 0x80) {  // the chunk is full
                status = flush_chunk(oid, chunk, chunk_used, &flushed);
                chunk_used = 0;
                if (status != luc::kOk) break;
                continue;
            }
        }
        std::uint32_t subid = 0;
        std::uint8_t byte = 0;
        do {
            // Tested against the available bytes and not the declared length, so a sub-identifier
            // may read past its OID here; the check at the end of the method refuses that.
            if (used >= available) {
                m_reader.fail_at_end();
                log_error("decode error. oid format is wrong.");
                return lus::kDecodeFormat;
            }
            byte = data[used++];
            subid = (subid << 7) | (byte & 0x7Fu);
        } while ((byte & 0x80) != 0);
        // Keeps room for two ten-digit numbers, dots and a NUL, 23 bytes in all, so a flush comes
        // once more than 233 of the 256 are used. Two numbers are needed because the first
        // sub-identifier writes both of its arcs.
        if (chunk_used + 2 * lus::kMaxDecimalU32 + 3 > sizeof chunk) {
            status = flush_chunk(oid, chunk, chunk_used, &flushed);
            chunk_used = 0;
            if (status != luc::kOk) break;
        }
        if (first) {
            // The first sub-identifier carries two arcs.
            const std::uint32_t head = subid / 40 < 2 ? subid / 40 : 2;
            chunk_used = lus::u32_to_decimal(chunk, head);
            subid -= 40 * head;
            first = false;
        }
        chunk[chunk_used++] = '.';
        chunk_used += lus::u32_to_decimal(chunk + chunk_used, subid);
    }
    // Also reached after a failed flush, so the reader moves past whatever was consumed.
    m_reader.skip(used);
    if (status == luc::kOk) status = flush_chunk(oid, chunk, chunk_used, &flushed);
    if (status != luc::kOk) return status;
    // The last sub-identifier ran over the declared end: with length 1 and the byte 86, the loop
    // takes the next byte too and `used` becomes 2. The OID already holds text by then, so callers
    // must heed the status.
    if (used > length) return lus::kDecodeFormat;
    return luc::kOk;
}

// The value of a binding, whose syntax is `tag`: what its accept() would
// call, without the two indirect calls.
std::int32_t CLusBerDecoder::decode_value(std::uint8_t tag, ILusValue* value) {
    switch (tag) {
    case lus::kTagInteger: return read_int32_into(value);
    case lus::kTagOctets:
    case lus::kTagIpAddress:
    case lus::kTagOpaque: return read_bytes_into(tag, value);
    case lus::kTagOid: return visit_oid(value->as_oid());
    case lus::kTagCounter32:
    case lus::kTagGauge32:
    case lus::kTagTimeTicks: return read_uint32_into(tag, value);
    case lus::kTagCounter64: return visit_counter64(value);
    case lus::kTagNull: return visit_null(value);
    // After the is_value_tag check in visit_varbind, only the exception tags 80, 81 and 82 are
    // left for this branch.
    default: return visit_exception(value);
    }
}

std::int32_t CLusBerDecoder::read_bytes_into(std::uint8_t tag, ILusValue* value) {
    std::uint32_t length = 0;
    const std::int32_t status = read_primitive(tag, &length);
    if (status != luc::kOk) return status;
    const std::uint8_t* bytes = m_reader.current();
    // The reader moves on before the value sees the bytes, so its position does not depend on
    // whether set_bytes accepts them.
    m_reader.skip(length);
    return value->set_bytes(bytes, length);
}

std::int32_t CLusBerDecoder::read_int32_into(ILusValue* value) {
    std::uint32_t content = 0;
    const std::int32_t status = read_integer_like(lus::kTagInteger, &content);
    if (status != luc::kOk) return status;
    // The cast brings back the sign: content FE was widened to 0xFFFFFFFE and is stored as -2.
    return value->set_int32(static_cast<std::int32_t>(content));
}

std::int32_t CLusBerDecoder::read_uint32_into(std::uint8_t tag, ILusValue* value) {
    std::uint32_t content = 0;
    const std::int32_t status = read_integer_like(tag, &content);
    if (status != luc::kOk) return status;
    return value->set_uint32(content);
}

std::int32_t CLusBerDecoder::visit_octet_string(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    // The expected tag is the value's own syntax, which lets the address visitors below share this
    // method.
    return read_bytes_into(static_cast<std::uint8_t>(value->get_syntax()), value);
}

std::int32_t CLusBerDecoder::visit_integer(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    return read_int32_into(value);
}

std::int32_t CLusBerDecoder::visit_null(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    std::uint32_t length = 0;
    // Taking the tag from the value lets visit_exception use the same code. Any content at all
    // makes the element malformed.
    const std::int32_t status = read_primitive(static_cast<std::uint8_t>(value->get_syntax()), &length);
    if (status != luc::kOk) return status;
    return length == 0 ? luc::kOk : lus::kDecodeFormat;
}

std::int32_t CLusBerDecoder::visit_gauge32(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    // Counter32 and TimeTicks come through here too and differ only in the tag their syntax
    // supplies.
    return read_uint32_into(static_cast<std::uint8_t>(value->get_syntax()), value);
}

std::int32_t CLusBerDecoder::visit_counter32(ILusValue* value) { return visit_gauge32(value); }
std::int32_t CLusBerDecoder::visit_timeticks(ILusValue* value) { return visit_gauge32(value); }

std::int32_t CLusBerDecoder::visit_counter64(ILusValue* value) {
    if (value == nullptr) return luc::kInvalidArg;
    std::uint32_t length = 0;
    if (!m_reader.read_header(lus::kTagCounter64, &length)) return lus::kDecodeFormat;
    if (length > m_reader.remaining()) {
        log_error("decode error: counter64 format is wrong.");
        return lus::kDecodeFormat;
    }
    // Shifting through 64 bits keeps the last eight bytes: high half, low half.
    std::uint64_t content = 0;
    const std::uint8_t* bytes = m_reader.current();
    // Short content is filled up with zeros, not with its sign. 01 00 00 00 02 gives high half 1
    // and low half 2, and in a nine-byte form the leading 00 is shifted out.
    for (std::uint32_t i = 0; i < length; ++i) content = (content << 8) | bytes[i];
    m_reader.skip(length);
    const std::int32_t status = value->set_high32(static_cast<std::uint32_t>(content >> 32));
    if (status != luc::kOk) return status;
    return value->set_low32(static_cast<std::uint32_t>(content));
}

std::int32_t CLusBerDecoder::visit_ip_address(ILusValue* value) { return visit_octet_string(value); }
std::int32_t CLusBerDecoder::visit_ipv6_address(ILusValue* value) { return visit_octet_string(value); }
// These two address kinds are refused without touching the reader.
std::int32_t CLusBerDecoder::visit_udp_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t CLusBerDecoder::visit_ipx_address(ILusValue*) { return luc::kNotSupported; }
std::int32_t CLusBerDecoder::visit_exception(ILusValue* value) { return visit_null(value); }

ILusStreamDecoder* lus_create_ber_decoder(std::int32_t* status) { return lus::new_object<CLusBerDecoder>(status); }
