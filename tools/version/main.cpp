// zendrik-version: prints the version resource of a library, read from its file without
// loading it.
//
//   zendrik-version LIBRARY
//
// One "name=value" line per field: the numeric part first, then the string table in its
// stored order. Exit status 0 on success, 1 when the file holds no valid version resource, 2
// for a wrong command line.
#include "command_line.h"
#include "elf_section.h"
#include "classlib/version_info.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using zendrik::classlib::VersionResource;

std::string utf8(const char16_t* text, std::size_t capacity)
{
    std::string out;
    for (std::size_t i = 0; i < capacity && text[i]; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void printVersion(const char* name, std::uint32_t ms, std::uint32_t ls)
{
    std::printf("%s=%u.%u.%u.%u\n", name, ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
}

const char* osName(std::uint32_t os) { return os == zendrik::classlib::kFileOsWindows32 ? " (32-bit Windows)" : ""; }
const char* typeName(std::uint32_t type)
{
    return type == zendrik::classlib::kFileTypeSharedLibrary ? " (shared library)" : "";
}

}  // namespace

int main(int argc, char** argv)
{
    const zendrik::tools::Program program = {
        "zendrik-version",
        "usage: zendrik-version LIBRARY\n"
        "\n"
        "Prints the version resource of a library, read from its file without loading it: one\n"
        "name=value line per field.\n"
        "\n"
        "  --help      show this text\n"
        "  --version   show the version\n"};
    if (const auto status = zendrik::tools::handleStandardOptions(program, argc, argv))
        return *status;
    if (argc != 2 || argv[1][0] == '-')
        return zendrik::tools::usageError(program, argc < 2 ? "no library named" : "wrong command line");
    std::string error;
    const auto bytes = zendrik::tools::readElfSection(argv[1], zendrik::classlib::kVersionSectionName, error);
    if (!bytes) {
        std::fprintf(stderr, "zendrik-version: %s\n", error.c_str());
        return 1;
    }
    VersionResource version{};
    if (bytes->size() < sizeof version) {
        std::fprintf(stderr, "zendrik-version: %s: the version resource is truncated\n", argv[1]);
        return 1;
    }
    std::memcpy(&version, bytes->data(), sizeof version);
    if (version.magic != zendrik::classlib::kVersionMagic || version.size != sizeof version ||
        version.fixed.signature != zendrik::classlib::kFixedInfoSignature ||
        version.stringCount > zendrik::classlib::kVersionStringCapacity) {
        std::fprintf(stderr, "zendrik-version: %s: unknown version resource layout\n", argv[1]);
        return 1;
    }
    const auto& fixed = version.fixed;
    printVersion("FILEVERSION", fixed.fileVersionMS, fixed.fileVersionLS);
    printVersion("PRODUCTVERSION", fixed.productVersionMS, fixed.productVersionLS);
    std::printf("FILEFLAGSMASK=0x%08X\nFILEFLAGS=0x%08X\n", fixed.fileFlagsMask, fixed.fileFlags);
    std::printf("FILEOS=0x%08X%s\nFILETYPE=0x%08X%s\nFILESUBTYPE=0x%08X\n", fixed.fileOS, osName(fixed.fileOS),
                fixed.fileType, typeName(fixed.fileType), fixed.fileSubtype);
    std::printf("LANGUAGE=0x%04X\nCODEPAGE=%u\n", version.language, version.codePage);
    for (std::uint32_t i = 0; i < version.stringCount; ++i) {
        const auto& entry = version.strings[i];
        std::printf("%s=%s\n", utf8(entry.key, std::size(entry.key)).c_str(),
                    utf8(entry.value, std::size(entry.value)).c_str());
    }
    return 0;
}
