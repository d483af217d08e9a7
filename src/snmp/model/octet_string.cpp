// Byte-string family: OCTET STRING and Opaque, and the address kinds that
// share the storage (IpAddress, UDP address, IPv6 address, IPX socket address).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/text_scan.h"
#include "snmp/model/value_base.h"

using luc::set_status;

namespace {

// Holds the bytes and does the work for the whole family; a derived kind steers it through
// fixed_size() and type_arc(). A growable string is ready once constructed. A fixed-size address
// has length 0 until init() has run, and from then on its length stays at the fixed size, which
// clear() and the setters rely on.
class CLusOctetString : public CLusValueBase {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_octet_string(this);
    }

    std::int32_t assign(const ILusValue* other) override {
        const CLusOctetString* source = same_kind(other);
        if (source == nullptr) return luc::kInvalidArg;
        // Nothing to copy when an object is assigned to itself.
        if (source == this) return luc::kOk;
        return store(source->m_data, source->m_length);
    }

    void clear() override {
        // An address keeps its length and becomes all zero bytes. A string only drops its length
        // to 0 and keeps its storage, so refilling it needs no new allocation.
        if (fixed_size() != 0) {
            std::memset(m_data, 0, m_length);
        } else {
            m_length = 0;
        }
    }

    std::int32_t get_syntax() const override { return SYNTAX_OCTETS; }

    bool equals(const ILusValue* other) const override {
        const CLusOctetString* source = same_kind(other);
        // The length test comes first, so memcmp never reads past the shorter value.
        return source != nullptr && source->m_length == m_length &&
               (m_length == 0 || std::memcmp(source->m_data, m_data, m_length) == 0);
    }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_OCTETS) {
            *out = static_cast<CLusOctetString*>(this);
            return luc::kOk;
        }
        return CLusValueBase::query_interface(id, out);
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        // The raw bytes go out without escaping. Because the length is passed on, a zero byte
        // inside the string does not cut the text short.
        return out->assign(m_data, m_length);
    }

    // Lends a pointer into the object's own storage. It stays valid only until the value is
    // changed or released, since growing moves the bytes. With length 0 the pointer is still not
    // null, so callers must go by the length.
    const std::uint8_t* get_bytes(std::size_t* length, std::int32_t* status) const override {
        if (length == nullptr) {
            set_status(status, luc::kInvalidArg);
            return nullptr;
        }
        *length = m_length;
        set_status(status, luc::kOk);
        return m_data;
    }

    // For the growable kinds; the address kinds override it with parsers.
    std::int32_t set_text(const char* text) override {
        if (text == nullptr) {
            m_length = 0;
            return luc::kOk;
        }
        return store(text, std::strlen(text));
    }

    std::int32_t set_bytes(const void* bytes, std::size_t length) override {
        const std::size_t fixed = fixed_size();
        if (fixed != 0) {
            // An address takes exactly its own size: 5 bytes offered to an IpAddress give -2 and
            // leave the old address in place.
            if (bytes == nullptr || length != fixed) return luc::kInvalidArg;
            // The source may be this object's own bytes, as get_bytes() lends them out, hence
            // memmove.
            std::memmove(m_data, bytes, fixed);
            return luc::kOk;
        }
        if (bytes == nullptr || length == 0) {
            m_length = 0;
            return luc::kOk;
        }
        return store(bytes, length);
    }

    std::size_t length() const override { return m_length; }

    std::size_t index_length(bool implied) const override {
        // Must count the same arcs that append_to_index() writes. "abc" takes 4 arcs, or 3 when
        // implied; a UDP address takes 1 + 6 + 1 = 8, or 7 when implied.
        return (type_arc() >= 0 ? 1 : 0) + m_length + (implied ? 0 : 1);
    }

    std::uint32_t get_element(std::size_t index, std::int32_t* status) const override {
        if (index >= m_length) {
            set_status(status, luc::kInvalidArg);
            return lus::kAllOnes32;
        }
        set_status(status, luc::kOk);
        return m_data[index];
    }

    std::int32_t append_to_index(ILusOid* oid, bool implied) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        std::int32_t st = luc::kOk;
        if (type_arc() >= 0) st = oid->append_arc(static_cast<std::uint32_t>(type_arc()));
        if (st == luc::kOk && !implied) st = oid->append_arc(static_cast<std::uint32_t>(m_length));
        for (std::size_t i = 0; st == luc::kOk && i < m_length; ++i) st = oid->append_arc(m_data[i]);
        return st;
    }

    std::int32_t write_index(ILusOid* oid, bool implied) const override {
        if (oid == nullptr) return luc::kInvalidArg;
        // Replaces the OID's content, where append_to_index() extends it.
        oid->as_value()->clear();
        return append_to_index(oid, implied);
    }

    std::int32_t read_index(const ILusOid* oid, bool implied, std::int32_t count) override {
        if (oid == nullptr) return luc::kInvalidArg;
        // An address knows how many arcs it needs, so `count` plays no part for it.
        if (fixed_size() != 0) return read_fixed_index(oid, implied);
        // The old string is dropped before reading, so a failed read does not bring it back. Bytes
        // pushed before the failure stay.
        clear();
        return lus::read_index_arcs(oid, implied, count, [this](std::uint32_t arc) {
            // An arc is 32 bits wide and a byte 8, so a larger arc is refused instead of being cut
            // down.
            return arc > 255 ? lus::kIndexMismatch : push_byte(static_cast<std::uint8_t>(arc));
        });
    }

    // Gives an address its length and zero bytes. This cannot be done in this class's constructor,
    // where the virtual fixed_size() would still answer 0 for the derived kinds.
    std::int32_t init() override {
        const std::size_t fixed = fixed_size();
        if (fixed == 0) return luc::kOk;
        // The sizes in use, 4 to 16 bytes, fit the inline storage, so this makes no allocation for
        // them.
        if (!reserve(fixed)) return luc::kNoMemory;
        std::memset(m_data, 0, fixed);
        m_length = fixed;
        return luc::kOk;
    }

