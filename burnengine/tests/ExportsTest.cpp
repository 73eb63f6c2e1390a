/*
 * Checks the engine's shared library from a caller's side: which symbols it exports, that one
 * engine stands behind Get_Burnengine, and that null texts are turned down. The library is located
 * through the address of one of its own functions, and its symbol table is then compared with a
 * fixed list. No drive is set up, since these checks need none.
 */
#include "burntest/Exports.h"
#include "burnengine/BurnEngine.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace
{

TEST(BurnEngineExportsTest, ExportsExactlyTheEngineAndItsCalls)
{
    const std::string library = burntest::library_of(reinterpret_cast<const void*>(&CALL_Burn));
    ASSERT_FALSE(library.empty());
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
        "CALL_GetLastError",
    };
    // Whole sets are compared, so a missing call and an extra symbol both fail; a newly exported
    // function has to be added to the list above.
    EXPECT_EQ(burntest::defined_dynamic_symbols(library), expected) << library;
}

TEST(BurnEngineExportsTest, GetBurnengineFillsTheCallersRecordWithTheOneEngine)
{
    SBurnengine first{};
    SBurnengine second{};
    EXPECT_EQ(Get_Burnengine(&first), &first);
    ASSERT_NE(first.pEngine, nullptr);
    Get_Burnengine(&second);
    // Two separate records must receive the same pointer, which a fresh engine for each call would
    // not give.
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
