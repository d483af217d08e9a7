// A growable array of non-owning pointers that never throws: growth uses
// new (std::nothrow) and reports failure, so callers can answer -3.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

template <class T>
class CLucPtrArray {
public:
    CLucPtrArray() noexcept = default;
    ~CLucPtrArray() { delete[] m_items; }
    CLucPtrArray(const CLucPtrArray&) = delete;
    CLucPtrArray& operator=(const CLucPtrArray&) = delete;

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    T* operator[](std::size_t i) const noexcept { return m_items[i]; }

    // false: no memory, array unchanged.
    bool push_back(T* item) noexcept {
        if (m_size == m_capacity) {
            const std::size_t grown = m_capacity == 0 ? 4 : m_capacity * 2;
            T** items = new (std::nothrow) T*[grown];
            if (items == nullptr) return false;
            if (m_size != 0) std::memcpy(items, m_items, m_size * sizeof(T*));
            delete[] m_items;
            m_items = items;
            m_capacity = grown;
        }
        m_items[m_size++] = item;
        return true;
    }

    // Removes the entry at i, keeping the order of the others.
    void erase_at(std::size_t i) noexcept {
        if (i >= m_size) return;
        std::memmove(m_items + i, m_items + i + 1, (m_size - i - 1) * sizeof(T*));
        --m_size;
    }

    std::size_t index_of(const T* item) const noexcept {
        for (std::size_t i = 0; i < m_size; ++i) {
            if (m_items[i] == item) return i;
        }
        return npos;
    }

    void clear() noexcept { m_size = 0; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    T** m_items = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
