#pragma once
// Owning handle of the library's objects that are freed with release().
// They carry no reference count: the handle is the one owner, and
// Owned::release() hands the object on (to a list, or across the API).
//
//   luc::Owned<ILusPdu> pdu(lus_create_pdu(&status));
//   if (!pdu) return status;

#include <memory>

namespace luc {

struct Releaser {
    template <class T>
    void operator()(T* object) const noexcept {
        if (object != nullptr) object->release();
    }
};

template <class T>
using Owned = std::unique_ptr<T, Releaser>;

}  // namespace luc
