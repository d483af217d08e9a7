/*
 * Implements the growable byte buffer behind ILusBuffer on a malloc block. The text and buffer
 * forms of assign, append and equals only work out a length and pass it to the byte forms, so the
 * copying sits in assign() and append(). Both fill a new block before freeing the old one, which
 * keeps the content intact when memory runs out and lets the source lie inside the buffer itself.
 * An object comes from lus_create_buffer() and ends with release(), since the destructor is
 * private.
 */
#include "snmp/model/buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/status.h"
#include "snmp/model/owning.h"

namespace {

class CLusBuffer final : public ILusBuffer {
public:
    void release() override { delete this; }
    std::size_t length() const override { return m_length; }
    const char* data() const override { return m_length != 0 ? m_data : nullptr; }

    std::int32_t assign(const void* bytes, std::size_t length) override {
        if (length == 0 || bytes == nullptr) {
            clear();
            return luc::kOk;
        }
        // One byte more than the length, for the NUL. The capacity is reset to the exact length,
        // so spare room from earlier appends is given up here.
        char* copy = static_cast<char*>(std::malloc(length + 1));
        if (copy == nullptr) return luc::kNoMemory;
        std::memcpy(copy, bytes, length);
        copy[length] = '\0';
        std::free(m_data);
        m_data = copy;
        m_length = length;
        m_capacity = length;
        return luc::kOk;
    }

    std::int32_t assign_text(const char* text) override {
        return assign(text, text != nullptr ? std::strlen(text) : 0);
    }

    std::int32_t append(const void* bytes, std::size_t length) override {
        if (length == 0 || bytes == nullptr) return luc::kOk;
        const std::size_t needed = m_length + length;
        if (needed > m_capacity) {
            // Doubling keeps repeated appends linear; the old block stays
            // alive until the copy is made, so appending from itself is safe.
            std::size_t capacity = m_capacity * 2 > needed ? m_capacity * 2 : needed;
            // With capacity 5 and length 5, appending 3 bytes needs 8 and doubling gives 10, so 11
            // bytes are allocated. On an empty buffer doubling gives 0 and the needed size is
            // used.
            char* grown = static_cast<char*>(std::malloc(capacity + 1));
            if (grown == nullptr) return luc::kNoMemory;
            if (m_length != 0) std::memcpy(grown, m_data, m_length);
            std::memcpy(grown + m_length, bytes, length);
            std::free(m_data);
            m_data = grown;
            m_capacity = capacity;
        } else {
            std::memmove(m_data + m_length, bytes, length);
        }
        m_length = needed;
        m_data[m_length] = '\0';
        return luc::kOk;
    }

    std::int32_t append_text(const char* text) override {
        return text == nullptr ? luc::kOk : append(text, std::strlen(text));
    }

    std::int32_t append_buffer(const ILusBuffer* other) override {
        return other == nullptr ? luc::kOk : append(other->data(), other->length());
    }

    std::int32_t clone(ILusBuffer** out) const override {
        if (out == nullptr) return luc::kInvalidArg;
        *out = nullptr;
        // The owner disposes of the half-made copy if assign() fails; release() on it hands the
        // object to the caller.
        luc::Owned<CLusBuffer> copy(new (std::nothrow) CLusBuffer());
        if (copy == nullptr || copy->assign(m_data, m_length) != luc::kOk) return luc::kNoMemory;
        *out = copy.release();
        return luc::kOk;
    }

    bool equals(const void* bytes, std::size_t length) const override {
        if (length == 0) return m_length == 0;
        return bytes != nullptr && length == m_length && std::memcmp(bytes, m_data, length) == 0;
    }

    bool equals_text(const char* text) const override {
        return text != nullptr && equals(text, std::strlen(text));
    }

    bool equals_buffer(const ILusBuffer* other) const override {
        return other != nullptr && equals(other->data(), other->length());
    }

private:
    ~CLusBuffer() override { std::free(m_data); }

    void clear() {
        std::free(m_data);
        m_data = nullptr;
        m_length = 0;
        m_capacity = 0;
    }

    char* m_data = nullptr;
    std::size_t m_length = 0;
    // Bytes that fit without the NUL; the block is always one byte larger.
    std::size_t m_capacity = 0;
};

}  // namespace

ILusBuffer* lus_create_buffer(std::int32_t* status) { return lus::new_object<CLusBuffer>(status); }
