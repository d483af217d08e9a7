// Net-SNMP under the SNMPv3 session reads no configuration file and no
// environment, loads no MIB and writes no persistent state. The environment
// must be in place before Net-SNMP starts, so the checks run in a child
// process of this test binary: the parent prepares configuration that would
// break every request (a client address already in use, debugging to the
// standard streams, MIB files to load) and a persistent directory that must
// stay empty.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "snmp/session/v3_test_util.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

using namespace v3_test;

constexpr const char* kChildFlag = "ZIL_V3_ISOLATION_CHILD";
constexpr const char* kChildPort = "ZIL_V3_ISOLATION_PORT";

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

TEST(V3EngineIsolation, ReadsNoConfigurationEnvironmentOrMibs) {
    zil_test::SnmpdAgent& agent = shared_agent();
    ASSERT_TRUE(agent.ok()) << agent.error();
    zil_test::TempDir dir("zil-v3-env-");
    ASSERT_TRUE(dir.ok());
    for (const char* sub : {"home", "home/.snmp", "conf", "persist", "mibs"}) {
        ASSERT_EQ(::mkdir(dir.file(sub).c_str(), 0755), 0) << sub;
    }
    // Each line alone would break the child's requests or write to its
    // standard streams if Net-SNMP read it.
    const std::string breaking =
        "clientaddr 127.0.0.1:" + std::to_string(agent.port()) + "\n"
        "clientaddrUsesPort yes\n"
        "doDebugging 1\n"
        "debugTokens all\n"
        "defSecurityName nobody\n"
        "mibs +ALL\n"
        "persistentDir " + dir.file("persist") + "\n";
    ASSERT_TRUE(zil_test::write_file(dir.file("home/.snmp/snmp.conf"), breaking));
    ASSERT_TRUE(zil_test::write_file(dir.file("conf/snmp.conf"), breaking));
    ASSERT_TRUE(zil_test::write_file(dir.file("mibs/ZIL-TEST-MIB.txt"),
                                     "ZIL-TEST-MIB DEFINITIONS ::= BEGIN\n"
                                     "zilTestRoot OBJECT IDENTIFIER ::= { iso 99 }\nEND\n"));

    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    zil_test::ChildProcess child;
    const std::string log = dir.file("child.log");
    ASSERT_TRUE(child.start({self, "--gtest_filter=V3EngineIsolationChild.*"}, log, "",
                            {std::string(kChildFlag) + "=1",
                             std::string(kChildPort) + "=" + std::to_string(agent.port()),
                             "HOME=" + dir.file("home"), "SNMPCONFPATH=" + dir.file("conf"),
                             "SNMP_PERSISTENT_DIR=" + dir.file("persist"), "MIBDIRS=" + dir.file("mibs"),
                             "MIBS=ALL", "MIBFILES=" + dir.file("mibs/ZIL-TEST-MIB.txt")}))
        << child.error();
    int status = -1;
    ASSERT_TRUE(child.wait_exit(60000, &status)) << zil_test::read_file(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zil_test::read_file(log);
    EXPECT_NE(zil_test::read_file(log).find("[  PASSED  ] 1 test"), std::string::npos) << zil_test::read_file(log);
    EXPECT_TRUE(entries(dir.file("persist")).empty());
    EXPECT_TRUE(entries(dir.file("home/.snmp")).size() == 1u);  // only the snmp.conf written here
}

// Runs only inside the child started above.
TEST(V3EngineIsolationChild, RequestsUnaffectedByTheEnvironment) {
    const char* flag = std::getenv(kChildFlag);
    const char* port = std::getenv(kChildPort);
    if (flag == nullptr || port == nullptr) GTEST_SKIP() << "runs as a child of V3EngineIsolation";
    V3Spec conf;
    conf.port = static_cast<std::uint16_t>(std::atoi(port));
    Session session = v3_session();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::int32_t results[2] = {-1, -1};
    int i = 0;
    for (const char* name : {"shaaes", "noauth"}) {
        Target target = v3_target(user_named(name), conf);
        Pdu pdu = request(ILusPdu::PDU_GET, {"1.3.6.1.2.1.1.2.0"});
        results[i++] = session->send_sync(pdu.get(), target.get());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    // The MIB named by MIBS/MIBFILES/MIBDIRS was not parsed.
    oid parsed[MAX_OID_LEN];
    size_t length = MAX_OID_LEN;
    EXPECT_EQ(read_objid("ZIL-TEST-MIB::zilTestRoot", parsed, &length), 0);
    EXPECT_EQ(snmp_get_do_debugging(), 0);
}

}  // namespace
