// Whether a datagram socket of a protocol can be opened and bound to the
// any-address with a system-chosen port; the socket is closed at once.
#pragma once

#include <cstdint>

bool luc_socket_probe(std::int32_t protocol);