protected:
    ~CLusOctetString() override { free_data(m_data); }

    // Size of the fixed-size address kinds, 0 for a growable string.
    virtual std::size_t fixed_size() const { return 0; }
    // Leading arc of the index form (UDP 1, IPX 5), -1 for none.
    virtual int type_arc() const { return -1; }

    const CLusOctetString* same_kind(const ILusValue* other) const {
        if (other == nullptr || other->get_syntax() != get_syntax()) return nullptr;
        // Callers read m_data of the result directly, so matching syntax is not enough: another
        // implementation of ILusValue with the same syntax gives null here.
        return dynamic_cast<const CLusOctetString*>(other);
    }

    // Storage inside the object holds short strings and the fixed-size
    // addresses; beyond it capacity grows in steps of 128: n bytes need
    // (n / 128 + 1) * 128.
    bool reserve(std::size_t n) {
        if (n <= m_capacity) return true;
        // 65 bytes get 128, and 128 bytes get 256, because the division always leaves a step to
        // spare.
        const std::size_t capacity = (n / 128 + 1) * 128;
        std::uint8_t* grown = static_cast<std::uint8_t*>(std::malloc(capacity));
        if (grown == nullptr) return false;
        // Only the bytes in use move over. The old block is freed after the copy, and a failed
        // malloc above has changed nothing.
        if (m_length != 0) std::memcpy(grown, m_data, m_length);
        free_data(m_data);
        m_data = grown;
        m_capacity = capacity;
        return true;
    }

    std::int32_t store(const void* bytes, std::size_t length) {
        // Existing content is to be replaced, so the object is detached from its block first: with
        // length 0 reserve() has nothing to copy, and with a null pointer it frees nothing.
        if (length > m_capacity) {
            std::uint8_t* old = m_data;
            m_data = nullptr;
            const std::size_t old_capacity = m_capacity;
            const std::size_t old_length = m_length;
            m_capacity = 0;
            m_length = 0;
            if (!reserve(length)) {
                // Puts all three fields back, so a failed store leaves the old string readable.
                m_data = old;
                m_capacity = old_capacity;
                m_length = old_length;
                return luc::kNoMemory;
            }
            std::memcpy(m_data, bytes, length);
            // Freed only now, because `bytes` may point into the old block.
            free_data(old);
        } else if (length != 0) {
            // Source and target may overlap when a string is set from part of itself.
            std::memmove(m_data, bytes, length);
        }
        m_length = length;
        return luc::kOk;
    }

    std::int32_t push_byte(std::uint8_t byte) {
        // Grows at most once per 128 bytes: the 65th byte leaves the inline storage and the 129th
        // leads to 256 bytes.
        if (!reserve(m_length + 1)) return luc::kNoMemory;
        m_data[m_length++] = byte;
        return luc::kOk;
    }

    // Clears, checks the type and length arcs, then reads exactly the fixed
    // number of byte arcs.
    std::int32_t read_fixed_index(const ILusOid* oid, bool implied) {
        // Zeroes the bytes but keeps the fixed length, so after a failure the object is still a
        // well-formed address, made of the bytes read so far followed by zeros.
        clear();
        const std::size_t fixed = fixed_size();
        std::size_t pos = 0;
        std::int32_t st = luc::kOk;
        if (type_arc() >= 0) {
            // `pos` moves past each arc as it is read, so the length and byte arcs follow on
            // whether or not a type arc was there. An OID that is too short shows up in the
            // status.
            const std::uint32_t arc = oid->get_element(pos++, &st);
            if (st != luc::kOk) return st;
            if (arc != static_cast<std::uint32_t>(type_arc())) return lus::kIndexMismatch;
        }
        if (!implied) {
            const std::uint32_t arc = oid->get_element(pos++, &st);
            if (st != luc::kOk) return st;
            // The length arc carries no choice here: for a UDP address it has to be 6.
            if (arc != fixed) return lus::kIndexMismatch;
        }
        for (std::size_t i = 0; i < fixed; ++i) {
            const std::uint32_t arc = oid->get_element(pos++, &st);
            if (st != luc::kOk) return st;
            if (arc > 255) return lus::kIndexMismatch;
            m_data[i] = static_cast<std::uint8_t>(arc);
        }
        return luc::kOk;
    }

    void free_data(std::uint8_t* data) {
        // The inline array is part of the object and must never reach free(); a null pointer may.
        if (data != m_inline) std::free(data);
    }

    // Sized so that the object stays a small allocation (96 bytes).
    static constexpr std::size_t kInlineBytes = 64;

    std::uint8_t* m_data = m_inline;  // m_inline or a heap block, never null
    std::size_t m_length = 0;
    std::size_t m_capacity = kInlineBytes;
    // As m_data can point here, into the object itself, a memberwise copy would leave the new
    // object using the old one's bytes. Copy with assign().
    std::uint8_t m_inline[kInlineBytes];
};

