// Net-SNMP as a second implementation: what our encoder writes is parsed by
// Net-SNMP's parser to the same content, what Net-SNMP's encoder builds is
// decoded by ours to the same content, and both encoders write the same bytes.
// The messages are generated from a fixed seed and cover every kind, long
// OIDs, large arcs, long strings and many bindings.
// Our headers come first: Net-SNMP pulls in <syslog.h>, whose LOG_* macros
// would clash with the log level names.
#include "snmp/ber/ber_test_util.h"
#include "snmp/model/varbind_list.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace bertest {
namespace {

using Arcs = std::vector<std::uint32_t>;

// The defaulted comparison looks at every field, not just the one the tag uses. The generator and
// both decoders therefore leave unused fields at their defaults; a stray number in an OCTET STRING
// would make equal messages compare unequal.
struct OValue {
    std::uint8_t tag = 0x05;
    // 64 bits wide so that one field holds both -1 as an INTEGER and 4294967295 as an unsigned
    // kind without the two becoming equal.
    std::int64_t number = 0;  // INTEGER and the unsigned 32-bit kinds
    std::uint32_t high = 0, low = 0;
    std::string bytes;
    Arcs arcs;
    bool operator==(const OValue&) const = default;
};

struct OBind {
    Arcs oid;
    OValue value;
    bool operator==(const OBind&) const = default;
};

// Message content in the model's terms (a trap's identity is E.0.N).
struct OMsg {
    // 0 stands for SNMPv1 and 1 for SNMPv2c.
    std::int32_t version = 0;
    std::string community;
    // Also the index into kNetSnmpCommand; netsnmp_decode leaves -1 here when the parsed command
    // is not in that table.
    std::int32_t type = 0;
    // These three stay 0 in a trap, and enterprise and timestamp stay unset in the other kinds.
    // Both decoders keep to this split, since the comparison covers both groups.
    std::int32_t request_id = 0, error_status = 0, error_index = 0;
    Arcs enterprise;
    std::uint32_t timestamp = 0;
    std::vector<OBind> binds;
    bool operator==(const OMsg&) const = default;
};

std::string join(const Arcs& arcs) {
    std::string text;
    for (std::size_t i = 0; i < arcs.size(); ++i) text += (i != 0 ? "." : "") + std::to_string(arcs[i]);
    return text;
}

// Inverse of join. strtoul stops at the dot, and strchr then finds where the next arc begins:
// "1.3.6" gives 1, 3, 6. Null or empty text gives no arcs rather than a single 0.
Arcs split(const char* text) {
    Arcs arcs;
    if (text == nullptr || *text == '\0') return arcs;
    for (const char* p = text;;) {
        arcs.push_back(static_cast<std::uint32_t>(std::strtoul(p, nullptr, 10)));
        p = std::strchr(p, '.');
        if (p == nullptr) break;
        ++p;
    }
    return arcs;
}

// Text for failure messages. String contents appear as a length only, so two messages that differ
// just in those bytes print alike here; the hex comparison of the encodings shows such a
// difference.
std::string describe(const OMsg& m) {
    std::ostringstream out;
    out << "v" << m.version << " '" << m.community << "' type " << m.type << " id " << m.request_id << " es "
        << m.error_status << " ei " << m.error_index << " ent " << join(m.enterprise) << " ts " << m.timestamp;
    for (const OBind& b : m.binds) {
        out << "\n  " << join(b.oid) << " tag " << int(b.value.tag) << " n " << b.value.number << " c64 "
            << b.value.high << ":" << b.value.low << " bytes " << b.value.bytes.size() << " arcs "
            << join(b.value.arcs);
    }
    return out.str();
}

// Prefix that marks a standard trap. Generic trap g has the identity prefix.0.(g + 1), so g = 3
// ends in 5.0.4.
const Arcs kStandardTraps = {1, 3, 6, 1, 6, 3, 1, 1, 5};

// ---- generation -------------------------------------------------------------

class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_rng(seed) {}

