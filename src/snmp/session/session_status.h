// Status codes of the sessions: lus::kReplyTooBig, kCannotFragment,
// kOtherRequest, defined in the library's one table. The transport codes
// (luc::kSocket*) and the codec codes (lus::kEncodeOverflow, kDecodeFormat)
// pass through the sessions unchanged.
#pragma once

#include "framework/status.h"
