/*
 * Brings up a namespace and then a simulated printer inside it, recording the first failure of
 * either in setup_.
 */
#include "support/printer_namespace.h"

namespace zil_test {

PrinterNamespace::PrinterNamespace(const std::string& suffix,
                                   const std::function<void(SnmpsimAgent::Options&)>& adjust)
    : netns_(suffix) {
    // Returning here leaves agent_ null, which the destructor's reset() accepts.
    if (!setup_.require(netns_, "namespace")) return;
    SnmpsimAgent::Options options = SnmpsimAgent::Options::in_namespace(netns_.name(), kAddress, 161);
    if (adjust) adjust(options);
    agent_ = std::make_unique<SnmpsimAgent>(options);
    setup_.require(*agent_, "simulated printer at " + std::string(kAddress) + ":161");
}

// The agent stops before its namespace goes.
PrinterNamespace::~PrinterNamespace() { agent_.reset(); }

}  // namespace zil_test
