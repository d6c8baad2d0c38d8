// The client runtime against a real server library, loaded through dlopen as a script's
// process loads it: create by ProgID, call, release, unload; and every way a lookup fails.
#include "platform/automation.h"
#include "platform/base.h"
#include "test_object.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace zendrik::automation;
using automation_test::CLSID_TestObject;

// {0BADC0DE-0000-4000-8000-000000000001}
constexpr CLSID kOtherClass = {0x0BADC0DE, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

bool serverIsLoaded()
{
    void* handle = dlopen(ZENDRIK_TEST_SERVER, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class ClientRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(registerClass({CLSID_TestObject, automation_test::kTestProgId, "test", ZENDRIK_TEST_SERVER}),
                  S_OK);
    }
    void TearDown() override { CoFreeUnusedLibraries(); }

    static IDispatch* create()
    {
        IDispatch* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        return object;
    }
    static HRESULT call(IDispatch* object, DISPID member, WORD flags, VARIANT* result)
    {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &none, result, nullptr, nullptr);
    }

    testsupport::ConfigHome m_home;
};

TEST_F(ClientRuntimeTest, CreatesIndependentObjectsFromOneLoadedServer)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"zendriktest.OBJECT", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestObject));

    IDispatch* first = create();
    IDispatch* second = create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(call(first, automation_test::TestObject::Take, DISPATCH_METHOD, &result), S_OK);
    EXPECT_EQ(result.iVal, 3);
    ASSERT_EQ(call(second, automation_test::TestObject::Take, DISPATCH_METHOD, &result), S_OK);
    EXPECT_EQ(result.iVal, 3) << "the second object has its own state";

    IClassFactory* factory1 = nullptr;
    IClassFactory* factory2 = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory1)),
              S_OK);
    ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory2)),
              S_OK);
    EXPECT_EQ(factory1, factory2) << "the library was loaded once";
    factory1->Release();
    factory2->Release();
    first->Release();
    second->Release();
}

TEST_F(ClientRuntimeTest, UnloadsOnlyWhenTheServerAgrees)
{
    IDispatch* object = create();
    ASSERT_NE(object, nullptr);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(serverIsLoaded()) << "an object still lives";

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(TRUE);
    factory->Release();
    object->Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(serverIsLoaded()) << "the server is locked";

    ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(serverIsLoaded());

    object = create();  // loads it again
    ASSERT_NE(object, nullptr);
    object->Release();
}

TEST_F(ClientRuntimeTest, AServerByPathJoinsTheRegisteredOneAndUnloadsWithIt)
{
    // Through a link by another name: the real path keys the table of loaded servers.
    testsupport::TempDir folder;
    const std::string link = folder.file("linked_server.so");
    ASSERT_EQ(::symlink(ZENDRIK_TEST_SERVER, link.c_str()), 0);
    IDispatch* registered = create();
    ASSERT_NE(registered, nullptr);
    IDispatch* byPath = nullptr;
    const std::string text = guidToString(CLSID_TestObject);
    const std::u16string clsid(text.begin(), text.end());
    ASSERT_EQ(zendrik_create_from_library(link.c_str(), reinterpret_cast<LPCOLESTR>(clsid.c_str()), IID_IDispatch,
                                          reinterpret_cast<void**>(&byPath)),
              S_OK);
    ASSERT_NE(byPath, nullptr);
    registered->Release();
    CoFreeUnusedLibraries();
    EXPECT_TRUE(serverIsLoaded()) << "the object made by path still lives in the same copy";
    byPath->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(serverIsLoaded());
}

TEST(ClassTablePathTest, TheTableIsNamedAfterTheLibrary)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/lib/zendrik/zendrik.so", "/usr/lib/zendrik/zendrik.classes"},
        {"/opt/server", "/opt/server.classes"},
        {"/opt/x.so.1", "/opt/x.so.1.classes"},
    };
    for (const auto& [library, table] : cases)
        EXPECT_EQ(classTablePath(library), table) << library;
}

TEST_F(ClientRuntimeTest, FailuresGiveTheStandardCodesAndNullOutPointers)
{
    testsupport::TempDir scratch;
    scratch.write("not-a-library.so", "just text\n");
    const std::string missingPath = scratch.file("gone.so");
    const std::string textPath = scratch.file("not-a-library.so");

    struct Row {
        const char* name;
        std::string serverPath;  // registered for kOtherClass; empty: not registered
        HRESULT hr;
    };
    const Row rows[] = {
        {"not registered", "", REGDB_E_CLASSNOTREG},
        {"module gone", missingPath, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"relative path", "gone.so", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"not a library", textPath, HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)},
        {"server lacks the class", ZENDRIK_TEST_SERVER, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        unregisterClass(kOtherClass);
        if (!row.serverPath.empty()) {
            ASSERT_EQ(registerClass({kOtherClass, "Other.Class", "other", row.serverPath}), S_OK);
        }
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(CoCreateInstance(kOtherClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object), row.hr);
        EXPECT_EQ(object, nullptr);
        object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(CoGetClassObject(kOtherClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &object), row.hr);
        EXPECT_EQ(object, nullptr);
    }

    CLSID clsid = CLSID_TestObject;
    EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    EXPECT_EQ(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"Zendrik\u00C4", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID(u"x", nullptr), E_INVALIDARG);

    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, nullptr), E_POINTER);
    EXPECT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr),
              E_POINTER);
    IDispatch* outer = create();
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    outer->Release();
}

TEST_F(ClientRuntimeTest, GarbageRegistryFailsLookupsWithoutHarm)
{
    static const char kGarbage[] = "\xFF\xFE[CLSID\\{\n\x00\x01=\x02\n[ProgID]\nZendrikTest.Object=garbage\n";
    m_home.zendrikDir();
    std::ofstream(registryPath(), std::ios::binary | std::ios::trunc) << std::string(kGarbage, sizeof kGarbage - 1);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"ZendrikTest.Object", &clsid), CO_E_CLASSSTRING);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
