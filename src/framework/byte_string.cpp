/*
 * A length-counted byte string that never throws: running out of memory leaves it empty and is
 * reported as a status where the method has one. An empty string points to one shared static byte
 * with capacity 0; other contents live in an owned heap buffer that keeps a terminating zero
 * behind the last byte. assign and append do the storing, replacing the buffer only when the text
 * no longer fits, and the constructors and copies are built on assign.
 */
#include "framework/byte_string.h"

#include <cstring>
#include <new>

#include "framework/status.h"

namespace {
// Shared by all strings without a buffer, so it must never be written or freed. Capacity 0 is the
// mark that guards it.
char g_empty[1] = {'\0'};
}

CLucByteString::CLucByteString() noexcept : m_data(g_empty), m_length(0), m_capacity(0) {}

// No status can be returned here; when memory runs out the string is simply empty.
CLucByteString::CLucByteString(const char* text) noexcept : CLucByteString() { assign(text); }

CLucByteString::CLucByteString(const CLucByteString& other) noexcept : CLucByteString() {
    assign(other.m_data, other.m_length);
}

CLucByteString::CLucByteString(CLucByteString&& other) noexcept
    : m_data(other.m_data), m_length(other.m_length), m_capacity(other.m_capacity) {
    // The source gives up its buffer and goes back to the shared byte, otherwise both destructors
    // would free the same memory.
    other.m_data = g_empty;
    other.m_length = 0;
    other.m_capacity = 0;
}

CLucByteString& CLucByteString::operator=(const CLucByteString& other) noexcept {
    if (this != &other) assign(other.m_data, other.m_length);
    return *this;
}

CLucByteString& CLucByteString::operator=(CLucByteString&& other) noexcept {
    // Without this test a self-move would free the buffer and then keep pointing to it.
    if (this != &other) {
        release_buffer();
        m_data = other.m_data;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_data = g_empty;
        other.m_length = 0;
        other.m_capacity = 0;
    }
    return *this;
}

CLucByteString::~CLucByteString() { release_buffer(); }

// Sizes double from 64 to 1024, always with room for the terminator: length 63 gives 64, length 64
// gives 128, length 1024 gives 1025.
std::size_t CLucByteString::capacity_for(std::size_t length) noexcept {
    for (std::size_t cls = 64; cls <= 1024; cls *= 2) {
        if (length < cls) return cls;
    }
    return length == npos ? 0 : length + 1;  // 0: no buffer can hold it
}

void CLucByteString::release_buffer() noexcept {
    if (m_capacity != 0) delete[] m_data;
    m_data = g_empty;
    m_length = 0;
    m_capacity = 0;
}

void CLucByteString::clear() noexcept {
    // An owned buffer is kept for reuse.
    if (m_capacity != 0) {
        m_data[0] = '\0';
        m_length = 0;
    }
}

std::int32_t CLucByteString::assign(const char* text) noexcept {
    return assign(text, text == nullptr ? 0 : std::strlen(text));
}

std::int32_t CLucByteString::assign(const char* bytes, std::size_t length) noexcept {
    if (length == 0 || bytes == nullptr) {
        clear();
        return luc::kOk;
    }
    // Equal is already too long because of the terminator. With capacity 0 this branch is always
    // taken, so the shared byte is never written below.
    if (length >= m_capacity) {
        // The source may live inside our own buffer: copy before freeing.
        const std::size_t cap = capacity_for(length);
        char* fresh = cap == 0 ? nullptr : new (std::nothrow) char[cap];
        if (fresh == nullptr) {
            release_buffer();
            return luc::kNoMemory;
        }
        std::memcpy(fresh, bytes, length);
        fresh[length] = '\0';
        release_buffer();
        m_data = fresh;
        m_capacity = cap;
        m_length = length;
        return luc::kOk;
    }
    // memmove, since the source may overlap this buffer.
    std::memmove(m_data, bytes, length);
    m_data[length] = '\0';
    m_length = length;
    return luc::kOk;
}

std::int32_t CLucByteString::append(const char* text) noexcept {
    return append(text, text == nullptr ? 0 : std::strlen(text));
}

std::int32_t CLucByteString::append(const CLucByteString& other) noexcept {
    if (&other == this) {
        CLucByteString copy(other);
        // The copy constructor cannot report failure, so a differing length is the sign that
        // memory ran out.
        if (copy.length() != other.length()) {
            release_buffer();
            return luc::kNoMemory;
        }
        return append(copy.m_data, copy.m_length);
    }
    return append(other.m_data, other.m_length);
}

std::int32_t CLucByteString::append(char c) noexcept { return append(&c, 1); }

std::int32_t CLucByteString::append(const char* bytes, std::size_t length) noexcept {
    if (length == 0 || bytes == nullptr) return luc::kOk;
    // A total that wraps around cannot be held: treated as no memory.
    const std::size_t total = length > npos - 1 - m_length ? npos : m_length + length;
    if (total >= m_capacity) {
        const std::size_t cap = capacity_for(total);
        char* grown = cap == 0 ? nullptr : new (std::nothrow) char[cap];
        if (grown == nullptr) {
            release_buffer();
            return luc::kNoMemory;
        }
        // Both parts are copied before the old buffer is released, as `bytes` may point into it.
        std::memcpy(grown, m_data, m_length);
        std::memcpy(grown + m_length, bytes, length);
        grown[total] = '\0';
        const std::size_t keep = total;
        release_buffer();
        m_data = grown;
        m_capacity = cap;
        m_length = keep;
        return luc::kOk;
    }
    std::memmove(m_data + m_length, bytes, length);
    m_length = total;
    m_data[m_length] = '\0';
    return luc::kOk;
}

std::size_t CLucByteString::find(char c, std::size_t from) const noexcept {
    for (std::size_t i = from; i < m_length; ++i) {
        if (m_data[i] == c) return i;
    }
    return npos;
}

void CLucByteString::erase(std::size_t pos, std::size_t count) noexcept {
    if (pos >= m_length) return;
    if (count > m_length - pos) count = m_length - pos;
    // The extra byte moves the terminator along: erasing 2 bytes at 1 from "abcdef" moves 4 bytes
    // and leaves "adef".
    std::memmove(m_data + pos, m_data + pos + count, m_length - pos - count + 1);
    m_length -= count;
}

int CLucByteString::compare(const char* text) const noexcept {
    // Stops at the first zero byte, and null counts as the empty text.
    return std::strcmp(m_data, text == nullptr ? "" : text);
}

int CLucByteString::compare(const CLucByteString& other) const noexcept {
    const std::size_t n = m_length < other.m_length ? m_length : other.m_length;
    const int c = std::memcmp(m_data, other.m_data, n);
    if (c != 0) return c;
    // With an equal common part the shorter string sorts first, so "ab" is below "abc". Zero bytes
    // inside are compared like others.
    return m_length < other.m_length ? -1 : (m_length > other.m_length ? 1 : 0);
}
