// The platform libraries live as long as the process: unloading the last module that uses
// them must not unload them, or the window manager, the handle table and the registered
// messages would leak and start afresh on the next load. This program links none of them
// itself, so only the module holds them.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool loaded(const char* soname)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(PlatformLibraries, StayLoadedWhenTheModuleIsUnloaded)
{
    const char* libraries[] = { "libzbase.so.1", "libzcomm.so.1", "libzwindow.so.1", "libzautomation.so.1" };
    for (const char* library : libraries)
        ASSERT_FALSE(loaded(library)) << library << " is linked into the test itself";
    void* module = dlopen(ZENDRIK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* library : libraries)
        EXPECT_TRUE(loaded(library)) << library;
    ASSERT_EQ(dlclose(module), 0);
    for (const char* library : libraries)
        EXPECT_TRUE(loaded(library)) << library << " went with the module";
}

}  // namespace
