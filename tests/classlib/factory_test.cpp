// Class factories, the application lock and the module entry points of a program's own copy
// of the library.
#include "classlib/classlib.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr CLSID CLSID_Counter = {0x6B2F0001, 0x2222, 0x4333, {0x94, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x01}};
constexpr CLSID CLSID_Plain = {0x6B2F0002, 0x2222, 0x4333, {0x94, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x02}};
constexpr CLSID CLSID_Unknown = {0x6B2F0003, 0x2222, 0x4333, {0x94, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x03}};

int g_alive = 0;

class Counter : public CCmdTarget {
    DECLARE_DYNCREATE(Counter)
public:
    Counter()
    {
        EnableAutomation();
        AfxOleLockApp();
        ++g_alive;
    }
    ~Counter() override
    {
        AfxOleUnlockApp();
        --g_alive;
    }
    DECLARE_OLECREATE(Counter)
};

IMPLEMENT_DYNCREATE(Counter, CCmdTarget)
IMPLEMENT_OLECREATE(Counter, "Classlib.Counter", 0x6B2F0001, 0x2222, 0x4333, 0x94, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x01)

// Not dynamically creatable: its factory cannot make objects.
class Plain : public CCmdTarget {
    DECLARE_DYNAMIC(Plain)
};
IMPLEMENT_DYNAMIC(Plain, CCmdTarget)
COleObjectFactory s_plainFactory(CLSID_Plain, RUNTIME_CLASS(Plain), TRUE, "Classlib.Plain");

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        COleObjectFactory::RegisterAll();
        ASSERT_EQ(AfxOleGetLockCount(), 0);
        ASSERT_EQ(AfxDllCanUnloadNow(), S_OK);
    }
    void TearDown() override
    {
        EXPECT_EQ(AfxOleGetLockCount(), 0);
        EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
        EXPECT_EQ(g_alive, 0);
    }
    IClassFactory* factoryOf(REFCLSID clsid)
    {
        void* factory = nullptr;
        EXPECT_EQ(AfxDllGetClassObject(clsid, IID_IClassFactory, &factory), S_OK);
        return static_cast<IClassFactory*>(factory);
    }
};

TEST_F(FactoryTest, FactoriesAreListedInOrderOfConstruction)
{
    COleObjectFactory* first = COleObjectFactory::GetFirstFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &Counter::factory);
    EXPECT_EQ(first->GetNextFactory(), &s_plainFactory);
    EXPECT_EQ(s_plainFactory.GetNextFactory(), nullptr);
    EXPECT_STREQ(Counter::factory.GetProgID(), "Classlib.Counter");
    EXPECT_EQ(Counter::factory.m_pRuntimeClass, RUNTIME_CLASS(Counter));
    EXPECT_FALSE(Counter::factory.m_bMultiInstance);
    EXPECT_TRUE(IsEqualCLSID(Counter::factory.GetClassID(), CLSID_Counter));
}

TEST_F(FactoryTest, OnlyRegisteredFactoriesOfAKnownClassAreHandedOut)
{
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(AfxDllGetClassObject(CLSID_Unknown, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(AfxDllGetClassObject(CLSID_Counter, IID_IClassFactory, nullptr), E_POINTER);

    COleObjectFactory::RevokeAll();
    factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(AfxDllGetClassObject(CLSID_Counter, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    COleObjectFactory::RegisterAll();

    EXPECT_EQ(AfxDllGetClassObject(CLSID_Counter, IID_IDispatch, &factory), E_NOINTERFACE);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(AfxDllGetClassObject(CLSID_Counter, IID_IUnknown, &factory), S_OK);
    EXPECT_EQ(factory, static_cast<void*>(factoryOf(CLSID_Counter)));
    static_cast<IUnknown*>(factory)->Release();
    static_cast<IUnknown*>(factory)->Release();
}

TEST_F(FactoryTest, CreateInstanceMakesIndependentObjectsWithOneReference)
{
    IClassFactory* factory = factoryOf(CLSID_Counter);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);  // a client holds the factory
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &first), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &second), S_OK);
    EXPECT_NE(first, second);
    EXPECT_EQ(g_alive, 2);
    EXPECT_EQ(AfxOleGetLockCount(), 2);
    EXPECT_EQ(factory->Release(), 1u);  // the module's own reference stays
    EXPECT_EQ(factory->Release(), 1u);  // and a client's over-release cannot take it
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);  // objects live
    EXPECT_EQ(static_cast<IDispatch*>(first)->Release(), 0u);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(static_cast<IDispatch*>(second)->Release(), 0u);
}

TEST_F(FactoryTest, RefusedCreationsLeaveNothingBehind)
{
    IClassFactory* factory = factoryOf(CLSID_Counter);
    CCmdTarget outer;
    outer.EnableAutomation();
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(outer.GetIDispatch(FALSE), IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(g_alive, 0);  // made, refused the interface, and destroyed again
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, nullptr), E_POINTER);
    factory->Release();

    Plain notCreatable;
    EXPECT_TRUE(notCreatable.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    IClassFactory* plain = factoryOf(CLSID_Plain);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(plain->CreateInstance(nullptr, IID_IUnknown, &object), E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    plain->Release();
}

TEST_F(FactoryTest, LockServerHoldsTheModuleAfterTheFactoryIsReleased)
{
    IClassFactory* factory = factoryOf(CLSID_Counter);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(AfxOleGetLockCount(), 2);
    EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
    factory = factoryOf(CLSID_Counter);
    factory->LockServer(FALSE);
    factory->LockServer(FALSE);
    factory->LockServer(FALSE);  // unbalanced: the count stays at zero
    factory->Release();
    EXPECT_EQ(AfxOleGetLockCount(), 0);
    AfxOleLockApp();
    EXPECT_FALSE(AfxOleCanExitApp());
    AfxOleUnlockApp();
    EXPECT_TRUE(AfxOleCanExitApp());
}

TEST_F(FactoryTest, RegistrationWritesBothDirectionsAndTheRealPath)
{
    testsupport::ConfigHome home;
    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));
    ASSERT_TRUE(COleObjectFactory::UpdateRegistryAll(TRUE));  // again: the same entries
    CLSID clsid{};
    ASSERT_EQ(zendrik::automation::lookupProgId("Classlib.Counter", clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_Counter));
    zendrik::automation::ClassRegistration registration;
    ASSERT_EQ(zendrik::automation::lookupClass(CLSID_Plain, registration), S_OK);
    EXPECT_EQ(registration.progId, "Classlib.Plain");
    EXPECT_EQ(registration.name, "Classlib.Plain");
    char* self = ::realpath("/proc/self/exe", nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(registration.serverPath, self);
    std::free(self);
}

}  // namespace
