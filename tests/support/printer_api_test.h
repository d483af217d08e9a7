#pragma once
// PrinterNamespaceTest with a library handle: ZilInit inside the namespace
// before each test, ZilUnInit after it. For the programs that link the API.

#include "support/printer_namespace.h"
#include "support/snmpv3_users.h"
#include "zil.h"

namespace zil_test {

template <class Derived>
class PrinterApiTest : public PrinterNamespaceTest<Derived> {
protected:
    void SetUpInside() override { ASSERT_EQ(ZilInit(&handle_), 0); }
    void TearDownInside() override { ZilUnInit(handle_); }

    CZilHandle* handle_ = nullptr;
};

}  // namespace zil_test