    // Uniform over 0 to n - 1. n must be at least 1, because 0 - 1 wraps and would open the whole
    // 32-bit range. Each draw advances the shared engine, so adding or reordering draws changes
    // the messages that follow. The standard fixes the output of mt19937 but not that of the
    // distribution, so another standard library may generate other messages from the same seed.
    std::uint32_t below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(m_rng); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(m_rng()); }

    // A quarter of the arcs come from the edge table, a quarter from the full 32-bit range and
    // half from 0 to 299. The edges sit where a base-128 sub-identifier grows by a byte: 127 takes
    // one byte and 128 two, up to 268435455 with four and 268435456 with five.
    std::uint32_t arc() {
        static const std::uint32_t kEdges[] = {0, 1, 127, 128, 16383, 16384, 2097151, 2097152, 268435455,
                                               268435456, 0xFFFFFFFFu};
        switch (below(4)) {
        case 0: return kEdges[below(sizeof kEdges / sizeof kEdges[0])];
        case 1: return u32();
        default: return below(300);
        }
    }

    // Gives 2 to max_arcs arcs, so max_arcs must be at least 2.
    Arcs oid(std::uint32_t max_arcs) {
        Arcs arcs;
        arcs.push_back(below(3));
        // BER packs the first two arcs into one number, first * 40 + second. Below a first arc of
        // 2 the second must stay under 40, or the pair is ambiguous: 1.40 and 2.0 would both be
        // 80. Under 2 it may be large, and 2.999 gives 1079, a two-byte sub-identifier.
        arcs.push_back(arcs[0] < 2 ? below(40) : below(1000));
        const std::uint32_t more = below(max_arcs - 1);
        for (std::uint32_t i = 0; i < more; ++i) arcs.push_back(arc());
        return arcs;
    }

    std::string text(std::uint32_t max, bool binary) {
        std::string out;
        // One string in eight may reach max, the others stay under 24 characters, and either may
        // be empty. With a max of 400 the long draws also reach contents of 128 and of 256 bytes,
        // where the BER length field grows.
        const std::uint32_t n = below(8) == 0 ? below(max + 1) : below(24);
        for (std::uint32_t i = 0; i < n; ++i) out += static_cast<char>(binary ? below(256) : 'a' + below(26));
        return out;
    }

    OValue value(bool v2c) {
        static const std::uint8_t kV1Tags[] = {0x02, 0x04, 0x05, 0x06, 0x40, 0x41, 0x42, 0x43, 0x44};
        static const std::uint8_t kV2Tags[] = {0x46, 0x80, 0x81, 0x82};
        OValue v;
        // Picks 0 to 8 index the v1 tags and 9 to 12 the v2c tags, so a v1 message cannot draw a
        // Counter64 or an exception value. A pick of 10 gives kV2Tags[1], which is 0x80.
        const std::uint32_t pick = below(v2c ? 13 : 9);
        v.tag = pick < 9 ? kV1Tags[pick] : kV2Tags[pick - 9];
        switch (v.tag) {
        // The subtraction is unsigned and wraps; the cast brings it back to -128 to 127. A draw of
        // 0 becomes 4294967168 and then -128. These small values exercise short INTEGER contents
        // of both signs.
        case 0x02: v.number = static_cast<std::int32_t>(below(2) ? u32() : below(256) - 128); break;
        case 0x41: case 0x42: case 0x43: v.number = below(2) ? u32() : below(300); break;
        case 0x46:
            v.high = below(3) == 0 ? 0 : u32();
            v.low = u32();
            break;
        case 0x04: v.bytes = text(400, below(2) == 0); break;
        case 0x44:
            // Net-SNMP reads Opaque contents beginning with 0x9F as wrapped types.
            v.bytes = text(40, true);
            // The cast matters where char is signed: the byte 0x9F would otherwise be compared as
            // -97 and never match.
            if (!v.bytes.empty() && static_cast<std::uint8_t>(v.bytes[0]) == 0x9F) v.bytes[0] = 0;
            break;
        case 0x40: for (int i = 0; i < 4; ++i) v.bytes += static_cast<char>(below(256)); break;
        case 0x06: v.arcs = oid(20); break;
        default: break;
        }
        return v;
    }

    OMsg message() {
        OMsg m;
        m.version = static_cast<std::int32_t>(below(2));
        const bool v2c = m.version == 1;
        // 1 to 16 characters from '!' to 'z'. There is no NUL among them, which the strdup in
        // netsnmp_encode and the C string read in our_decode depend on.
        for (std::uint32_t n = 1 + below(16), i = 0; i < n; ++i) m.community += static_cast<char>('!' + below(90));
        static const std::int32_t kV1Types[] = {0, 1, 2, 3, 4};
        // Net-SNMP builds Report PDUs for SNMPv3 only; the vectors cover them.
        static const std::int32_t kV2Types[] = {0, 1, 2, 3, 5, 6};
        // Version 2c draws neither 4 nor 7, so SNMP_MSG_TRAP occurs with version 1 only and
        // SNMP_MSG_TRAP2 is not generated.
        m.type = v2c ? kV2Types[below(6)] : kV1Types[below(5)];
        // One message in six has 20 to 39 bindings; the rest have 0 to 5, so empty lists occur
        // too.
        const std::uint32_t count = below(6) == 0 ? 20 + below(20) : below(6);
        // A braced list is evaluated left to right, so the name is drawn before the value. Plain
        // function arguments would leave that order to the compiler, and with it the generated
        // messages.
        for (std::uint32_t i = 0; i < count; ++i) m.binds.push_back({oid(below(4) == 0 ? 60 : 14), value(v2c)});
        if (m.type == ILusPdu::PDU_TRAP) {
            const std::uint32_t generic = below(7);
            // Generic 6 means enterprise-specific: a random E, then 0, then a specific number that
            // fits a positive signed 32-bit INTEGER. The values 0 to 5 are the standard traps.
            if (generic == 6) {
                m.enterprise = oid(12);
                m.enterprise.push_back(0);
                m.enterprise.push_back(below(0x7FFFFFFF));
            } else {
                m.enterprise = kStandardTraps;
                m.enterprise.push_back(0);
                m.enterprise.push_back(generic + 1);
            }
            m.timestamp = u32();
        } else {
            m.request_id = static_cast<std::int32_t>(u32());
            m.error_status = static_cast<std::int32_t>(below(19));
            // 0 for no binding, or the position of one counted from 1.
            m.error_index = static_cast<std::int32_t>(below(count + 1));
        }
        return m;
    }

