// CLucNetworkAddress: the one implementation of ILucNetworkAddress.
#include <new>
#include <utility>

#include "framework/owned.h"
#include "net/address_service.h"
#include "net/address_text.h"
#include "net/network_address.h"

namespace {

// Holds the text in lower case together with protocol and port. Text given by callers enters
// through store_text, and the questions about its meaning go to the luc_address functions. The
// destructor is private, so objects live on the heap and end through release().
class CLucNetworkAddress final : public ILucNetworkAddress {
public:
    void release() override { delete this; }

    // The text is recognised and checked for conflict before anything is stored. With PROTOCOL_UDP
    // set, a text recognised as PROTOCOL_UDP6 gives kInvalidArg and the old text remains.
    std::int32_t set_address(const char* text) override {
        if (text == nullptr) return luc::kInvalidArg;
        EProtocol found = PROTOCOL_NONE;
        std::int32_t status = luc_address_protocol(text, &found);
        if (status != luc::kOk) return status;
        if (m_protocol != PROTOCOL_NONE && m_protocol != found) return luc::kInvalidArg;
        status = store_text(text);
        if (status != luc::kOk) return status;
        if (m_protocol == PROTOCOL_NONE) m_protocol = found;
        return luc::kOk;
    }

    // Stores the text first, so a failure leaves protocol and port as they were. As 0 means "keep"
    // here, only set_port can put the port back to 0 and only set_protocol the protocol back to
    // PROTOCOL_NONE.
    std::int32_t set(const char* text, EProtocol protocol, std::uint16_t port) override {
        if (text == nullptr) return luc::kInvalidArg;
        std::int32_t status = store_text(text);
        if (status != luc::kOk) return status;
        if (protocol != PROTOCOL_NONE) m_protocol = protocol;
        if (port != 0) m_port = port;
        return luc::kOk;
    }

    const CLucByteString* get_address_buffer() const override { return &m_text; }

    std::int32_t get(CLucByteString* text, EProtocol* protocol, std::uint16_t* port) const override {
        if (text == nullptr) return luc::kInvalidArg;
        // The caller may pass the very buffer that get_address_buffer lends; copying it onto
        // itself is skipped.
        if (text != &m_text) {
            std::int32_t status = text->assign(m_text.c_str(), m_text.length());
            if (status != luc::kOk) return status;
        }
        if (protocol != nullptr) *protocol = m_protocol;
        if (port != nullptr) *port = m_port;
        return luc::kOk;
    }

    std::int32_t set_protocol(EProtocol protocol) override {
        m_protocol = protocol;
        return luc::kOk;
    }

    std::int32_t set_port(std::uint16_t port) override {
        m_port = port;
        return luc::kOk;
    }

    EProtocol get_protocol() const override { return m_protocol; }
    std::uint16_t get_port() const override { return m_port; }

    // An empty text equals nothing, not even another empty one.
    bool equals(const ILucNetworkAddress* other) const override {
        if (other == nullptr || m_text.empty() || other->get_address_text() == nullptr) return false;
        if (m_protocol != other->get_protocol()) return false;
        // The port wildcard works one way: with port 161 here and 0 on other the ports match, but
        // with 0 here and 161 on other they do not.
        if (other->get_port() != 0 && other->get_port() != m_port) return false;
        bool same = false;
        // A comparison that fails counts as unequal, since the bool result cannot carry a status.
        return luc_address_equal(m_text.c_str(), other->get_address_text(), &same) == luc::kOk && same;
    }

    std::int32_t clone(ILucNetworkAddress** out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        *out = nullptr;
        // Out of memory is -3 like everywhere else: -2 would tell the caller
        // that the address they gave was wrong.
        luc::Owned<CLucNetworkAddress> copy(new (std::nothrow) CLucNetworkAddress());
        if (!copy) return luc::kNoMemory;
        // Copied directly, without store_text, because the stored text is already in lower case.
        if (copy->m_text.assign(m_text.c_str(), m_text.length()) != luc::kOk) return luc::kNoMemory;
        copy->m_protocol = m_protocol;
        copy->m_port = m_port;
        *out = copy.release();
        return luc::kOk;
    }

    bool is_valid() const override {
        if (m_text.empty()) return false;
        bool valid = false;
        // A failure of the check itself also reads as not valid.
        return luc_address_is_valid(m_text.c_str(), &valid) == luc::kOk && valid;
    }

    // The canonical text is built in a separate string, so a failed parse leaves the address
    // alone. It passes through store_text again to keep the lower-case rule; protocol and port are
    // not touched.
    std::int32_t normalize() override {
        if (m_text.empty()) return luc::kInvalidArg;
        CLucByteString canonical;
        std::int32_t status = luc_address_parse(m_text.c_str(), &canonical);
        if (status != luc::kOk) return status;
        return store_text(canonical.c_str());
    }

    const char* get_address_text() const override { return m_text.empty() ? nullptr : m_text.c_str(); }

private:
    ~CLucNetworkAddress() = default;

    // Replaces the text with A-F lowered; the old text stays when memory runs out.
    std::int32_t store_text(const char* text) {
        // Built aside and moved in at the end, which also allows text to point into m_text itself.
        // "FE80::1" is stored as "fe80::1".
        CLucByteString lowered;
        for (const char* p = text; *p != '\0'; ++p) {
            if (lowered.append(NLucAddressText::lower_hex_letter(*p)) != luc::kOk) return luc::kNoMemory;
        }
        m_text = std::move(lowered);
        return luc::kOk;
    }

    CLucByteString m_text;
    EProtocol m_protocol = PROTOCOL_NONE;
    std::uint16_t m_port = 0;
};

}  // namespace

ILucNetworkAddress* luc_create_network_address(std::int32_t* status) {
    auto* address = new (std::nothrow) CLucNetworkAddress();
    luc::set_status(status, address != nullptr ? luc::kOk : luc::kNoMemory);
    return address;
}

// Ownership stays with the local holder until the text is recognised, so a text without a known
// protocol yields null and no object for the caller to release.
ILucNetworkAddress* luc_create_network_address_from_text(const char* text, std::uint16_t port, std::int32_t* status) {
    luc::Owned<ILucNetworkAddress> address(luc_create_network_address(status));
    if (!address) return nullptr;
    ILucNetworkAddress::EProtocol protocol = ILucNetworkAddress::PROTOCOL_NONE;
    std::int32_t result = luc_address_protocol(text, &protocol);
    if (result != luc::kOk) {
        luc::set_status(status, result);
        return nullptr;
    }
    // A failure to store does not turn the result into null: the caller gets an address with empty
    // text, still has to release it, and learns of the failure from status.
    luc::set_status(status, address->set(text, protocol, port));
    return address.release();
}
