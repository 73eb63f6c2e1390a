#include "burnengine/BurnEngine.h"

#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace
{

std::set<std::string> defined_dynamic_symbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[1024];
    while (pipe && std::fgets(line, sizeof line, pipe.get()))
    {
        std::string text(line);
        const std::size_t last = text.find_last_of(' ');
        std::string name = text.substr(last + 1);
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        names.insert(name);
    }
    return names;
}

TEST(BurnEngineExportsTest, ExportsExactlyTheEngineAndItsCalls)
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&CALL_Burn), &info), 0);
    const std::set<std::string> expected{
        "Get_Burnengine",
        "CALL_GetDeviceCount",
        "CALL_SelectDevice",
        "CALL_GetDeviceName",
        "CALL_DeviceIsBurner",
        "CALL_DeviceCan",
        "CALL_GetDeviceMaxWriteSpeed",
        "CALL_GetMaxWriteSpeed",
        "CALL_GetWriteSpeed",
        "CALL_SetWriteSpeed",
        "CALL_TestUnitReady",
        "CALL_DiscIs",
        "CALL_Writable",
        "CALL_SessionsOnDisc",
        "CALL_GetFreeBlocksOnDisc",
        "CALL_GetTotalBlocksOnDisc",
        "CALL_LockMedium",
        "CALL_UnlockMedium",
        "CALL_LoadMedium",
        "CALL_EjectMedium",
        "CALL_ClearAll",
        "CALL_ImportSession",
        "CALL_CreateDir",
        "CALL_InsertFile",
        "CALL_InsertDir",
        "CALL_Prepare",
        "CALL_GetImageSize",
        "CALL_SetVolumeID",
        "CALL_SetCacheSize",
        "CALL_SetTestWrite",
        "CALL_GetBurnProof",
        "CALL_SetBurnProof",
        "CALL_GetFinalizeDisc",
        "CALL_SetFinalizeDisc",
        "CALL_Burn",
        "CALL_GetComponentState",
        "CALL_GetBlocksWritten",
        "CALL_AbortBurn",
    };
    EXPECT_EQ(defined_dynamic_symbols(info.dli_fname), expected) << info.dli_fname;
}

TEST(BurnEngineExportsTest, GetBurnengineFillsTheCallersRecordWithTheOneEngine)
{
    SBurnengine first{};
    SBurnengine second{};
    EXPECT_EQ(Get_Burnengine(&first), &first);
    ASSERT_NE(first.pEngine, nullptr);
    Get_Burnengine(&second);
    EXPECT_EQ(second.pEngine, first.pEngine);
    EXPECT_EQ(Get_Burnengine(nullptr), nullptr);
}

TEST(BurnEngineExportsTest, NullTextsAreRefused)
{
    EXPECT_EQ(CALL_CreateDir("", nullptr), 0);
    EXPECT_EQ(CALL_InsertFile("", nullptr), 0);
    EXPECT_EQ(CALL_InsertDir("", nullptr, "*.*", 1, 0), 0);
    EXPECT_EQ(CALL_Burn(nullptr, nullptr), 0);
}

} // namespace
