#include "device/row_values.h"

#include <cstring>

#include "device/text_copy.h"
#include "framework/status.h"
#include "snmp/model/buffer.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"

ILusValue* zil_row_take(ILusPdu* row, ILusOid** oid) {
    if (oid != nullptr) *oid = nullptr;
    if (row == nullptr) return nullptr;
    ILusValue* value = nullptr;
    if (!row->take_front(oid, &value)) return nullptr;
    return value;
}

namespace {

thread_local std::int32_t t_row_failure = luc::kOk;

// to_text that notes a memory failure (a null buffer, or one left unfilled).
ILusBuffer* text_of(const ILusValue* value) {
    std::int32_t status = luc::kOk;
    ILusBuffer* text = value->to_text(&status);
    if (text == nullptr || status == luc::kNoMemory) {
        zil_row_note_failure(luc::kNoMemory);
        if (text != nullptr) text->release();
        return nullptr;
    }
    return text;
}

// Takes the next value; false when the row has no more bindings at all.
bool take_next(ILusPdu* row, ILusValue** value) {
    *value = nullptr;
    if (row == nullptr) return false;
    return row->take_front(nullptr, value);
}

}  // namespace

bool zil_row_int(ILusPdu* row, std::int32_t* out) {
    ILusValue* value = nullptr;
    if (!take_next(row, &value)) return false;
    if (value != nullptr) {
        *out = value->get_int32(nullptr);
        value->release();
    }
    return true;
}

bool zil_row_uint(ILusPdu* row, std::uint32_t* out) {
    ILusValue* value = nullptr;
    if (!take_next(row, &value)) return false;
    if (value != nullptr) {
        *out = value->get_uint32(nullptr);
        value->release();
    }
    return true;
}

void zil_value_text(const ILusValue* value, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    if (value == nullptr) return;
    ILusBuffer* text = text_of(value);
    if (text == nullptr) return;
    zil_copy_text(out, size, text->data());
    text->release();
}

bool zil_row_text(ILusPdu* row, char* out, std::size_t size) {
    ILusValue* value = nullptr;
    if (!take_next(row, &value)) return false;
    if (value != nullptr) {
        zil_value_text(value, out, size);
        value->release();
    }
    return true;
}

bool zil_row_bytes(ILusPdu* row, std::uint8_t* out, std::size_t count) {
    ILusValue* value = nullptr;
    if (!take_next(row, &value)) return false;
    std::memset(out, 0, count);
    if (value != nullptr) {
        ILusBuffer* bytes = text_of(value);
        if (bytes != nullptr) {
            const std::size_t n = bytes->length() < count ? bytes->length() : count;
            if (n > 0) std::memcpy(out, bytes->data(), n);
            bytes->release();
        }
        value->release();
    }
    return true;
}

void zil_row_note_failure(std::int32_t status) {
    if (t_row_failure == luc::kOk) t_row_failure = status;
}

std::int32_t zil_row_failure_take() {
    const std::int32_t status = t_row_failure;
    t_row_failure = luc::kOk;
    return status;
}
