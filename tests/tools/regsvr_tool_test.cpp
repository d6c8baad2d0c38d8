// zendrik-regsvr as a real child process on the real server library: it reports success only
// when the registry shows the library's classes, since the library answers S_OK regardless.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

TEST(RegisterTool, SucceedsOnlyWhenTheRegistryShowsTheClasses)
{
    const struct { const char* name; void (*prepare)(const std::string& registry); const char* reason; } rows[] = {
        { "a folder in the way", [](const std::string& r) { ::mkdir(r.c_str(), 0700); }, "Access is denied." },
        { "a read-only registry", [](const std::string& r) { std::ofstream(r) << "; mine\n"; ::chmod(r.c_str(), 0400); },
          "Access is denied." },
        { "a FIFO in the way", [](const std::string& r) { ::mkfifo(r.c_str(), 0600); }, "Access is denied." },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ConfigHome home;
        const std::string registry = home.zendrikDir() + "/registry";
        row.prepare(registry);
        const auto result = testsupport::runProgram(REGSVR_PROGRAM, { ZENDRIK_MODULE_PATH });
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("was not registered: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(row.reason), std::string::npos) << result.err;
    }

    testsupport::ConfigHome home;
    const auto result = testsupport::runProgram(REGSVR_PROGRAM, { ZENDRIK_MODULE_PATH });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("registered /", 0), 0u) << result.out;
}

}  // namespace
