#pragma once
// Constants shared by the agent fixtures.

namespace zil_test {

// sysObjectID of the supported printer family, and of other models.
inline constexpr const char* kPrinterFamilyOid = "1.3.6.1.4.1.297.1.11.93.1.38.4.1";
inline constexpr const char* kPrinterSubOid = "1.3.6.1.4.1.297.1.11.93.1.38.4.1.1";
inline constexpr const char* kOtherModelOid = "1.3.6.1.4.1.297.1.11.93.1.38.4.10";

// Bounded start-up waits (the agents answer in well under a second normally;
// snmpsim's Python start-up and index build take a few).
inline constexpr int kSnmpdStartTimeoutMs = 15000;
inline constexpr int kSnmpsimStartTimeoutMs = 30000;
inline constexpr int kScriptedStartTimeoutMs = 15000;

}  // namespace zil_test