private:
    std::mt19937 m_rng;
};

// ---- our side ---------------------------------------------------------------

ILusValue* our_value(const OValue& v) {
    // The tag picks the setter, and NULL and the exception tags need none because they carry no
    // contents.
    ILusValue* value = lus_create_value(v.tag);
    switch (v.tag) {
    case 0x02: value->set_int32(static_cast<std::int32_t>(v.number)); break;
    case 0x41: case 0x42: case 0x43: value->set_uint32(static_cast<std::uint32_t>(v.number)); break;
    case 0x46:
        value->set_high32(v.high);
        value->set_low32(v.low);
        break;
    // Pointer and length, not C text: generated contents may include NUL bytes.
    case 0x04: case 0x44: case 0x40: value->set_bytes(v.bytes.data(), v.bytes.size()); break;
    case 0x06: value->set_text(join(v.arcs).c_str()); break;
    default: break;
    }
    return value;
}

Bytes our_encode(const OMsg& m) {
    Owned<ILusPdu> pdu(lus_create_pdu());
    pdu->set_type(m.type);
    pdu->set_request_id(m.request_id);
    pdu->set_error_status(m.error_status);
    pdu->set_error_index(m.error_index);
    Owned<ILusVarBindList> list(lus_create_varbind_list());
    for (const OBind& b : m.binds) list->add(make_oid(join(b.oid).c_str()), our_value(b.value));
    // The list is released from its owner as it goes to the PDU, so it is not freed at the end of
    // this function.
    pdu->set_varbind_list(list.release());
    if (m.type == ILusPdu::PDU_TRAP) {
        pdu->set_enterprise(make_oid(join(m.enterprise).c_str())->as_value());
        ILusValue* ts = lus_create_value(ILusValue::SYNTAX_TIMETICKS);
        ts->set_uint32(m.timestamp);
        pdu->set_timestamp(ts);
    }
    Owned<ILusSnmpTarget> target = make_target(m.version, m.community.c_str(), 65535);
    const Encoded out = encode(pdu.get(), target.get());
    // A fatal ASSERT cannot be used in a function that returns a value. After a failure the caller
    // goes on with whatever bytes there are, and the comparison fails as well.
    EXPECT_EQ(0, out.status) << describe(m);
    return out.bytes;
}

