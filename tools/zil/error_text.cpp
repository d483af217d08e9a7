/*
 * Turns a numeric return code into a sentence and wraps that sentence into a message naming the
 * step that failed. A constant table pairs codes with sentences; error_sentence scans it from the
 * top, and failure_message builds its text on what the scan returns. Neither function keeps state,
 * so they can be called in any order.
 */
#include "error_text.h"

#include <iterator>

namespace zil_tool {

namespace {

// Library codes are zero or negative and SNMP statuses positive, so both share one signed key
// without clashing. A new entry needs a code not yet listed, because the scan stops at the first
// match.
struct ErrorEntry {
    std::int32_t code;
    // Starts in lower case and has no final stop, since failure_message puts it after a colon and
    // adds the number and the stop itself.
    const char* sentence;
};

// Library codes first, then the SNMP error statuses that SNMPv3 exchanges
// pass through unchanged (1 to 18).
constexpr ErrorEntry kErrors[] = {
    {0, "success"},
    // -1 is the library's general failure as well as the version format.
    {-1, "the request failed: the printer controller reported its version in a form the library does not "
         "understand, an address could not be read, the network refused a socket setting, or an unexpected "
         "internal error occurred"},
    {-2, "the request was refused as invalid: an address that does not fit the protocol, a value out of "
         "range, or a device that is not a supported printer model"},
    {-3, "the library ran out of memory or could not start its network address service"},
    {-4, "an internal interface is missing from the library"},
    {-5, "the library does not support this operation"},
    {-6, "the requested object was not found"},
    {-7, "the device did not return the requested value, or refused the change (no such object or no "
         "access)"},
    {-8, "no printer is open"},
    {-10, "the network socket library could not be loaded"},
    {-11, "an index is out of range"},
    {-200, "the SNMPv3 library reported an unexpected error"},
    {-201, "a network socket could not be created"},
    {-202, "a network socket could not be bound to a local address"},
    {-203, "the device did not answer within the time-out and retries"},
    {-204, "receiving from the network failed"},
    {-205, "sending to the network failed"},
    {-210, "the device answered that the reply would be too big"},
    {-211, "the request does not fit into one message"},
    {-212, "the request is too big for the device and cannot be split further"},
    {-214, "the SNMPv3 exchange failed: check the user name, security level, protocols and pass phrases"},
    {-250, "the device's answer could not be decoded"},
    {-251, "only answers to other requests arrived"},
    {-401, "a table index in the device's answer is out of range"},
    {1, "the device refused the request: tooBig"},
    {2, "the device refused the request: noSuchName"},
    {3, "the device refused the request: badValue"},
    {4, "the device refused the request: readOnly"},
    {5, "the device refused the request: genErr"},
    {6, "the device refused the request: noAccess"},
    {7, "the device refused the request: wrongType"},
    {8, "the device refused the request: wrongLength"},
    {9, "the device refused the request: wrongEncoding"},
    {10, "the device refused the request: wrongValue"},
    {11, "the device refused the request: noCreation"},
    {12, "the device refused the request: inconsistentValue"},
    {13, "the device refused the request: resourceUnavailable"},
    {14, "the device refused the request: commitFailed"},
    {15, "the device refused the request: undoFailed"},
    {16, "the device refused the request: authorizationError"},
    {17, "the device refused the request: notWritable"},
    {18, "the device refused the request: inconsistentName"},
};

}  // namespace

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed. A gap in the numbering, such as -9, ends in null.
const char* error_sentence(std::int32_t code) {
    for (const ErrorEntry& e : kErrors) {
        if (e.code == code) return e.sentence;
    }
    return nullptr;
}

// With "cannot open" and -8 this gives "cannot open: no printer is open (error -8)."
std::string failure_message(const std::string& what, std::int32_t code) {
    const char* sentence = error_sentence(code);
    std::string text = what + ": ";
    // The null test has to come first, because appending a null pointer to a std::string is
    // undefined.
    text += sentence != nullptr ? sentence : "the library reported an unknown error";
    // Unlisted codes share one sentence, so only this number tells them apart.
    text += " (error " + std::to_string(code) + ").";
    return text;
}

}  // namespace zil_tool
