// CZilMirrenHighOption: the option class of every opened device; Init also
// checks that the device belongs to the supported family.
#include <cstring>

#include "zil_options.h"

#include "components/get_data.h"
#include "device/device_endpoint.h"
#include "device/supported_device.h"
#include "device/text_copy.h"
#include "framework/log.h"
#include "framework/owned.h"
#include "framework/status.h"

namespace {

// sysObjectID in the system group of MIB-II, written without the .0 instance that a GET of a
// scalar needs.
constexpr char kSysObjectId[] = "1.3.6.1.2.1.1.2";

void log_step(const char* step) { luc_log("Zil", LOG_ERROR, "%s", step); }

}  // namespace

// The device OID starts empty, so until a device has answered, is_supported_OID accepts only a
// null or empty prefix.
CZilMirrenHighOption::CZilMirrenHighOption() : m_device_oid{} {}
CZilMirrenHighOption::CZilMirrenHighOption(const CZilMirrenHighOption& other) = default;
CZilMirrenHighOption& CZilMirrenHighOption::operator=(const CZilMirrenHighOption& other) = default;
CZilMirrenHighOption::~CZilMirrenHighOption() = default;

std::int32_t CZilMirrenHighOption::Init(EProtocol protocol, const char* address, IZilPluginUSM* usm,
                                        std::uint32_t timeout, std::uint32_t retries,
                                        std::uint32_t max_message_size) {
    // The base Init has to succeed first, because the device check takes address, protocol and
    // endpoint from this object and not from these arguments.
    const std::int32_t status = CZilDevCommOption::Init(protocol, address, usm, timeout, retries, max_message_size);
    if (status != luc::kOk) return status;
    return is_supported_device();
}

std::int32_t CZilMirrenHighOption::is_supported_device() {
    std::int32_t status = luc::kOk;
    // Owned releases the component on each of the early returns below.
    const luc::Owned<ILucGetData> data(luc_create_get_data(&status));
    if (!data) {
        log_step("luc_create_get_data()");
        return status;
    }
    // The address text must name the transport the caller asked for.
    ILucNetworkAddress::EProtocol recognised = ILucNetworkAddress::PROTOCOL_NONE;
    status = data->get_protocol(m_address, &recognised);
    // An address that parses but belongs to another transport is refused here, before init and
    // before the GET. Neither this refusal nor a get_protocol failure is logged.
    if (status == luc::kOk && recognised != m_protocol) status = luc::kInvalidArg;
    if (status != luc::kOk) return status;
    status = data->init(CZilOptionAccess::endpoint(*this));
    if (status != luc::kOk) {
        log_step("pGetData->init()");
        return status;
    }
    status = data->add_oid_string(kSysObjectId, true);
    if (status != luc::kOk) {
        log_step("pGetData->add_oid_string()");
        return status;
    }
    // The answer goes into a local buffer of the same size as the member, so a failed GET leaves
    // the OID of an earlier successful query in place.
    char text[sizeof m_device_oid] = {};
    status = data->get_string(text, sizeof text);
    // A failed GET is returned without a log line, unlike the failures of the two preparation
    // steps above.
    if (status != luc::kOk) return status;
    // Stored before the family test, so m_device_oid also holds the OID of a device that is then
    // rejected with kInvalidArg.
    zil_copy_text(m_device_oid, text);
    return zil_is_supported_device_oid(text) ? luc::kOk : luc::kInvalidArg;
}

// Answers from the OID kept by the last successful query and sends nothing itself. A null oid
// gives true.
bool CZilMirrenHighOption::is_supported_OID(const char* oid) { return zil_oid_has_prefix(m_device_oid, oid); }

std::int32_t CZilMirrenHighOption::get_option(const char* name, const char** value, int index) const {
    // Both pointers are checked before the base class sees them; index is passed on unchecked.
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    return CZilDevCommOption::get_option(name, value, index);
}

std::int32_t CZilMirrenHighOption::get_option(const char* name, std::int32_t* value, int index) const {
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    return CZilDevCommOption::get_option(name, value, index);
}

std::int32_t CZilMirrenHighOption::get_option(const char* name, bool* value, int index) const {
    if (name == nullptr || value == nullptr) return luc::kInvalidArg;
    return CZilDevCommOption::get_option(name, value, index);
}
