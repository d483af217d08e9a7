#pragma once
// Free UDP ports and a minimal SNMP liveness probe for the agent fixtures.

#include <cstdint>
#include <string>

namespace zil_test {

// An ephemeral UDP port that is free right now on `address` (and on ::1 as
// well when `also_ipv6`), chosen by the kernel; 0 on failure. With a
// namespace name the port is chosen there. The port can still be taken by
// someone else before the agent binds it: the fixtures retry with a new one.
std::uint16_t pick_free_udp_port(const std::string& address = "127.0.0.1",
                                 bool also_ipv6 = false, const std::string& netns = "");

// Sends an SNMPv2c GET of sysUpTime.0 with `community` to address:port every
// 200 ms until any datagram comes back from there or `timeout_ms` passes.
// `address` is an IPv4 or IPv6 literal ("127.0.0.1", "::1").
bool snmp_probe(const std::string& address, std::uint16_t port, const std::string& community,
                int timeout_ms, const std::string& netns = "");

// The probe's request, exposed for tests that need a well-formed message.
std::string encode_v2c_get_sysuptime(const std::string& community, std::int32_t request_id);

}  // namespace zil_test
