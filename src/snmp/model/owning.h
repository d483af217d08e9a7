// The steps every model kind repeats around its owned objects: making one,
// handing a finished one out, replacing an owned member. Internal to the
// model and the codec.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "framework/owned.h"
#include "framework/status.h"

namespace lus {

// A new T, or null; `status` gets 0 or -3.
template <class T, class... Args>
T* new_object(std::int32_t* status, Args&&... args) {
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}

// The object when `st` is 0; otherwise null, and the object goes with the
// handle. `status` gets `st` either way.
template <class T>
T* hand_out(luc::Owned<T> object, std::int32_t st, std::int32_t* status) {
    luc::set_status(status, st);
    return st == luc::kOk ? object.release() : nullptr;
}

// The member takes `object` and releases what it held; giving back the object
// it already holds keeps it (releasing it would leave the member dangling).
template <class T>
void replace(luc::Owned<T>& member, T* object) {
    if (object != member.get()) member.reset(object);
}

// A clone of `from` into `to`; nothing and 0 when `from` is null.
template <class T>
std::int32_t clone_into(const T* from, luc::Owned<T>& to) {
    if (from == nullptr) return luc::kOk;
    std::int32_t st = luc::kOk;
    to.reset(from->clone(&st));
    if (to) return luc::kOk;
    return st != luc::kOk ? st : luc::kNoMemory;
}

}  // namespace lus
