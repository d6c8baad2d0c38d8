// The version resource of a module: its layout, shared by the modules that carry one and the
// tool that reads it (tools/version). The record sits in an ELF section of its own, so it can
// be read from the file without loading or running the library.
#pragma once

#include <cstdint>

namespace zendrik::classlib {

inline constexpr const char* kVersionSectionName = ".zendrik_version";
inline constexpr std::uint32_t kVersionMagic = 0x5652445A;  // "ZDRV" in file order

// The numeric part, in the platform's fixed file-information layout.
struct VersionFixedInfo {
    std::uint32_t signature;      // 0xFEEF04BD
    std::uint32_t structVersion;  // 0x00010000
    std::uint32_t fileVersionMS;  // major << 16 | minor
    std::uint32_t fileVersionLS;  // build << 16 | revision
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};

inline constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kFileOsWindows32 = 0x00000004;
inline constexpr std::uint32_t kFileTypeSharedLibrary = 0x00000002;

// One entry of the string table, NUL-terminated UTF-16 (code page 1200).
struct VersionString {
    char16_t key[24];
    char16_t value[48];
};

inline constexpr std::uint32_t kVersionStringCapacity = 16;

struct VersionResource {
    std::uint32_t magic;
    std::uint32_t size;  // sizeof(VersionResource), so a reader sees a layout it does not know
    VersionFixedInfo fixed;
    std::uint16_t language;  // 0x0409
    std::uint16_t codePage;  // 1200
    std::uint32_t stringCount;
    VersionString strings[kVersionStringCapacity];
};

}  // namespace zendrik::classlib
