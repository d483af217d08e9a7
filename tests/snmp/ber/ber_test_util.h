// Helpers of the codec tests: owned model objects, hex texts, message
// builders and a capture of the "snmp" log lines.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/log.h"
#include "framework/query.h"
#include "framework/stream_registry.h"
#include "snmp/ber/ber_status.h"
#include "snmp/ber/raw_packet.h"
#include "snmp/ber/trans_stream.h"
#include "snmp/model/oid.h"
#include "snmp/model/packet.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "framework/owned.h"

namespace bertest {

using luc::Owned;

using Bytes = std::vector<std::uint8_t>;

// "30 26 02" or "302602" -> bytes.
inline Bytes from_hex(const std::string& text) {
    Bytes out;
    std::string digits;
    for (char c : text) {
        // Everything that is not a hex digit is dropped, so spaces may fall anywhere, even inside
        // a byte pair: "308201 68" reads as 30 82 01 68.
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
    // Testing i + 1 stops before an unpaired last digit, so "302" gives the single byte 30. It
    // also avoids size() - 1, which would wrap on an empty text.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    }
    return out;
}

// Gives upper-case pairs with one space between them and none at the ends, so the bytes 0A FF
// become "0A FF". With length 0 the data pointer is not read, so it may be null.
inline std::string to_hex(const std::uint8_t* data, std::size_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        if (i != 0) out += ' ';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}
inline std::string to_hex(const Bytes& bytes) { return to_hex(bytes.data(), bytes.size()); }

inline std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The registry's codec is the one registered at load time.
inline CLusStreamRegistry* registry() {
    // A mismatch is recorded as a test failure, but the registry is still returned and the caller
    // carries on.
    EXPECT_EQ(lus_get_trans_stream_factory(), lus_get_stream_registry()->current_factory());
    return lus_get_stream_registry();
}

// A raw packet holding a copy of `bytes`, as a received datagram (malloc).
inline Owned<ILusRawPacket> received(const Bytes& bytes) {
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    // malloc(0) may return null, so an empty datagram still asks for one byte. The length attached
    // below stays 0.
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    // The block is not freed here. OWNER_MALLOC tells the packet how it was allocated, so the
    // allocation above has to stay a malloc.
    raw->attach(block, bytes.size(), ILusRawPacket::OWNER_MALLOC);
    return raw;
}

// Copies the bytes out, so the result outlives the packet; encode() depends on this because its
// packet goes away when it returns.
inline Bytes content_of(ILusRawPacket* raw) {
    return Bytes(raw->content_start(), raw->content_start() + raw->content_length());
}

// A value of `syntax`: byte-string kinds take `content` as raw bytes, the
// others parse it as their text form; NULL and the exceptions ignore it.
inline ILusValue* make_value(std::int32_t syntax, const std::string& content) {
    switch (syntax) {
    case ILusValue::SYNTAX_NULL:
    case ILusValue::SYNTAX_NOSUCHOBJECT:
    case ILusValue::SYNTAX_NOSUCHINSTANCE:
    case ILusValue::SYNTAX_ENDOFMIBVIEW:
        return lus_create_value(syntax);
    case ILusValue::SYNTAX_OCTETS:
    case ILusValue::SYNTAX_OPAQUE: {
        ILusValue* value = lus_create_value(syntax);
        // The length is passed along with the pointer, so a NUL inside the content is kept: the
        // three bytes 61 00 62 stay three bytes.
        value->set_bytes(content.data(), content.size());
        return value;
    }
    default: {
        std::int32_t status = 0;
        ILusValue* value = lus_create_value(syntax, &status);
        // Text that does not parse is reported with its syntax and content, and the value is still
        // returned so that callers get a pointer either way.
        EXPECT_EQ(0, value->set_text(content.c_str())) << syntax << " " << content;
        return value;
    }
    }
}

inline ILusOid* make_oid(const char* text) {
    ILusOid* oid = lus_create_oid();
    oid->as_value()->set_text(text);
    return oid;
}

// One binding of a PDU. How content is read depends on syntax: "128" is a number for
// SYNTAX_INTEGER but three raw characters for SYNTAX_OCTETS, as make_value() decides.
struct Bind {
    std::string oid;
    std::int32_t syntax;
    std::string content;
};

inline Owned<ILusPdu> make_pdu(std::int32_t type, std::int32_t request_id, const std::vector<Bind>& binds,
                               std::int32_t error_status = 0, std::int64_t error_index = 0) {
    Owned<ILusPdu> pdu(lus_create_pdu());
    pdu->set_type(type);
    pdu->set_request_id(request_id);
    pdu->set_error_status(error_status);
    pdu->set_error_index(error_index);
    for (const Bind& bind : binds) {
        // Both helpers return bare pointers and nothing here releases them; they are handed on to
        // the PDU. Bindings go in list order, and the tests look them up by that position.
        EXPECT_EQ(0, pdu->add(make_oid(bind.oid.c_str()), make_value(bind.syntax, bind.content)));
    }
    return pdu;
}

inline Owned<ILusSnmpTarget> make_target(std::int32_t version, const char* community,
                                         std::size_t max_size = 1400) {
    Owned<ILusSnmpTarget> target(lus_create_target(ILusSnmpTarget::KIND_COMMUNITY));
    target->set_version(version);
    target->set_max_message_size(max_size);
    // A null community skips the setter and leaves the target as it was created, which is how the
    // NoCommunityEmptyOidValue vector gets its empty community.
    if (community != nullptr) target->as_community()->set_community(community);
    return target;
}

// Result of encode(): bytes is filled only when status is 0, so check status before looking at it.
struct Encoded {
    std::int32_t status;
    std::int32_t count;
    Bytes bytes;
};

inline Encoded encode(ILusPdu* pdu, ILusSnmpTarget* target) {
    Owned<ILusRawPacket> raw(lus_create_raw_packet());
    // The count starts at -1, so a count that the codec did not write cannot be mistaken for zero
    // bindings.
    Encoded out{0, -1, {}};
    out.status = NLusTransStream::encode(registry(), pdu, target, raw.get(), &out.count);
    if (out.status == 0) out.bytes = content_of(raw.get());
    return out;
}

// Collects the lines of the "snmp" log; the output lives for the whole process.
class CLogCapture final : public CLucUnknownBase<ILucLogOutput> {
public:
    std::int32_t query_interface(LucIid iid, void** out) override {
        ILucLogOutput* primary = this;
        return luc_query_table(iid, out, {{kIidLucUnknown, primary}, {kIidLucLogOutput, primary}});
    }
    // Does nothing because snmp_log() keeps the one capture in a static pointer; a release by the
    // log session must not destroy it.
    void release() override {}
    const char* get_type() override { return "capture"; }
    const char* get_name() override { return "ber-capture"; }
    std::int32_t write(const char* line) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.emplace_back(line);
        return 0;
    }
    // Swaps the list out under the lock, so a line is handed over once and the capture is empty
    // afterwards.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }
    // Whether some line ends with `text` (the header is in front of it).
    bool saw(const std::string& text) {
        // Checking uses up the captured lines, whether or not one matches: a second call sees only
        // what was logged since. To look for several texts in one batch, call take() once and
        // search its result.
        for (const std::string& line : take()) {
            std::string body = line;
            while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
            // The size test has to come first, since the subtraction would wrap for a line shorter
            // than the text and compare() would throw.
            if (body.size() >= text.size() && body.compare(body.size() - text.size(), text.size(), text) == 0) {
                return true;
            }
        }
        return false;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// The capture attached to the "snmp" session with every level enabled.
inline CLogCapture& snmp_log() {
    // The initializer of a function-local static runs once, so repeated calls return the same
    // capture and do not attach it to the session again. Lines logged by earlier tests stay in it
    // until take() or saw() removes them.
    static CLogCapture* capture = [] {
        auto* created = new CLogCapture();
        ILucLogSession* session = luc_snmp_log().session();
        session->add_output(created);
        session->set_level(LOG_ALL);
        return created;
    }();
    return *capture;
}

}  // namespace bertest
