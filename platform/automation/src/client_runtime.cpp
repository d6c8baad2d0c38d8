// The host side: find a class in the registry, load its in-process server once, ask it for
// the class object, and unload servers that say they may go.
#include "platform/automation.h"
#include "platform/base.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <mutex>

namespace zendrik::automation {

namespace {

struct LoadedServer {
    void* handle = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
};

// Servers are loaded once per process and keyed by their registered path. The lock is
// recursive: a server may create objects of other classes while it is being asked.
struct ServerTable {
    std::recursive_mutex lock;
    std::map<std::string, LoadedServer> servers;
};

ServerTable& serverTable()
{
    // Never destroyed: a host may release objects (and so call in here) during exit.
    static auto* table = new ServerTable;
    return *table;
}

// The HRESULT as the last error (a Win32 code inside one as that code), with its detail, so a
// host can tell its user why a class could not be created.
HRESULT fail(HRESULT hr, const std::string& detail)
{
    const auto code = static_cast<DWORD>(hr);
    const bool win32 = (code & 0xFFFF0000u) == 0x80070000u;
    base::setLastErrorDetail(win32 ? (code & 0xFFFFu) : code, detail);
    return hr;
}

const char* const kRegisterAgain = "register the server again with zendrik-regsvr";

template <typename Function> Function symbol(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}

// `registered`: the path came from the registry, so the cure for a missing file is to register again.
HRESULT loadServer(const std::string& path, LoadedServer*& server, bool registered = true)
{
    ServerTable& table = serverTable();
    if (auto found = table.servers.find(path); found != table.servers.end()) {
        server = &found->second;
        return S_OK;
    }
    // Only a full path: a bare name would send dlopen searching the library path.
    struct stat status {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &status) != 0)
        return fail(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                    registered ? "the registered library \"" + path + "\" does not exist (moved or removed?); "
                                     + kRegisterAgain
                               : "the library \"" + path + "\" does not exist");
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return fail(HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT),
                    std::string("the library did not load: ") + (reason ? reason : path.c_str()));
    }
    LoadedServer loaded;
    loaded.handle = handle;
    loaded.getClassObject = symbol<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    loaded.canUnloadNow = symbol<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow");
    if (!loaded.getClassObject) {
        dlclose(handle);
        return fail(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), path + ": no DllGetClassObject, so no server");
    }
    if (base::tracing())
        base::trace("automation", "load %s", path.c_str());
    server = &table.servers.emplace(path, loaded).first->second;
    return S_OK;
}

// UTF-16 text without a length prefix, as plain ASCII; false for anything else.
bool asciiOf(LPCOLESTR text, std::string& out)
{
    out.clear();
    for (const OLECHAR* p = text; *p; ++p) {
        if (*p >= 0x80)
            return false;
        out.push_back(static_cast<char>(*p));
    }
    return true;
}

// A class object's instance, as CoCreateInstance makes it.
HRESULT createFrom(IClassFactory* factory, LPUNKNOWN outer, REFIID riid, LPVOID* object)
{
    if (!factory)
        return E_UNEXPECTED;
    HRESULT hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

}  // namespace

std::string classTablePath(std::string_view library)
{
    std::string_view stem = library;
    if (stem.size() > 3 && stem.substr(stem.size() - 3) == ".so")
        stem.remove_suffix(3);
    return std::string(stem) + ".classes";
}

}  // namespace zendrik::automation