// Inherits accept(), so a visitor receives it in visit_octet_string() and has to ask get_syntax()
// to tell it from an OCTET STRING. The differing syntax also keeps assign() and equals() from
// mixing the two.
class CLusOpaque final : public CLusOctetString {
public:
    std::int32_t get_syntax() const override { return SYNTAX_OPAQUE; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_OPAQUE) {
            *out = static_cast<CLusOpaque*>(this);
            return luc::kOk;
        }
        return CLusOctetString::query_interface(id, out);
    }
};

// Four bytes, the first number of the dotted text in byte 0. The UDP kind builds on it and adds
// two port bytes, so what is done here to bytes 0 to 3 holds there too.
class CLusIpAddress : public CLusOctetString {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_ip_address(this);
    }

    std::int32_t get_syntax() const override { return SYNTAX_IPADDR; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_IPADDR) {
            *out = static_cast<CLusIpAddress*>(this);
            return luc::kOk;
        }
        return CLusOctetString::query_interface(id, out);
    }

    std::uint32_t get_uint32(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return (std::uint32_t{m_data[0]} << 24) | (std::uint32_t{m_data[1]} << 16) |
               (std::uint32_t{m_data[2]} << 8) | m_data[3];
    }

    // Writes the address bytes only; on a UDP address the port stays as it was.
    std::int32_t set_uint32(std::uint32_t value) override {
        m_data[0] = static_cast<std::uint8_t>(value >> 24);
        m_data[1] = static_cast<std::uint8_t>(value >> 16);
        m_data[2] = static_cast<std::uint8_t>(value >> 8);
        m_data[3] = static_cast<std::uint8_t>(value);
        return luc::kOk;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", m_data[0], m_data[1], m_data[2], m_data[3]);
        return out->assign_text(text);
    }

    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        // Clearing first gives bad text a defined result: "10.1.x" returns -2 and leaves 10.1.0.0.
        clear();
        const char* p = text;
        return parse_address(p);
    }

