// Address service of a socket library without the protocol-independent name
// functions: IPv4 and IPX texts are read here, without any platform call.
#include <cstdio>
#include <new>

#include "net/address_service.h"
#include "net/address_text.h"

namespace {

class CLucIpv4AddressService final : public CLucAddressService {
public:
    // Tries IPv4 before IPX. A text that is neither, such as "::1", sets PROTOCOL_NONE and answers
    // kNotAvailable; a null argument leaves *protocol alone.
    std::int32_t protocol(const char* text, ILucNetworkAddress::EProtocol* protocol) override {
        if (text == nullptr || protocol == nullptr) return luc::kInvalidArg;
        std::uint8_t bytes[4];
        if (NLucAddressText::read_ipv4(text, bytes)) {
            *protocol = ILucNetworkAddress::PROTOCOL_UDP;
        } else if (NLucAddressText::is_ipx(text)) {
            *protocol = ILucNetworkAddress::PROTOCOL_IPX;
        } else {
            *protocol = ILucNetworkAddress::PROTOCOL_NONE;
            return luc::kNotAvailable;
        }
        return luc::kOk;
    }

    std::int32_t parse(const char* text, CLucByteString* canonical) override {
        if (text == nullptr || canonical == nullptr) return luc::kInvalidArg;
        std::uint8_t bytes[4];
        if (NLucAddressText::read_ipv4(text, bytes)) {
            char printed[16];
            std::snprintf(printed, sizeof(printed), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
            return canonical->assign(printed);
        }
        // An IPX text has a fixed length and is returned as given, with the case of its letters
        // unchanged.
        if (NLucAddressText::is_ipx(text)) return canonical->assign(text);
        return luc::kNotAvailable;
    }

    bool supports_ipv6() const override { return false; }
};

}  // namespace

CLucAddressService* luc_create_ipv4_address_service() {
    return new (std::nothrow) CLucIpv4AddressService();
}
