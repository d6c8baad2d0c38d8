// The host side: find a class in the registry, load its in-process server once, ask it for
// the class object, and unload servers that say they may go.
#include "platform/automation.h"
#include "platform/base.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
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

template <typename Function> Function symbol(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}

HRESULT loadServer(const std::string& path, LoadedServer*& server)
{
    ServerTable& table = serverTable();
    if (auto found = table.servers.find(path); found != table.servers.end()) {
        server = &found->second;
        return S_OK;
    }
    // Only a full path: a bare name would send dlopen searching the library path.
    struct stat status {};
    if (path.empty() || path.front() != '/' || ::stat(path.c_str(), &status) != 0)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    LoadedServer loaded;
    loaded.handle = handle;
    loaded.getClassObject = symbol<DllGetClassObjectFunction>(handle, "DllGetClassObject");
    loaded.canUnloadNow = symbol<DllCanUnloadNowFunction>(handle, "DllCanUnloadNow");
    if (!loaded.getClassObject) {
        dlclose(handle);
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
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

}  // namespace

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
    if (!zendrik::automation::asciiOf(progId, name) || name.empty())
        return CO_E_CLASSSTRING;
    return zendrik::automation::lookupProgId(name, *clsid);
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
    if (const HRESULT hr = lookupClass(clsid, registration); FAILED(hr))
        return hr;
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
    if (!factory)
        return E_UNEXPECTED;
    HRESULT hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    if (FAILED(hr))
        *object = nullptr;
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