protected:
    std::size_t fixed_size() const override { return 4; }

    // "%d.%d.%d.%d" into bytes 0-3; bytes read before a failing field stay.
    std::int32_t parse_address(const char*& p) {
        // `p` is a reference, so it ends just behind the fourth number and the UDP parser can go
        // on from there to the port.
        for (int i = 0; i < 4; ++i) {
            std::int64_t field = 0;
            if (i > 0 && !lus::scan_char(p, '.')) return luc::kInvalidArg;
            // The field is wider than a byte so that 256 is seen and refused, not stored as 0.
            if (!lus::scan_decimal(p, field) || field < 0 || field > 255) return luc::kInvalidArg;
            m_data[i] = static_cast<std::uint8_t>(field);
        }
        return luc::kOk;
    }
};

class CLusUdpAddress final : public CLusIpAddress {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_udp_address(this);
    }

    std::int32_t get_syntax() const override { return SYNTAX_UDPADDR; }

    // The lookup runs down the class chain: this object also answers the IpAddress and OCTET
    // STRING ids.
    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_UDPADDR) {
            *out = static_cast<CLusUdpAddress*>(this);
            return luc::kOk;
        }
        return CLusIpAddress::query_interface(id, out);
    }

    std::uint16_t get_port(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        // High byte first: port 8080 is kept as 31 and 144, and 31 * 256 + 144 gives it back.
        return static_cast<std::uint16_t>((m_data[4] << 8) | m_data[5]);
    }

    std::int32_t set_port(std::uint16_t port) override {
        m_data[4] = static_cast<std::uint8_t>(port >> 8);
        m_data[5] = static_cast<std::uint8_t>(port);
        return luc::kOk;
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[40];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d/%d", m_data[0], m_data[1], m_data[2], m_data[3],
                      get_port(nullptr));
        return out->assign_text(text);
    }

    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        clear();
        const char* p = text;
        std::int32_t st = parse_address(p);
        if (st != luc::kOk) return st;
        std::int64_t port = 0;
        if (!lus::scan_char(p, '/') || !lus::scan_decimal(p, port) || port < 0 || port > 0xFFFF) {
            return luc::kInvalidArg;
        }
        return set_port(static_cast<std::uint16_t>(port));
    }

protected:
    std::size_t fixed_size() const override { return 6; }
    int type_arc() const override { return 1; }
};

// Sixteen bytes taken as eight groups, high byte first. It has no type arc, so its index form
// starts with the length arc 16, or with the first byte when implied.
class CLusIpv6Address final : public CLusOctetString {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_ipv6_address(this);
    }

    std::int32_t get_syntax() const override { return SYNTAX_IPV6ADDR; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_IPV6ADDR) {
            *out = static_cast<CLusIpv6Address*>(this);
            return luc::kOk;
        }
        return CLusOctetString::query_interface(id, out);
    }

    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[48];
        int used = 0;
        for (int i = 0; i < 8; ++i) {
            // Each group is appended at `used`. Leading zeros are dropped but zero groups are
            // written out, as in fe80:0:0:0:0:0:0:1, so the text has at most 39 characters.
            used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                                  i == 0 ? "%x" : ":%x", (m_data[2 * i] << 8) | m_data[2 * i + 1]);
        }
        return out->assign_text(text);
    }

    // Eight "%x" groups separated by ":"; the low 16 bits of each are kept.
    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        clear();
        const char* p = text;
        for (int i = 0; i < 8; ++i) {
            std::uint32_t group = 0;
            if (i > 0 && !lus::scan_char(p, ':')) return luc::kInvalidArg;
            if (!lus::scan_hex(p, 0, group)) return luc::kInvalidArg;
            // Group fe80 is stored as bytes 254 and 128. Groups stored before a failing one stay,
            // and the rest are zero.
            m_data[2 * i] = static_cast<std::uint8_t>(group >> 8);
            m_data[2 * i + 1] = static_cast<std::uint8_t>(group);
        }
        return luc::kOk;
    }