// Reads the content back even when decoding failed, so that the caller can print what was reached.
// The lookups that may be null are guarded for this reason, and the caller must check status as
// well as the content.
OMsg our_decode(const Bytes& bytes, std::int32_t* status) {
    Owned<ILusRawPacket> raw = received(bytes);
    Owned<ILusPdu> pdu(lus_create_pdu());
    Owned<ILusSnmpTarget> target(lus_create_target(0));
    *status = NLusTransStream::decode(registry(), raw.get(), pdu.get(), target.get(), -1);
    OMsg m;
    m.version = target->get_version();
    m.community = target->as_community()->get_community() ? target->as_community()->get_community() : "";
    m.type = pdu->get_type();
    if (m.type == ILusPdu::PDU_TRAP) {
        if (pdu->get_enterprise() != nullptr) m.enterprise = split(pdu->get_enterprise()->text());
        if (pdu->get_timestamp() != nullptr) m.timestamp = pdu->get_timestamp()->get_uint32();
    } else {
        m.request_id = pdu->get_request_id();
        m.error_status = pdu->get_error_status();
        m.error_index = static_cast<std::int32_t>(pdu->get_error_index());
    }
    ILusVarBindList* list = pdu->get_varbind_list();
    for (std::size_t i = 0; list != nullptr && i < list->count(); ++i) {
        OBind b;
        ILusValue* value = list->at(i)->get_value();
        if (list->at(i)->get_oid() == nullptr || value == nullptr) break;  // a failed decode
        b.oid = split(list->at(i)->get_oid()->text());
        b.value.tag = static_cast<std::uint8_t>(value->get_syntax());
        switch (b.value.tag) {
        case 0x02: b.value.number = value->get_int32(); break;
        case 0x41: case 0x42: case 0x43: b.value.number = value->get_uint32(); break;
        case 0x46:
            b.value.high = value->get_high32();
            b.value.low = value->get_low32();
            break;
        case 0x04: case 0x44: case 0x40: {
            std::size_t n = 0;
            const std::uint8_t* data = value->get_bytes(&n);
            b.value.bytes.assign(reinterpret_cast<const char*>(data), n);
            break;
        }
        case 0x06: b.value.arcs = split(value->as_oid()->text()); break;
        default: break;
        }
        m.binds.push_back(b);
    }
    return m;
}

// ---- Net-SNMP side ----------------------------------------------------------

const int kNetSnmpCommand[] = {SNMP_MSG_GET, SNMP_MSG_GETNEXT, SNMP_MSG_RESPONSE, SNMP_MSG_SET, SNMP_MSG_TRAP,
                               SNMP_MSG_GETBULK, SNMP_MSG_INFORM, SNMP_MSG_TRAP2, SNMP_MSG_REPORT};

// Converts element by element because Net-SNMP's oid is an unsigned long on common platforms,
// wider than the 32-bit arcs; a raw memory copy would misplace them.
std::vector<oid> to_netsnmp(const Arcs& arcs) { return std::vector<oid>(arcs.begin(), arcs.end()); }

