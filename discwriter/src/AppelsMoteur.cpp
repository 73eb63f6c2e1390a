/*
 * Holds the table through which the burner calls the engine, and lets another table take its
 * place. The pointer is atomic, so a swap may happen on a different thread from the calls.
 */
#include "discwriter/AppelsMoteur.h"

#include <atomic>

namespace
{

// Filled by position, so the order must match the structure. Swapping entries of the same
// signature, such as LockMedium and UnlockMedium, would still compile.
constexpr SAppelsMoteur kMoteur{
    CALL_GetDeviceCount,
    CALL_SelectDevice,
    CALL_DeviceIsBurner,
    CALL_DeviceCan,
    CALL_GetDeviceMaxWriteSpeed,
    CALL_GetMaxWriteSpeed,
    CALL_SetWriteSpeed,
    CALL_TestUnitReady,
    CALL_DiscIs,
    CALL_Writable,
    CALL_SessionsOnDisc,
    CALL_GetFreeBlocksOnDisc,
    CALL_GetTotalBlocksOnDisc,
    CALL_LockMedium,
    CALL_UnlockMedium,
    CALL_EjectMedium,
    CALL_ClearAll,
    CALL_ImportSession,
    CALL_CreateDir,
    CALL_InsertFile,
    CALL_InsertDir,
    CALL_Prepare,
    CALL_GetImageSize,
    CALL_SetVolumeID,
    CALL_SetCacheSize,
    CALL_SetTestWrite,
    CALL_GetBurnProof,
    CALL_SetBurnProof,
    CALL_GetFinalizeDisc,
    CALL_Burn,
    CALL_GetComponentState,
    CALL_GetBlocksWritten,
    CALL_AbortBurn,
    CALL_GetLastError,
};

std::atomic<const SAppelsMoteur*> g_table{&kMoteur};

} // namespace

const SAppelsMoteur& AppelsMoteur()
{
    return *g_table.load();
}

const SAppelsMoteur* InstalleAppelsMoteur(const SAppelsMoteur* table)
{
    // The stored pointer is never null. An installed table is borrowed and must outlive its use.
    return g_table.exchange(table ? table : &kMoteur);
}
