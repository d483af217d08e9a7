// The status table: the internal names of the public codes keep the numbers
// callers were promised, the SNMP layers' names are the same entries, and no
// two codes share a number by accident.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "framework/status.h"
#include "zil.h"

namespace {

// Compares as numbers: the public and the internal enumerations are distinct types.
constexpr bool same(std::int32_t a, std::int32_t b) { return a == b; }

// The numbers of the public codes are part of the ABI: pinned here as written
// in zil.h, and the internal names must be those very numbers.
static_assert(ZIL_OK == 0 && same(luc::kOk, ZIL_OK));
static_assert(ZIL_E_VERSION_FORMAT == -1 && same(luc::kFailed, ZIL_E_VERSION_FORMAT));
static_assert(same(luc::kResolverFailed, ZIL_E_VERSION_FORMAT));
static_assert(ZIL_E_INVALID_ARG == -2 && same(luc::kInvalidArg, ZIL_E_INVALID_ARG));
static_assert(ZIL_E_NO_MEMORY == -3 && same(luc::kNoMemory, ZIL_E_NO_MEMORY));
static_assert(ZIL_E_NOT_SUPPORTED == -5 && same(luc::kNotSupported, ZIL_E_NOT_SUPPORTED));
static_assert(ZIL_E_NOT_AVAILABLE == -7 && same(luc::kNotAvailable, ZIL_E_NOT_AVAILABLE));
static_assert(ZIL_E_NO_DEVICE == -8 && same(luc::kNotInitialised, ZIL_E_NO_DEVICE));
static_assert(ZIL_E_LOAD_FAILED == -10 && same(luc::kLoadFailed, ZIL_E_LOAD_FAILED));
static_assert(ZIL_E_INDEX_RANGE == -11 && same(luc::kIndexRange, ZIL_E_INDEX_RANGE));
static_assert(ZIL_E_SOCKET_CREATE == -201 && same(luc::kSocketOpenFailed, ZIL_E_SOCKET_CREATE));
static_assert(ZIL_E_SOCKET_BIND == -202 && same(luc::kSocketBindFailed, ZIL_E_SOCKET_BIND));
static_assert(ZIL_E_TIMEOUT == -203 && same(luc::kSocketTimeout, ZIL_E_TIMEOUT));
static_assert(ZIL_E_RECEIVE == -204 && same(luc::kSocketReceiveFailed, ZIL_E_RECEIVE));
static_assert(ZIL_E_SEND == -205 && same(luc::kSocketSendFailed, ZIL_E_SEND));
static_assert(ZIL_E_CANNOT_SPLIT == -212 && same(lus::kCannotFragment, ZIL_E_CANNOT_SPLIT));
static_assert(ZIL_E_SNMPV3 == -214 && same(lus::kSnmpSecurity, ZIL_E_SNMPV3));
static_assert(ZIL_E_DECODE == -250 && same(lus::kDecodeFormat, ZIL_E_DECODE));
static_assert(ZIL_E_INDEX_ARC == -401 && same(lus::kIndexMismatch, ZIL_E_INDEX_ARC));

// The library's own codes: callers meet them unlisted, by number.
static_assert(luc::kNoInterface == -4 && luc::kNotFound == -6);
static_assert(lus::kSnmpFailed == -200 && lus::kReplyTooBig == -210 && lus::kEncodeOverflow == -211);
static_assert(lus::kOtherRequest == -251);

// The agent's error statuses are the protocol's numbers.
static_assert(lus::kErrorTooBig == 1 && lus::kErrorNoSuchName == 2 && lus::kErrorInconsistentName == 18);
static_assert(lus::kVarBindOtherError == 100);

TEST(StatusTable, EveryFailureHasItsOwnNumber) {
    // Every status name but the deliberate alias kResolverFailed (= kFailed).
    const std::int32_t codes[] = {
        luc::kFailed,        luc::kInvalidArg,        luc::kNoMemory,          luc::kNoInterface,
        luc::kNotSupported,  luc::kNotFound,          luc::kNotAvailable,      luc::kNotInitialised,
        luc::kLoadFailed,    luc::kIndexRange,        luc::kSnmpFailed,        luc::kSnmpSecurity,
        luc::kSocketOpenFailed, luc::kSocketBindFailed, luc::kSocketTimeout,  luc::kSocketReceiveFailed,
        luc::kSocketSendFailed, luc::kReplyTooBig,    luc::kEncodeOverflow,    luc::kCannotFragment,
        luc::kDecodeFormat,  luc::kOtherRequest,      luc::kIndexMismatch,
    };
    std::set<std::int32_t> seen;
    for (std::int32_t code : codes) {
        EXPECT_LT(code, 0);
        EXPECT_TRUE(seen.insert(code).second) << "two names share " << code;
    }
    // A failure never looks like an agent's error status (0 to 18, or 100).
    for (std::int32_t agent_status = 0; agent_status <= lus::kErrorInconsistentName; ++agent_status) {
        EXPECT_EQ(seen.count(agent_status), 0u) << agent_status;
    }
}

}  // namespace