Bytes netsnmp_encode(const OMsg& m) {
    // The type indexes the command table directly, so it must be 0 to 8.
    netsnmp_pdu* pdu = snmp_pdu_create(kNetSnmpCommand[m.type]);
    pdu->version = m.version == 0 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
    // Allocated on the C heap, like the enterprise below, because snmp_free_pdu releases both with
    // free.
    pdu->community = reinterpret_cast<u_char*>(strdup(m.community.c_str()));
    pdu->community_len = m.community.size();
    if (m.type == ILusPdu::PDU_TRAP) {
        // Back from E.0.N to the wire fields.
        Arcs e(m.enterprise.begin(), m.enterprise.end() - 2);
        // Example: prefix.0.4 gives trap_type 3 and specific_type 0, while 1.3.9.0.77 gives
        // enterprise 1.3.9, trap_type 6 and specific_type 77. The identity must have at least two
        // arcs for the split to work.
        const std::uint32_t n = m.enterprise.back();
        const bool standard = e == kStandardTraps;
        pdu->trap_type = standard ? static_cast<long>(n) - 1 : 6;
        pdu->specific_type = standard ? 0 : n;
        std::vector<oid> ent = to_netsnmp(e);
        pdu->enterprise = static_cast<oid*>(malloc(ent.size() * sizeof(oid)));
        memcpy(pdu->enterprise, ent.data(), ent.size() * sizeof(oid));
        pdu->enterprise_length = ent.size();
        pdu->time = m.timestamp;
    } else {
        pdu->reqid = m.request_id;
        pdu->errstat = m.error_status;
        pdu->errindex = m.error_index;
    }
    for (const OBind& b : m.binds) {
        std::vector<oid> name = to_netsnmp(b.oid);
        const OValue& v = b.value;
        long number = static_cast<long>(v.number);
        u_long unsigned_number = static_cast<u_long>(v.number) & 0xFFFFFFFFul;
        counter64 c64{v.high, v.low};
        std::vector<oid> arcs = to_netsnmp(v.arcs);
        // Points into locals of this pass of the loop. That is enough because
        // snmp_pdu_add_variable copies the name and the value before it returns.
        const void* data = nullptr;
        size_t size = 0;
        switch (v.tag) {
        case 0x02: data = &number; size = sizeof number; break;
        case 0x41: case 0x42: case 0x43: data = &unsigned_number; size = sizeof unsigned_number; break;
        case 0x46: data = &c64; size = sizeof c64; break;
        case 0x04: case 0x44: case 0x40: data = v.bytes.data(); size = v.bytes.size(); break;
        // The size is in bytes, not arcs: nine arcs of eight bytes each give 72.
        case 0x06: data = arcs.data(); size = arcs.size() * sizeof(oid); break;
        default: break;
        }
        // The tag can be passed as the type because Net-SNMP's type constants are the BER tag
        // bytes themselves.
        snmp_pdu_add_variable(pdu, name.data(), name.size(), v.tag, data, size);
    }
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = pdu->version;
    // Buffer size at the start. snmp_build takes the addresses of pointer and size because it may
    // reallocate the buffer, so both are read again after the call.
    size_t length = 1 << 16;
    size_t offset = 0;
    auto* packet = static_cast<u_char*>(malloc(length));
    const int rc = snmp_build(&packet, &length, &offset, &session, pdu);
    EXPECT_EQ(0, rc) << snmp_api_errstring(snmp_errno) << "\n" << describe(m);
    Bytes out;
    // Net-SNMP builds the message backwards from the end of the buffer, and offset counts the
    // bytes written. With length 65536 and offset 40 the message is the last 40 bytes, starting at
    // 65496.
    if (rc == 0) out.assign(packet + length - offset, packet + length);
    free(packet);
    snmp_free_pdu(pdu);
    return out;
}

OMsg netsnmp_decode(const Bytes& bytes, int* rc) {
    netsnmp_session session;
    memset(&session, 0, sizeof session);
    // Lets the parser accept the version found in the message instead of demanding a particular
    // one.
    session.version = SNMP_DEFAULT_VERSION;
    netsnmp_pdu* pdu = snmp_pdu_create(0);
    // snmp_parse takes a mutable buffer, so it gets a copy and the caller's bytes stay const.
    Bytes copy = bytes;
    *rc = snmp_parse(nullptr, &session, pdu, copy.data(), copy.size());
    OMsg m;
    m.version = pdu->version == SNMP_VERSION_1 ? 0 : 1;
    m.community.assign(reinterpret_cast<const char*>(pdu->community), pdu->community_len);
    // Stays -1 for a command outside the table, which no generated message has, so the comparison
    // fails.
    m.type = -1;
    for (int i = 0; i < 9; ++i) {
        if (kNetSnmpCommand[i] == pdu->command) m.type = i == 7 ? ILusPdu::PDU_TRAP : i;
    }
    if (m.type == ILusPdu::PDU_TRAP) {
        if (pdu->trap_type == 6) {
            m.enterprise.assign(pdu->enterprise, pdu->enterprise + pdu->enterprise_length);
            m.enterprise.push_back(0);
            m.enterprise.push_back(static_cast<std::uint32_t>(pdu->specific_type));
        } else {
            // The enterprise field is not read for a standard trap. A wrong one would show in the
            // byte comparison of the two encodings instead.
            m.enterprise = kStandardTraps;
            m.enterprise.push_back(0);
            m.enterprise.push_back(static_cast<std::uint32_t>(pdu->trap_type + 1));
        }
        m.timestamp = static_cast<std::uint32_t>(pdu->time);
    } else {
        m.request_id = static_cast<std::int32_t>(pdu->reqid);
        m.error_status = static_cast<std::int32_t>(pdu->errstat);
        m.error_index = static_cast<std::int32_t>(pdu->errindex);
    }
    for (netsnmp_variable_list* vp = pdu->variables; vp != nullptr; vp = vp->next_variable) {
        OBind b;
        b.oid.assign(vp->name, vp->name + vp->name_length);
        b.value.tag = vp->type;
        switch (vp->type) {
        // The library holds the number in a long. Narrowing to signed 32 bits here, and to
        // unsigned below, gives the same form in which the generator stored it, whatever the width
        // of long.
        case 0x02: b.value.number = static_cast<std::int32_t>(*vp->val.integer); break;
        case 0x41: case 0x42: case 0x43:
            b.value.number = static_cast<std::uint32_t>(*vp->val.integer);
            break;
        case 0x46:
            b.value.high = static_cast<std::uint32_t>(vp->val.counter64->high);
            b.value.low = static_cast<std::uint32_t>(vp->val.counter64->low);
            break;
        case 0x04: case 0x44: case 0x40:
            b.value.bytes.assign(reinterpret_cast<const char*>(vp->val.string), vp->val_len);
            break;
        // val_len counts bytes, unlike name_length above, which counts arcs.
        case 0x06: b.value.arcs.assign(vp->val.objid, vp->val.objid + vp->val_len / sizeof(oid)); break;
        default: break;
        }
        m.binds.push_back(b);
    }
    // Safe for the result, since strings and arcs were copied into m above.
    snmp_free_pdu(pdu);
    return m;
}

