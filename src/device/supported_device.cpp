/*
 * Tests a device's OID text against a prefix, by whole arcs for the supported family and by
 * characters for a caller's prefix.
 */
#include "device/supported_device.h"

#include <cstring>

bool zil_is_supported_device_oid(const char* sys_object_id) {
    if (sys_object_id == nullptr) return false;
    const std::size_t n = sizeof(kZilSupportedDeviceOid) - 1;
    if (std::strncmp(sys_object_id, kZilSupportedDeviceOid, n) != 0) return false;
    // An OID ending in "4.1.2" passes; one ending in "4.10" doesn't.
    return sys_object_id[n] == '\0' || sys_object_id[n] == '.';
}

bool zil_oid_has_prefix(const char* device_oid, const char* prefix) {
    if (prefix == nullptr) return true;
    if (device_oid == nullptr) device_oid = "";
    return std::strncmp(device_oid, prefix, std::strlen(prefix)) == 0;
}
