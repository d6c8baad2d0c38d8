// The profile reader and writer: any file parses and writes back byte for byte; a value that
// the store accepts reads back exactly, through the line model and through the file reader
// that goes line by line, and both readers agree on every name in the file.
#include "fuzz_input.h"
#include "platform/base.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using zendrik::base::IniDocument;
using zendrik::base::IniStore;

std::string g_path;

void store(const std::string& bytes)
{
    const int fd = open(g_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    close(fd);
}

void readersAgree(const IniDocument& document, std::string_view section, std::string_view key)
{
    const IniStore file(g_path);
    if (file.value(section, key) != document.value(section, key))
        std::abort();
    if (file.sectionNames() != document.sectionNames())
        std::abort();
    const auto keys = file.keyNames(section);
    if (keys.has_value() != document.hasSection(section) || (keys && *keys != document.keyNames(section)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_path = fuzzing::scratchFile("zendrik-profile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const std::string section = input.takeString(12);
    const std::string key = input.takeString(12);
    const std::string value = input.takeString(24);
    const std::string bytes(input.rest());

    IniDocument document = IniDocument::parse(bytes);
    if (document.text() != bytes)
        std::abort();
    store(bytes);
    readersAgree(document, section, key);

    const bool storable = IniDocument::isStorableSection(section) && IniDocument::isStorableKey(key)
        && IniDocument::isStorableValue(value);
    if (document.setValue(section, key, value) != storable)
        std::abort();
    if (storable) {
        if (document.value(section, key) != value)
            std::abort();
        const std::string written = document.text();
        if (IniDocument::parse(written).value(section, key) != value)
            std::abort();
        store(written);
        readersAgree(document, section, key);
        document.removeKey(section, key);
        if (document.value(section, key))
            std::abort();
    }
    return 0;
}
