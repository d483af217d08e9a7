// Small owned byte buffer that text forms and raw byte copies are returned in.
// The bytes are a heap copy with one NUL appended, so text can be read as a
// C string; an empty buffer has length 0 and no data.
#pragma once

#include <cstddef>
#include <cstdint>

class ILusBuffer {
public:
    virtual void release() = 0;
    virtual std::size_t length() const = 0;
    // Null when the length is 0.
    virtual const char* data() const = 0;
    // 0 bytes -> empty; -3 when memory runs out (old content kept).
    virtual std::int32_t assign(const void* bytes, std::size_t length) = 0;
    // The characters before the NUL; null -> empty.
    virtual std::int32_t assign_text(const char* text) = 0;
    // 0 bytes -> nothing; -3 when memory runs out (old content kept).
    virtual std::int32_t append(const void* bytes, std::size_t length) = 0;
    virtual std::int32_t append_text(const char* text) = 0;                  // null -> nothing
    virtual std::int32_t append_buffer(const ILusBuffer* other) = 0;         // null -> nothing
    // 0 and a copy in *out; -3 (and *out null) when memory runs out; null out -> -2.
    virtual std::int32_t clone(ILusBuffer** out) const = 0;
    // 0 bytes equal only an empty buffer.
    virtual bool equals(const void* bytes, std::size_t length) const = 0;
    virtual bool equals_text(const char* text) const = 0;                    // null -> false
    virtual bool equals_buffer(const ILusBuffer* other) const = 0;           // null -> false

    // Convenience view of the data as unsigned bytes.
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(data()); }

protected:
    virtual ~ILusBuffer() = default;
};

// New empty buffer, or null with -3.
ILusBuffer* lus_create_buffer(std::int32_t* status = nullptr);
