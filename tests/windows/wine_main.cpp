// main() of the Windows test programs. Cases that wine cannot carry are
// taken out of the run and reported as skipped, each with its reason, under
// the suite "WineCannot": never left out silently.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct WineGap {
    const char* pattern;  // gtest filter pattern of the full test name
    const char* reason;
};

const WineGap kWineGaps[] = {
#include "wine_gaps.inc"
};

// gtest's own filter matching: '*' any run, '?' one character.
bool matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') return matches(pattern + 1, name) || (*name && matches(pattern, name + 1));
    if (*name == '\0') return false;
    return (*pattern == '?' || *pattern == *name) && matches(pattern + 1, name + 1);
}

class Skipped : public ::testing::Test {
public:
    explicit Skipped(std::string reason) : reason_(std::move(reason)) {}
    void TestBody() override { GTEST_SKIP() << reason_; }

private:
    std::string reason_;
};

}  // namespace

int main(int argc, char** argv) {
    // Tests that reset the socket loader free the library's ws2_32.dll; wine's
    // ws2_32 unloaded and loaded again makes sockets that cannot bind. The
    // program's own reference keeps it loaded (the library's reference still
    // comes and goes).
    if (::LoadLibraryA("ws2_32.dll") == nullptr) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    std::string negative;
    std::vector<std::pair<std::string, std::string>> skipped;
    ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string full = std::string(info.test_suite_name()) + "." + info.name();
            for (const WineGap& gap : kWineGaps) {
                if (!matches(gap.pattern, full.c_str())) continue;
                negative += (negative.empty() ? "" : ":") + full;
                skipped.emplace_back(full, gap.reason);
                break;
            }
        }
    }
    for (const auto& [name, reason] : skipped) {
        std::string stand_in = name;
        for (char& c : stand_in)
            if (c == '.' || c == '/') c = '_';
        ::testing::RegisterTest("WineCannot", stand_in.c_str(), nullptr, nullptr, __FILE__,
                                __LINE__, [reason = reason]() -> ::testing::Test* {
                                    return new Skipped(reason);
                                });
    }
    if (!negative.empty()) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += filter.find('-') == std::string::npos ? "-" : ":";
        GTEST_FLAG_SET(filter, filter + negative);
    }
    return RUN_ALL_TESTS();
}
