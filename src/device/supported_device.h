// The one printer family this library manages, recognised by its sysObjectID.
#pragma once

inline constexpr char kZilSupportedDeviceOid[] = "1.3.6.1.4.1.297.1.11.93.1.38.4.1";

// True when `sys_object_id` is the family's OID or lies below it.
bool zil_is_supported_device_oid(const char* sys_object_id);

// True when `prefix` is null or a leading part (character-wise) of `device_oid`.
bool zil_oid_has_prefix(const char* device_oid, const char* prefix);