extern "C" {

HRESULT CoInitialize(LPVOID) { return S_OK; }
HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void CoUninitialize() {}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    *clsid = CLSID_NULL;
    std::string name;
    using namespace zendrik;
    if (!automation::asciiOf(progId, name) || name.empty())
        return automation::fail(CO_E_CLASSSTRING, "a ProgID is a non-empty ASCII name");
    const HRESULT hr = automation::lookupProgId(name, *clsid);
    if (hr == CO_E_CLASSSTRING)
        return automation::fail(hr, "\"" + name + "\" is not in the registry " + automation::registryPath()
                                        + "; register its server with zendrik-regsvr");
    if (FAILED(hr))
        return automation::fail(hr, "cannot read the registry " + automation::registryPath());
    if (base::tracing())
        base::trace("automation", "ProgID %s is %s", name.c_str(), automation::guidToString(*clsid).c_str());
    return hr;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* object)
{
    using namespace zendrik::automation;
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;  // in-process servers are the only kind there is
    ClassRegistration registration;
    if (const HRESULT hr = lookupClass(clsid, registration); FAILED(hr)) {
        if (hr == REGDB_E_CLASSNOTREG)
            return fail(hr, "class " + guidToString(clsid) + " is not in the registry " + registryPath()
                                + "; register its server with zendrik-regsvr");
        return fail(hr, "cannot read the registry " + registryPath());
    }
    std::lock_guard guard(serverTable().lock);
    LoadedServer* server = nullptr;
    if (const HRESULT hr = loadServer(registration.serverPath, server); FAILED(hr))
        return hr;
    const HRESULT hr = server->getClassObject(clsid, riid, object);
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid,
                         LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    if (const HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                            reinterpret_cast<void**>(&factory));
        FAILED(hr))
        return hr;
    const HRESULT hr = zendrik::automation::createFrom(factory, outer, riid, object);
    if (zendrik::base::tracing())
        zendrik::base::trace("automation", "create %s: 0x%08X", zendrik::automation::guidToString(clsid).c_str(),
                             static_cast<unsigned>(hr));
    return hr;
}

HRESULT zendrik_create_from_library(LPCSTR library, LPCOLESTR name, REFIID riid, LPVOID* object)
{
    using namespace zendrik::automation;
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!library || !name)
        return E_INVALIDARG;
    std::string text;
    if (!asciiOf(name, text) || text.empty())
        return fail(CO_E_CLASSSTRING, "a class is named by a non-empty ASCII ProgID or CLSID");
    if (library[0] != '/')
        return fail(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                    std::string("the library \"") + library + "\" is not a full path");
    // The real path, so that a server that is also registered is loaded once.
    char* real = ::realpath(library, nullptr);
    const std::string path = real ? real : library;
    std::free(real);
    std::lock_guard guard(serverTable().lock);
    LoadedServer* server = nullptr;
    if (const HRESULT hr = loadServer(path, server, false); FAILED(hr))
        return hr;
    CLSID clsid = CLSID_NULL;
    if (text.front() == '{') {
        const auto parsed = parseGuid(text);
        if (!parsed)
            return fail(CO_E_CLASSSTRING, "\"" + text + "\" is not a CLSID");
        clsid = *parsed;
    } else {
        const std::string table = classTablePath(path);
        const HRESULT hr = lookupProgIdIn(table, text, clsid);
        if (hr == CO_E_CLASSSTRING)
            return fail(hr, "\"" + text + "\" is not among the classes of " + path + " (its table " + table + ")");
        if (FAILED(hr))
            return fail(hr, "cannot read the class table " + table);
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = server->getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return fail(hr, "class " + guidToString(clsid) + " is not served by " + path);
    hr = createFrom(factory, nullptr, riid, object);
    if (zendrik::base::tracing())
        zendrik::base::trace("automation", "create %s from %s: 0x%08X", guidToString(clsid).c_str(), path.c_str(),
                             static_cast<unsigned>(hr));
    return hr;
}

void CoFreeUnusedLibraries()
{
    using namespace zendrik::automation;
    ServerTable& table = serverTable();
    std::lock_guard guard(table.lock);
    for (auto it = table.servers.begin(); it != table.servers.end();) {
        const LoadedServer& server = it->second;
        if (server.canUnloadNow && server.canUnloadNow() == S_OK) {
            dlclose(server.handle);
            it = table.servers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // extern "C"
