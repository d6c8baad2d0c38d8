// PNG data to pixels (0xAARRGGBB).
#pragma once

#include "platform/window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zendrik::window {

bool decodePng(const void* data, std::size_t size, int& width, int& height, std::vector<std::uint32_t>& argb);

}  // namespace zendrik::window
