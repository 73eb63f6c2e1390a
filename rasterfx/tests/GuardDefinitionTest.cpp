#include "toolbase/Purify.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <typeinfo>

namespace
{

// The libraries that build the object guard in keep their copy to themselves:
// any guard symbol reached through them is toolbase's, so a program loading
// several of them holds one definition of each.
TEST(GuardDefinitionTest, LibrariesBuildingTheGuardInGiveOutOnlyToolbasesCopy)
{
    const std::string mangled = typeid(CPurify).name();
    const std::string symbols[] = {"_ZTV" + mangled, "_ZTI" + mangled, "_ZN" + mangled + "C2Ev",
                                   "_Z10LogFichierPKcS0_bi"};
    // Loaded by path: a release link drops both libraries from this program, which calls nothing of theirs.
    for (const char* library : {RASTERLIB_LIBRARY, RASTERFX_LIBRARY})
    {
        void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << library << ": " << ::dlerror();
        for (const auto& symbol : symbols)
        {
            void* address = ::dlsym(handle, symbol.c_str());
            if (!address)
                continue;
            Dl_info info{};
            ASSERT_NE(::dladdr(address, &info), 0);
            EXPECT_NE(std::string(info.dli_fname).find("libtoolbase.so"), std::string::npos)
                << symbol << " reached through " << library << " lies in " << info.dli_fname;
        }
        ::dlclose(handle);
    }
}

} // namespace
