// The CD launcher's INI scanner over any bytes: section, key and value searches end, never
// read outside the data, and a found value is a piece of the data's line.
#include "fuzz_input.h"
#include "launcher/ini_scanner.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const std::string section = input.takeString(16);
    const std::string key = input.takeString(16);
    const std::string bytes(input.rest());
    zendrik::launcher::MemoryIniSource source(bytes);
    const std::string value = zendrik::launcher::lookupString(source, section, key, "\x01" "fallback");
    if (value != "\x01" "fallback" && bytes.find(value) == std::string::npos)
        std::abort();
    if (zendrik::launcher::findSection(source, section))
        zendrik::launcher::findKey(source, key);
    std::string line;
    source.rewind();
    while (source.readLine(line)) {
    }
    return 0;
}
