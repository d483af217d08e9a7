// Collects the lines written to the module log "socket" while it is alive.
#pragma once

#include "framework/log.h"
#include "support/log_capture.h"

class SocketLogCapture : public zil_test::LogCapture {
public:
    SocketLogCapture() : LogCapture(luc_socket_log().session()) {}
};
