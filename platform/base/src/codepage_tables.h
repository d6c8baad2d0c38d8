// Private: the fixed code-page tables.
#pragma once

#include <cstddef>

namespace zendrik::base {

extern const char16_t kAnsiToUnicode[256];  // Windows-1252
extern const char16_t kOemToUnicode[256];   // IBM 850

struct BestFit {
    char16_t code;
    char ascii;
};
extern const BestFit kBestFit[];
extern const std::size_t kBestFitCount;

}  // namespace zendrik::base
