// What the device map says beyond the public surface, for the open.
#pragma once

namespace zendrik::comm {

// The program named port `number`'s device for itself (overridePortDevice), not the map.
bool portDeviceOverridden(int number);

}  // namespace zendrik::comm
