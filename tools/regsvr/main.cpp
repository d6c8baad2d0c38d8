// zendrik-regsvr: registers an in-process server by calling its DllRegisterServer.
//
//   zendrik-regsvr [-s] LIBRARY
//
// -s prints nothing on success. Exit status 0 on success, 1 when the library cannot be
// loaded, has no DllRegisterServer, the call fails or the registry does not show its classes
// afterwards, 2 for a wrong command line.
#include "command_line.h"
#include "error_text.h"
#include "platform/automation.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const zendrik::tools::Program kProgram = {
    "zendrik-regsvr",
    "usage: zendrik-regsvr [-s] LIBRARY\n"
    "\n"
    "Registers the classes of an in-process server library for this user account by calling\n"
    "its DllRegisterServer; the registry keeps the library's real, full path.\n"
    "\n"
    "  -s          print nothing on success\n"
    "  --help      show this text\n"
    "  --version   show the version\n"};

// Why the registry does not show the library's classes, or empty when it does. A write that
// failed inside the call leaves its last error behind, which names the reason best.
std::string registrationFailure(const std::string& path, DWORD callError)
{
    std::vector<zendrik::automation::ClassRegistration> classes;
    if (FAILED(zendrik::automation::classesServedBy(path, classes)))
        return "cannot read " + zendrik::automation::registryPath() + ": " + zendrik::tools::lastErrorText();
    if (callError != ERROR_SUCCESS)
        return zendrik::tools::errorText(callError);
    if (classes.empty())
        return "no class of it is in " + zendrik::automation::registryPath();
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status = zendrik::tools::handleStandardOptions(kProgram, argc, argv))
        return *status;
    bool silent = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-s") == 0 && !library)
            silent = true;
        else if (!library && argv[i][0] != '-')
            library = argv[i];
        else
            return zendrik::tools::usageError(kProgram, std::string("unexpected argument \"") + argv[i] + "\"");
    }
    if (!library)
        return zendrik::tools::usageError(kProgram, "no library named");

    // The server records the path it was loaded from, so load it by its real, full path.
    char* real = realpath(library, nullptr);
    if (!real) {
        std::fprintf(stderr, "zendrik-regsvr: %s: %s\n", library, std::strerror(errno));
        return 1;
    }
    const std::string path = real;
    std::free(real);

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "zendrik-regsvr: cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    auto registerServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, "DllRegisterServer"));
    if (!registerServer) {
        std::fprintf(stderr, "zendrik-regsvr: %s has no DllRegisterServer entry point\n", path.c_str());
        dlclose(handle);
        return 1;
    }
    SetLastError(ERROR_SUCCESS);
    const HRESULT hr = registerServer();
    const DWORD callError = GetLastError();
    dlclose(handle);
    if (FAILED(hr)) {
        std::fprintf(stderr, "zendrik-regsvr: DllRegisterServer of %s failed with 0x%08X\n", path.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    // A server may answer S_OK whatever its writes did, so the registry itself is the proof.
    if (const std::string reason = registrationFailure(path, callError); !reason.empty()) {
        std::fprintf(stderr, "zendrik-regsvr: %s was not registered: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    if (!silent)
        std::printf("registered %s\n", path.c_str());
    return 0;
}
