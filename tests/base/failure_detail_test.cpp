// The detail beside the last-error code, and the trace that reports failures and events.
#include "platform/base.h"
#include "test_support.h"
#include "trace_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// The C call returns the full length even when it copies less, so the result is cut to what fits
// before the NUL: at most 599 characters for the default size, and none for size 0. The '#'
// filling would show up in the result if the call reported more than it wrote.
std::string detailThroughC(DWORD size = 600)
{
    std::string buffer(size, '#');
    const DWORD length = zendrik_last_error_detail(buffer.data(), size);
    buffer.resize(std::min<DWORD>(length, size ? size - 1 : 0));
    return buffer;
}

TEST(FailureDetail, LastsWhileItsCodeIsTheLastError)
{
    using zendrik::base::setLastErrorDetail;
    // Sets the code and its detail in one call; the detail then lives only as long as that code
    // stays the last error.
    setLastErrorDetail(ERROR_ACCESS_DENIED, "/dev/ttyUSB0: permission denied");
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(detailThroughC(), "/dev/ttyUSB0: permission denied");

    SetLastError(ERROR_ACCESS_DENIED);  // a caller restoring its saved error keeps the detail
    EXPECT_EQ(zendrik::base::lastErrorDetail(), "/dev/ttyUSB0: permission denied");

    SetLastError(ERROR_INVALID_HANDLE);  // another failure: the detail was not about it
    EXPECT_EQ(detailThroughC(), "");
    SetLastError(ERROR_ACCESS_DENIED);  // and it does not come back
    EXPECT_EQ(detailThroughC(), "");

    // Success counts as a different code too, so it drops the detail.
    setLastErrorDetail(ERROR_FILE_NOT_FOUND, "first");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(detailThroughC(), "");
}

TEST(FailureDetail, IsPerThreadAndTruncatesSafely)
{
    zendrik::base::setLastErrorDetailf(ERROR_BUSY, "%s held by %d", "/dev/ttyS1", 42);
    // Starts with a value the call cannot return here, so the empty string below must come from
    // the other thread.
    std::string other = "unset";
    std::thread([&] { other = detailThroughC(); }).join();
    EXPECT_EQ(other, "");
    EXPECT_EQ(detailThroughC(), "/dev/ttyS1 held by 42");

    // Short buffers get a NUL-terminated prefix and the full length; none is written to.
    char small[5] = "????";
    // The full text has 21 characters: 10 for the device, 9 for " held by " and 2 for the number.
    // Five bytes hold four of them and the NUL.
    EXPECT_EQ(zendrik_last_error_detail(small, sizeof small), 21u);
    EXPECT_STREQ(small, "/dev");
    EXPECT_EQ(zendrik_last_error_detail(nullptr, 0), 21u);
    char untouched = 'x';
    EXPECT_EQ(zendrik_last_error_detail(&untouched, 0), 21u);
    EXPECT_EQ(untouched, 'x');

    // A detail longer than the store keeps its beginning.
    zendrik::base::setLastErrorDetail(ERROR_GEN_FAILURE, std::string(2000, 'd'));
    // 511 of the 2000 characters are kept, so the 600 bytes of detailThroughC are enough for any
    // stored detail.
    EXPECT_EQ(zendrik::base::lastErrorDetail(), std::string(511, 'd'));
}

TEST(FailureDetail, TextLookupLeavesTheFailureAlone)
{
    zendrik::base::setLastErrorDetail(0x800401F3, "\"X.Y\" is not in the registry");
    char text[64];
    // The length returned leaves out the terminating NUL.
    EXPECT_EQ(zendrik_error_text(ERROR_ACCESS_DENIED, text, sizeof text), 17u);
    EXPECT_STREQ(text, "Access is denied.");
    EXPECT_EQ(zendrik_error_text(0x800401F3, text, sizeof text), 0u);  // no text: ""
    EXPECT_STREQ(text, "");
    // The lookups must not touch the last error, neither when they find a text nor when they find
    // none. A changed code would also lose the detail, which is tied to it.
    EXPECT_EQ(GetLastError(), 0x800401F3u);
    EXPECT_EQ(detailThroughC(), "\"X.Y\" is not in the registry");
}

class Trace : public ::testing::Test {
protected:
    // Reads the file while tracing is still set up, so a line has to be in the file by the time
    // the call that wrote it returns.
    std::string written() const { return testsupport::readFile(m_trace.path()); }
    // Off until a test chooses its level.
    testsupport::TraceCapture m_trace { zendrik::base::kTraceOff };
};

TEST_F(Trace, WritesOneLinePerEventAndBytesOnlyAtTheDataLevel)
{
    using namespace zendrik::base;
    EXPECT_FALSE(tracing());
    ASSERT_TRUE(m_trace.setLevel(kTraceEvents));
    EXPECT_TRUE(tracing());
    EXPECT_FALSE(tracingData());
    trace("comm", "open COM%d %s", 1, "/dev/ttyUSB0");
    // Nothing here calls trace for this failure: storing a detail writes the "error" line by
    // itself once events are traced.
    setLastErrorDetail(ERROR_FILE_NOT_FOUND, "/dev/ttyUSB9: no such device");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);  // tracing leaves the failure as it was

    // Raising the level must keep the lines already written, since the file is read only once, at
    // the end.
    ASSERT_TRUE(m_trace.setLevel(kTraceData));
    EXPECT_TRUE(tracingData());
    const unsigned char bytes[] = { 0x41, 0x0D, 0xE6 };
    traceBytes("comm", "COM1 write", bytes, sizeof bytes);

    const std::string text = written();
    const std::string prefix = "zendrik[" + std::to_string(::getpid()) + "] ";
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> tails;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        tails.push_back(line.substr(prefix.size() + 13));  // after "hh:mm:ss.mmm "
    }
    // Comparing the whole list also checks the order and that no further line was written.
    EXPECT_EQ(tails, (std::vector<std::string> { "comm: open COM1 /dev/ttyUSB0",
                                                 "error: 2: /dev/ttyUSB9: no such device",
                                                 "comm: COM1 write 3 bytes: 41 0D E6" }));
}

TEST_F(Trace, OffWritesNothing)
{
    using namespace zendrik::base;
    // Switched on first, so the silence below is due to switching off and not to a trace that
    // never started.
    ASSERT_TRUE(m_trace.setLevel(kTraceEvents));
    ASSERT_TRUE(m_trace.setLevel(kTraceOff));
    EXPECT_FALSE(tracing());
    setLastErrorDetail(ERROR_ACCESS_DENIED, "not written");
    EXPECT_EQ(written(), "");
}

}  // namespace
