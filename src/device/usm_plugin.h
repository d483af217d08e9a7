// SNMP version and SNMPv3 (USM) parameters of a handle's next discovery or
// device opening. The option and status objects keep pointers to the texts,
// so the plug-in lives as long as its handle.
#pragma once

#include <cstdint>

#include "zil.h"

class IZilPluginUSM {
public:
    // Back to the defaults, then apply `version` and the record's usable
    // values. A null record counts as the all-zero record.
    virtual void set(std::int32_t version, const ZilUsmParameters* record) = 0;
    virtual void release() = 0;
    virtual std::int32_t get_version() const = 0;        // -1 none, 0 v1, 1 v2c, 2 v3
    virtual const char* get_user_name() const = 0;
    virtual std::int32_t get_security_level() const = 0;
    virtual std::int32_t get_auth_protocol() const = 0;
    virtual std::int32_t get_priv_protocol() const = 0;
    virtual const char* get_auth_pass_phrase() const = 0;
    virtual const char* get_priv_pass_phrase() const = 0;
    virtual const char* get_context_name() const = 0;

protected:
    virtual ~IZilPluginUSM() = default;
};

// Creates a plug-in holding the build's defaults; null when memory ran out.
IZilPluginUSM* zil_create_plugin_usm(std::int32_t* status = nullptr);