protected:
    std::size_t fixed_size() const override { return 16; }
};

// Bytes 0 to 3 are the network, 4 to 9 the node and 10 to 11 the socket, which get_port() and
// set_port() handle high byte first.
class CLusIpxSockAddress final : public CLusOctetString {
public:
    std::int32_t accept(ILusValueVisitor* visitor) override {
        return visitor == nullptr ? luc::kInvalidArg : visitor->visit_ipx_address(this);
    }

    std::int32_t get_syntax() const override { return SYNTAX_IPXSOCKADDR; }

    std::int32_t query_interface(std::uint32_t id, void** out) override {
        if (out != nullptr && id == lus::kIidClassBase + SYNTAX_IPXSOCKADDR) {
            *out = static_cast<CLusIpxSockAddress*>(this);
            return luc::kOk;
        }
        return CLusOctetString::query_interface(id, out);
    }

    std::uint16_t get_port(std::int32_t* status) const override {
        set_status(status, luc::kOk);
        return static_cast<std::uint16_t>((m_data[10] << 8) | m_data[11]);
    }

    std::int32_t set_port(std::uint16_t port) override {
        m_data[10] = static_cast<std::uint8_t>(port >> 8);
        m_data[11] = static_cast<std::uint8_t>(port);
        return luc::kOk;
    }

    // The buffer length counts the terminating NUL as well.
    std::int32_t write_text(ILusBuffer* out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        char text[48];
        // Two digits for each of the ten bytes, but the socket without padding. That makes 26
        // characters at most, so the text is never cut and n + 1 stays inside the array.
        const int n = std::snprintf(text, sizeof text, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x/%x",
                                    m_data[0], m_data[1], m_data[2], m_data[3], m_data[4], m_data[5],
                                    m_data[6], m_data[7], m_data[8], m_data[9], get_port(nullptr));
        return out->assign(text, static_cast<std::size_t>(n) + 1);
    }

    std::int32_t set_text(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        clear();
        const char* p = text;
        for (int i = 0; i < 10; ++i) {
            std::uint32_t byte = 0;
            // The colon stands between byte 3 and byte 4; the other digits follow each other
            // without a separator.
            if (i == 4 && !lus::scan_char(p, ':')) return luc::kInvalidArg;
            // The limit of 2 splits the unbroken run of digits into single bytes; the socket below
            // is read with 0 there.
            if (!lus::scan_hex(p, 2, byte) || byte > 255) return luc::kInvalidArg;
            m_data[i] = static_cast<std::uint8_t>(byte);
        }
        std::uint32_t socket = 0;
        // The socket is hexadecimal, unlike the decimal UDP port: "/4000" stores bytes 64 and 0.
        if (!lus::scan_char(p, '/') || !lus::scan_hex(p, 0, socket) || socket > 0xFFFF) {
            return luc::kInvalidArg;
        }
        return set_port(static_cast<std::uint16_t>(socket));
    }

protected:
    std::size_t fixed_size() const override { return 12; }
    int type_arc() const override { return 5; }
};

// The objects stay within the sizes the object cache recycles.
static_assert(sizeof(CLusIpxSockAddress) <= 128 && sizeof(CLusUdpAddress) <= 128);

}  // namespace

// Does not call init(), so an address kind leaves here with length 0 and needs init() before its
// value is used. Null stands for an unlisted syntax as well as for no memory.
ILusValue* lus_new_byte_string_value(std::int32_t syntax) {
    switch (syntax) {
        case ILusValue::SYNTAX_OCTETS: return new (std::nothrow) CLusOctetString();
        case ILusValue::SYNTAX_OPAQUE: return new (std::nothrow) CLusOpaque();
        case ILusValue::SYNTAX_IPADDR: return new (std::nothrow) CLusIpAddress();
        case ILusValue::SYNTAX_UDPADDR: return new (std::nothrow) CLusUdpAddress();
        case ILusValue::SYNTAX_IPV6ADDR: return new (std::nothrow) CLusIpv6Address();
        case ILusValue::SYNTAX_IPXSOCKADDR: return new (std::nothrow) CLusIpxSockAddress();
        default: return nullptr;
    }
}
