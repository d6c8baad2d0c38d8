// Store write faults for tests, outside the shipping library: the test program's own
// rename() stands in front of the C library's, so a store write whose rename would publish a
// change the predicate accepts fails as a full disk would (ENOSPC, ERROR_DISK_FULL), with its
// temporary file removed and the store as it was. Link the object library
// zendrik_store_faults into the test program.
#pragma once

#include <functional>
#include <string_view>

namespace testsupport {

// section and key name what the write changes (key empty when a whole section goes); the
// predicate is asked once for each changed key. A null predicate lets writes succeed again.
using StoreWriteFault = std::function<bool(std::string_view path, std::string_view section, std::string_view key)>;
void failStoreWrites(StoreWriteFault predicate);

}  // namespace testsupport
