#pragma once
// Owning handle of the library's reference-counted objects (anything with
// release()), for tests.
//
//   zil_test::Owned<ILusPdu> pdu(lus_create_pdu());

#include <memory>

namespace zil_test {

struct Releaser {
    template <class T>
    void operator()(T* object) const {
        if (object != nullptr) object->release();
    }
};

template <class T>
using Owned = std::unique_ptr<T, Releaser>;

}  // namespace zil_test
