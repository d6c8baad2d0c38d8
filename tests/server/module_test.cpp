// The server library as a client meets it: loaded with dlopen, asked for its factories, its
// objects called by name. Serial traffic goes over a pseudo-terminal mapped to COM2.
#include "server_client.h"
#include "test_support.h"

#include "class_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace servertest;
using namespace zendrik::server;

namespace {

using testsupport::readFile;

std::string commandOutput(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string realPath(const std::string& path) { return std::filesystem::canonical(path).string(); }

struct Released {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};
using Object = std::unique_ptr<IDispatch, Released>;

// A fresh configuration home with COM1 and COM2 mapped to two pseudo-terminals, and the
// library loaded for the length of one test.
class ServerTest : public ::testing::Test {
protected:
    ServerTest()
    {
        m_home.zendrikDir();
        std::ofstream(m_home.zendrikDir() + "/ports.ini")
            << "[Ports]\nCOM1=" << m_com1.devicePath() << "\nCOM2=" << m_com2.devicePath() << "\n";
    }

    Object create(REFCLSID clsid, const Module& module) { return Object(module.create(clsid)); }
    Object create(REFCLSID clsid) { return create(clsid, m_module); }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_com1;
    testsupport::PtyPair m_com2;
    Module m_module{ZENDRIK_MODULE_PATH};
};

TEST_F(ServerTest, ExportsOnlyTheThreeEntryPoints)
{
    std::istringstream lines(commandOutput("nm -D --defined-only " ZENDRIK_MODULE_PATH));
    std::vector<std::string> names;
    for (std::string address, kind, name; lines >> address >> kind >> name;)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer"}));
}

struct MemberIdCase {
    const char* className;
    CLSID clsid;
    const char* name;
    DISPID id;
};

class MemberIds : public ServerTest, public ::testing::WithParamInterface<MemberIdCase> {};

TEST_P(MemberIds, FollowPositionAndClassLevel)
{
    const auto& row = GetParam();
    Object object = create(row.clsid);
    ASSERT_TRUE(object);
    EXPECT_EQ(memberId(object.get(), row.name), row.id);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MemberIds,
    ::testing::Values(MemberIdCase{"V24Auto", CLSID_V24Auto, "ReceiveBuffer", 1},
                      MemberIdCase{"V24Auto", CLSID_V24Auto, "SendChar", 5},
                      MemberIdCase{"V24Auto", CLSID_V24Auto, "clearreceivebuffer", 19},
                      MemberIdCase{"V24Auto", CLSID_V24Auto, "MsgBoxSetText", DISPID_UNKNOWN},
                      MemberIdCase{"V24Auto2", CLSID_V24Auto2, "MsgBoxSetText", 1},
                      MemberIdCase{"V24Auto2", CLSID_V24Auto2, "ReceiveBuffer", 65537},
                      MemberIdCase{"V24Auto2", CLSID_V24Auto2, "ClearReceiveBuffer", 65555},
                      MemberIdCase{"V24Auto2", CLSID_V24Auto2, "ExtMsgBoxOpen", DISPID_UNKNOWN},
                      MemberIdCase{"V24Auto3", CLSID_V24Auto3, "ExtMsgBoxOpen", 1},
                      MemberIdCase{"V24Auto3", CLSID_V24Auto3, "IsExtMsgBoxButton", 9},
                      MemberIdCase{"V24Auto3", CLSID_V24Auto3, "MSGBOXSETTEXT", 65537},
                      MemberIdCase{"V24Auto3", CLSID_V24Auto3, "ReceiveBuffer", 131073},
                      MemberIdCase{"V24Auto3", CLSID_V24Auto3, "GetVersion", 131090},
                      MemberIdCase{"V24Auto3", CLSID_V24Auto3, "ClearReceiveBuffer", 131091}),
    [](const auto& info) {
        return std::string(info.param.className) + "_" + std::to_string(info.index);
    });

TEST_F(ServerTest, EveryDispatchInterfaceOfTheChainLeadsToTheSameInterface)
{
    const struct {
        CLSID clsid;
        std::vector<IID> answered;
        std::vector<IID> refused;
    } rows[] = {
        {CLSID_V24Auto, {IID_IDispatch, IID_IUnknown, DIID_IV24Auto}, {DIID_IV24Auto2, DIID_IV24Auto3, IID_IClassFactory}},
        {CLSID_V24Auto2, {IID_IDispatch, DIID_IV24Auto, DIID_IV24Auto2}, {DIID_IV24Auto3}},
        {CLSID_V24Auto3, {IID_IDispatch, DIID_IV24Auto, DIID_IV24Auto2, DIID_IV24Auto3}, {IID_IClassFactory}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(zendrik::automation::guidToString(row.clsid));
        Object object = create(row.clsid);
        ASSERT_TRUE(object);
        for (const IID& iid : row.answered) {
            void* part = nullptr;
            EXPECT_EQ(object->QueryInterface(iid, &part), S_OK) << zendrik::automation::guidToString(iid);
            EXPECT_EQ(part, object.get());
            if (part)
                static_cast<IUnknown*>(part)->Release();
        }
        for (const IID& iid : row.refused) {
            void* part = &part;
            EXPECT_EQ(object->QueryInterface(iid, &part), E_NOINTERFACE);
            EXPECT_EQ(part, nullptr);
        }
    }
}

TEST_F(ServerTest, FactoriesRefuseUnknownClassesAndAggregation)
{
    void* object = &object;
    const CLSID unknown = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(m_module.getClassObject(unknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // The dispatch interface id of CV24Auto2 is no class.
    EXPECT_EQ(m_module.getClassObject(DIID_IV24Auto2, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(m_module.getClassObject(CLSID_V24Auto, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    Object outer = create(CLSID_V24Auto);
    object = &object;
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    factory->Release();
}

TEST_F(ServerTest, UnloadIsAllowedOnlyWithoutObjectsHeldFactoriesOrServerLocks)
{
    EXPECT_EQ(m_module.canUnloadNow(), S_OK);
    {
        Object object = create(CLSID_V24Auto3);
        ASSERT_TRUE(object);
        EXPECT_EQ(m_module.canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(m_module.canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(m_module.getClassObject(CLSID_V24Auto2, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(m_module.canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(m_module.canUnloadNow(), S_FALSE) << "the server lock outlives the factory reference";

    ASSERT_EQ(m_module.getClassObject(CLSID_V24Auto, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory->Release();
    EXPECT_EQ(m_module.canUnloadNow(), S_OK);
}

// The lock counts are the class library's, which is the module's own: a test build of the same
// objects (zendrik_probe.so) exports one more function that reads them.
TEST_F(ServerTest, EveryClassLevelHoldsOneCountOfTheApplicationLock)
{
    Module probe(ZENDRIK_PROBE_PATH);
    ASSERT_TRUE(probe.loaded());
    auto lockCount = reinterpret_cast<LONG (*)()>(probe.symbol("ZendrikProbeLockCount"));
    ASSERT_TRUE(lockCount);
    ASSERT_EQ(lockCount(), 0);
    const struct {
        CLSID clsid;
        LONG levels;
    } rows[] = {{CLSID_V24Auto, 1}, {CLSID_V24Auto2, 2}, {CLSID_V24Auto3, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.levels);
        Object object = create(row.clsid, probe);
        ASSERT_TRUE(object);
        EXPECT_EQ(lockCount(), row.levels);
        Object second = create(row.clsid, probe);
        EXPECT_EQ(lockCount(), 2 * row.levels);
        second.reset();
        EXPECT_EQ(lockCount(), row.levels);
        object.reset();
        EXPECT_EQ(lockCount(), 0);
    }
    IClassFactory* factory = nullptr;
    ASSERT_EQ(probe.getClassObject(CLSID_V24Auto3, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(lockCount(), 1);
    factory->LockServer(FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(lockCount(), 0) << "an unbalanced unlock must not go below zero";
    factory->Release();
    // The probe has no exports beyond its own one.
    EXPECT_EQ(m_module.symbol("ZendrikProbeLockCount"), nullptr);
}

TEST_F(ServerTest, RegistrationWritesTheSameEntriesEveryTime)
{
    ASSERT_EQ(m_module.registerServer(), S_OK);
    const std::string first = readFile(zendrik::automation::registryPath());
    ASSERT_EQ(m_module.registerServer(), S_OK);
    EXPECT_EQ(readFile(zendrik::automation::registryPath()), first);

    const struct {
        const char* progId;
        CLSID clsid;
    } rows[] = {{PROGID_V24Auto, CLSID_V24Auto},
                {PROGID_V24Auto2, CLSID_V24Auto2},
                {PROGID_V24Auto3, CLSID_V24Auto3},
                {PROGID_V24Port, CLSID_V24Port}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.progId);
        CLSID clsid{};
        ASSERT_EQ(zendrik::automation::lookupProgId(row.progId, clsid), S_OK);
        EXPECT_TRUE(IsEqualCLSID(clsid, row.clsid));
        zendrik::automation::ClassRegistration entry;
        ASSERT_EQ(zendrik::automation::lookupClass(row.clsid, entry), S_OK);
        EXPECT_EQ(entry.progId, row.progId);
        EXPECT_EQ(entry.name, row.progId);
        EXPECT_EQ(entry.serverPath, realPath(ZENDRIK_MODULE_PATH));
    }
}

TEST_F(ServerTest, TheLibraryUnderAnotherFileNameReadsAnotherProfile)
{
    testsupport::TempDir folder;
    const std::string copy = folder.file("other.so");
    std::filesystem::copy_file(ZENDRIK_MODULE_PATH, copy);
    std::ofstream(m_home.zendrikDir() + "/other.ini") << "[Zendrik]\nPort=0\n";
    Module other(copy);
    ASSERT_TRUE(other.loaded());

    Object fromCopy = create(CLSID_V24Auto, other);
    Object fromLibrary = create(CLSID_V24Auto);
    ASSERT_TRUE(fromCopy && fromLibrary);
    ASSERT_EQ(call(fromCopy.get(), "OpenPort").result.get().boolVal, VARIANT_TRUE);
    ASSERT_EQ(call(fromLibrary.get(), "OpenPort").result.get().boolVal, VARIANT_TRUE);
    call(fromCopy.get(), "SendChar", {Value::i2('1')});
    call(fromLibrary.get(), "SendChar", {Value::i2('2')});
    EXPECT_EQ(m_com1.receive(1), "1") << "other.ini names COM1";
    EXPECT_EQ(m_com2.receive(1), "2") << "an empty zendrik.ini means COM2";
}

TEST_F(ServerTest, TwoObjectsOfOneClassAreIndependent)
{
    Object first = create(CLSID_V24Auto);
    Object second = create(CLSID_V24Auto);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(call(first.get(), "OpenPort").result.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(call(second.get(), "OpenPort").result.get().boolVal, VARIANT_FALSE) << "the port is held by the first";
    EXPECT_EQ(put(second.get(), "ReceiveBuffer", Value::text("second")).hr, S_OK);
    EXPECT_EQ(call(first.get(), "ReceiveBuffer", {}, DISPATCH_PROPERTYGET).result.get().vt, VT_EMPTY);
    second.reset();
    call(first.get(), "SendChar", {Value::i2('A')});
    EXPECT_EQ(m_com2.receive(1), "A");
}

struct RefusedCall {
    const char* label;
    const char* member;
    std::vector<Value> args;
    HRESULT hr;
    UINT argErr;  // ~0u: not set
};

TEST_F(ServerTest, BadArgumentsAreRefusedBeforeTheMemberRuns)
{
    Object object = create(CLSID_V24Auto3);
    ASSERT_TRUE(object);
    ASSERT_EQ(call(object.get(), "OpenPort").result.get().boolVal, VARIANT_TRUE);
    const RefusedCall rows[] = {
        {"no argument", "SendChar", {}, DISP_E_BADPARAMCOUNT, ~0u},
        {"two arguments", "SendChar", {Value::i2(65), Value::i2(66)}, DISP_E_BADPARAMCOUNT, ~0u},
        {"text for a number", "SendChar", {Value::text("A")}, DISP_E_TYPEMISMATCH, 0},
        {"beyond 16 bits", "SendChar", {Value::i4(70000)}, DISP_E_OVERFLOW, 0},
        {"null text", "SendStr", {Value::null()}, DISP_E_TYPEMISMATCH, 0},
        {"no text", "SendStrCrLf", {}, DISP_E_BADPARAMCOUNT, ~0u},
        {"argument to a method without", "ClosePort", {Value::i2(1)}, DISP_E_BADPARAMCOUNT, ~0u},
        {"second argument", "ExtMsgBoxSetText1", {Value::text("a"), Value::text("b")}, DISP_E_BADPARAMCOUNT, ~0u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const CallResult result = call(object.get(), row.member, row.args);
        EXPECT_EQ(result.hr, row.hr);
        if (row.argErr != ~0u) {
            EXPECT_EQ(result.argErr, row.argErr);
        }
    }
    EXPECT_EQ(m_com2.drain(), "") << "no refused member may have written";
    call(object.get(), "SendChar", {Value::text("66")});
    EXPECT_EQ(m_com2.receive(1), "B") << "the port is still open, and text that reads as a number is coerced";
}

TEST_F(ServerTest, VersionResourceIsReadFromTheFile)
{
    int status = -1;
    const std::string output = commandOutput(ZENDRIK_VERSION_TOOL " " ZENDRIK_MODULE_PATH, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output,
              "FILEVERSION=1.3.0.1\n"
              "PRODUCTVERSION=1.3.0.1\n"
              "FILEFLAGSMASK=0x0000003F\n"
              "FILEFLAGS=0x00000000\n"
              "FILEOS=0x00000004 (32-bit Windows)\n"
              "FILETYPE=0x00000002 (shared library)\n"
              "FILESUBTYPE=0x00000000\n"
              "LANGUAGE=0x0409\n"
              "CODEPAGE=1200\n"
              "CompanyName=\n"
              "FileDescription=ZENDRIK DLL\n"
              "FileVersion=1, 3, 0, 1\n"
              "InternalName=ZENDRIK\n"
              "LegalCopyright=Copyright (C) the Zendrik developers\n"
              "LegalTrademarks=\n"
              "OriginalFilename=ZENDRIK.DLL\n"
              "ProductName=ZENDRIK Dynamic Link Library\n"
              "ProductVersion=1, 3, 0, 1\n"
              "OLESelfRegister=\n"
              "Comments=\n"
              "PrivateBuild=\n"
              "SpecialBuild=\n");
    commandOutput(ZENDRIK_VERSION_TOOL " " ZENDRIK_VERSION_TOOL " 2>/dev/null", &status);
    EXPECT_EQ(status, 1) << "a file without the resource";
}

}  // namespace
