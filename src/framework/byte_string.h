// The library's own byte string: length, capacity and a NUL-terminated array.
// An empty string points at one shared static empty array with capacity 0.
// Capacity grows in classes (64, 128, 256, 512, 1024, then exact length + 1);
// assigning a text that fits keeps the buffer. Running out of memory during
// assign or append leaves the string empty. Never throws.
#pragma once

#include <cstddef>
#include <cstdint>

class CLucByteString {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    CLucByteString() noexcept;
    explicit CLucByteString(const char* text) noexcept;
    CLucByteString(const CLucByteString& other) noexcept;
    CLucByteString(CLucByteString&& other) noexcept;
    CLucByteString& operator=(const CLucByteString& other) noexcept;
    CLucByteString& operator=(CLucByteString&& other) noexcept;
    ~CLucByteString();

    // Status-returning forms: 0, or -3 when memory ran out (string then empty).
    std::int32_t assign(const char* text) noexcept;
    std::int32_t assign(const char* bytes, std::size_t length) noexcept;
    std::int32_t append(const char* text) noexcept;
    std::int32_t append(const char* bytes, std::size_t length) noexcept;
    std::int32_t append(const CLucByteString& other) noexcept;
    std::int32_t append(char c) noexcept;

    std::size_t find(char c, std::size_t from = 0) const noexcept;
    // Removes [pos, pos + count), clamped to the length.
    void erase(std::size_t pos, std::size_t count = npos) noexcept;
    int compare(const char* text) const noexcept;
    int compare(const CLucByteString& other) const noexcept;
    bool operator==(const CLucByteString& other) const noexcept { return compare(other) == 0; }
    bool operator==(const char* text) const noexcept { return compare(text) == 0; }

    std::size_t length() const noexcept { return m_length; }
    std::size_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_length == 0; }
    const char* c_str() const noexcept { return m_data; }
    void clear() noexcept;

    // Capacity class for a text of `length` characters.
    static std::size_t capacity_for(std::size_t length) noexcept;

private:
    void release_buffer() noexcept;

    char* m_data;
    std::size_t m_length;
    std::size_t m_capacity;
};
