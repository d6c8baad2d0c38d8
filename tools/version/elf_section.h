// Reads one named section of an ELF file from disk, without loading it.
#pragma once

#include <optional>
#include <string>

namespace zendrik::tools {

// The bytes of the section, or nullopt with `error` set when the file cannot be read, is no
// 64-bit little-endian ELF file, or has no such section.
std::optional<std::string> readElfSection(const std::string& path, const std::string& name, std::string& error);

}  // namespace zendrik::tools
