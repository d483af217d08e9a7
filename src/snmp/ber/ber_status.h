// Status codes of the message codec: lus::kEncodeOverflow (the message does
// not fit the target's maximum message size) and lus::kDecodeFormat (the
// received message is malformed), defined in the library's one table.
#pragma once

#include "framework/status.h"