class BerOracle : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The settings are global to the library, so
    // they hold for both tests.
    static void SetUpTestSuite() {
        // No init_snmp: the parse and build paths work without it, and no
        // configuration file is ever read.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        // Keeps the library from loading or saving its persistent data, so a run neither depends
        // on files of the machine nor leaves any behind.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    }
};

// One small fixed message with a NULL value, whose failure is easier to read than that of a
// generated one.
TEST_F(BerOracle, ReferenceGetRequestBothWays) {
    OMsg m;
    m.version = 0;
    m.community = "public";
    m.type = ILusPdu::PDU_GET;
    m.request_id = 1;
    m.binds.push_back({{1, 3, 6, 1, 2, 1, 1, 1, 0}, OValue{}});
    const Bytes ours = our_encode(m);
    EXPECT_EQ(to_hex(ours), to_hex(netsnmp_encode(m)));
    // Starts as a failure value, so a call that did not set it would not pass for success.
    int rc = -1;
    EXPECT_EQ(m, netsnmp_decode(ours, &rc));
    EXPECT_EQ(0, rc);
}

TEST_F(BerOracle, GeneratedMessagesAgreeWithNetSnmp) {
    Generator gen(20240611);
    int mismatches = 0;
    // Ends early after five bad messages, as a single codec error could otherwise print hundreds
    // of long dumps.
    for (int i = 0; i < 400 && mismatches < 5; ++i) {
        const OMsg m = gen.message();
        const Bytes ours = our_encode(m);
        const Bytes theirs = netsnmp_encode(m);
        // Collects the outcome of the three checks. EXPECT does not stop the loop, so a message
        // that fails several of them is reported in full but counted once.
        bool same = ours == theirs;
        EXPECT_EQ(to_hex(theirs), to_hex(ours)) << describe(m);

        int rc = -1;
        const OMsg parsed = netsnmp_decode(ours, &rc);
        EXPECT_EQ(0, rc) << describe(m);
        same = same && rc == 0 && parsed == m;
        // Compared as a bool with describe for the text, because OMsg has no printer and EXPECT_EQ
        // would dump raw object bytes.
        EXPECT_TRUE(parsed == m) << "ours -> Net-SNMP:\n" << describe(m) << "\n---\n" << describe(parsed);

        std::int32_t status = -1;
        // The opposite direction: the bytes built by Net-SNMP go through our decoder, so an error
        // shared by our encoder and decoder cannot cancel itself out.
        const OMsg decoded = our_decode(theirs, &status);
        EXPECT_EQ(0, status) << describe(m);
        same = same && status == 0 && decoded == m;
        EXPECT_TRUE(decoded == m) << "Net-SNMP -> ours:\n" << describe(m) << "\n---\n" << describe(decoded);
        if (!same) ++mismatches;
    }
}

}  // namespace
}  // namespace bertest
