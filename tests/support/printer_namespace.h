#pragma once
// The simulated printer of the API-level tests: snmpsim on 127.0.0.2:161 (the
// API always talks to port 161) inside a network namespace of the test. One
// per test suite, since snmpsim takes seconds to start.
//
//   class MyTest : public zil_test::PrinterNamespaceTest<MyTest> {
//   public:
//       static const char* namespace_suffix() { return "my"; }
//   protected:
//       void SetUpInside() override { ... }   // the thread is in the namespace
//   };
//
// A test skips only when this machine cannot make network namespaces; a
// printer that does not start fails every test of the suite, with its log.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/netns.h"
#include "support/snmpsim_agent.h"

namespace zil_test {

class PrinterNamespace {
public:
    static constexpr const char* kAddress = "127.0.0.2";

    // Makes the namespace "zil-<pid>-<seq>-<suffix>" and starts the printer
    // there; `adjust` may change the agent's options (data, extra arguments)
    // before it starts.
    explicit PrinterNamespace(const std::string& suffix,
                              const std::function<void(SnmpsimAgent::Options&)>& adjust = {});
    ~PrinterNamespace();
    PrinterNamespace(const PrinterNamespace&) = delete;
    PrinterNamespace& operator=(const PrinterNamespace&) = delete;

    bool ok() const { return setup_.ok(); }
    bool unavailable() const { return setup_.unavailable(); }
    const std::string& error() const { return setup_.error(); }
    // The namespace's name, for commands run in it.
    const std::string& name() const { return netns_.name(); }
    // Null when the namespace could not be made.
    SnmpsimAgent* agent() { return agent_.get(); }

private:
    Netns netns_;
    std::unique_ptr<SnmpsimAgent> agent_;
    SuiteSetup setup_;
};

// A test suite sharing one PrinterNamespace; every test runs with its thread
// inside the namespace. `Derived` names the namespace with a static
// namespace_suffix() and may change the printer with a static
// adjust_printer(SnmpsimAgent::Options&).
template <class Derived>
class PrinterNamespaceTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        printer_ = new PrinterNamespace(Derived::namespace_suffix(), &Derived::adjust_printer);
    }
    static void TearDownTestSuite() {
        delete printer_;
        printer_ = nullptr;
    }
    static void adjust_printer(SnmpsimAgent::Options&) {}

protected:
    void SetUp() final {
        ZIL_REQUIRE_NETNS(*printer_);
        inside_ = std::make_unique<NetnsScope>(printer_->name());
        ASSERT_TRUE(inside_->ok()) << inside_->error();
        SetUpInside();
    }
    void TearDown() final {
        TearDownInside();
        inside_.reset();
    }
    // Per-test set-up and clean-up inside the namespace. TearDownInside runs
    // even when the set-up failed or the test was skipped.
    virtual void SetUpInside() {}
    virtual void TearDownInside() {}

    static const std::string& netns_name() { return printer_->name(); }

    inline static PrinterNamespace* printer_ = nullptr;
    std::unique_ptr<NetnsScope> inside_;
};

}  // namespace zil_test
