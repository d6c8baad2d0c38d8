// File read faults for tests, outside the shipping library: the test program's own read()
// stands in front of the C library's, so the next reads of a planned file fail as a bad
// sector would (EIO, ERROR_READ_FAULT) while every other read goes through untouched. Link the
// object library zendrik_read_faults into the test program.
#pragma once

#include <string>

namespace testsupport {

// The next `count` reads of the file at `path` (links and dots resolved, as the descriptor
// names it) fail. clearReadFaults() forgets every planned fault.
void failNextReads(const std::string& path, int count = 1);
void clearReadFaults();

}  // namespace testsupport
