#include "elf_section.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace zendrik::tools {
namespace {

template <typename T>
bool readAt(const std::string& file, std::uint64_t offset, T& out)
{
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

}  // namespace

std::optional<std::string> readElfSection(const std::string& path, const std::string& name, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
        error = path + " is not a 64-bit little-endian ELF file";
        return std::nullopt;
    }
    Elf64_Shdr names{};
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx == SHN_UNDEF ||
        !readAt(file, header.e_shoff + std::uint64_t{header.e_shstrndx} * sizeof(Elf64_Shdr), names) ||
        names.sh_offset > file.size() || file.size() - names.sh_offset < names.sh_size) {
        error = path + " has no readable section table";
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!readAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), section))
            break;
        if (section.sh_name >= names.sh_size)
            continue;
        const char* sectionName = file.data() + names.sh_offset + section.sh_name;
        const std::size_t room = names.sh_size - section.sh_name;
        if (strnlen(sectionName, room) != name.size() || name.compare(0, name.size(), sectionName, name.size()) != 0)
            continue;
        if (section.sh_type == SHT_NOBITS || section.sh_offset > file.size() ||
            file.size() - section.sh_offset < section.sh_size) {
            error = "section " + name + " of " + path + " holds no data";
            return std::nullopt;
        }
        return file.substr(section.sh_offset, section.sh_size);
    }
    error = path + " has no section " + name;
    return std::nullopt;
}

}  // namespace zendrik::tools
