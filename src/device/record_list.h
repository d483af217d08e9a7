// Growable array of plain records (copied by value) that never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class CZilRecordList {
    // Growth moves records with memcpy and the destructor runs no cleanup per record, which is
    // valid only for trivially copyable types.
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CZilRecordList() noexcept = default;
    ~CZilRecordList() { delete[] m_items; }
    // The list owns its array, so a member-wise copy would delete it twice.
    CZilRecordList(const CZilRecordList&) = delete;
    CZilRecordList& operator=(const CZilRecordList&) = delete;

    std::size_t size() const noexcept { return m_size; }
    // No range check: i must be below size(). copy_out is the checked way in.
    const T& operator[](std::size_t i) const noexcept { return m_items[i]; }

    // false: no memory, list unchanged.
    bool push_back(const T& item) noexcept {
        if (m_size == m_capacity) {
            // Capacity runs 8, 16, 32 and so on, so the ninth record causes the second allocation.
            const std::size_t grown = m_capacity == 0 ? 8 : m_capacity * 2;
            T* items = new (std::nothrow) T[grown];
            if (items == nullptr) return false;
            if (m_size != 0) std::memcpy(static_cast<void*>(items), m_items, m_size * sizeof(T));
            delete[] m_items;
            m_items = items;
            m_capacity = grown;
        }
        m_items[m_size++] = item;
        return true;
    }

    // Keeps the array, so refilling up to the old capacity allocates nothing.
    void clear() noexcept { m_size = 0; }

    // Copies record `index` (compared unsigned); -11 when out of range.
    std::int32_t copy_out(std::int32_t index, T* out) const noexcept {
        if (out == nullptr) return -2;
        // As unsigned, -1 becomes 4294967295, so one comparison refuses negative indexes too.
        if (static_cast<std::uint32_t>(index) >= m_size) return -11;
        *out = m_items[index];
        return 0;
    }

private:
    T* m_items = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
