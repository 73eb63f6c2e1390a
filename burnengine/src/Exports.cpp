/*
 * Offers a C++ engine object as a flat C interface. The calls with the CALL_ prefix all go to one
 * global engine through two wrappers that stop exceptions at the boundary, where a C caller could
 * not handle them. On the way in, null strings and integer flags are turned into C++ strings and
 * bools; on the way out, bools become 1 or 0. Device selection, disc contents and burn settings
 * therefore belong to the library as a whole and are shared by its callers.
 */
#include "BurnEngine.h"

#include "burnengine/BurnEngine.h"

#include <string>

namespace
{

// The one engine object, from the library's load to its unload.
burnengine::BurnEngine g_engine;

// The flat interface never lets an exception out: a failure gives the fallback.
template <class T, class F> T guarded(T fallback, F&& call) noexcept
{
    // The handler has to catch everything, because an exception leaving a noexcept function ends
    // the program. The result is converted to T, so T fixes the type the C caller receives.
    try
    {
        return call();
    }
    catch (...)
    {
        return fallback;
    }
}

// For calls without a result: an exception is dropped and the caller gets no sign of it.
template <class F> void guarded_void(F&& call) noexcept
{
    try
    {
        call();
    }
    catch (...)
    {
    }
}

// Constructing a std::string from a null pointer is undefined, so null becomes an empty string.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

} // namespace

extern "C"
{

    // Fills in the caller's record and hands the same pointer back; the record stays the caller's.
    // Null is returned as null. The other exports use the global engine directly and do not need
    // the record.
    SBurnengine* Get_Burnengine(SBurnengine* record)
    {
        if (record)
            record->pEngine = &g_engine;
        return record;
    }

    unsigned char CALL_GetDeviceCount(void)
    {
        return guarded<unsigned char>(0, [] { return g_engine.deviceCount(); });
    }

    void CALL_SelectDevice(unsigned char index)
    {
        guarded_void([=] { g_engine.selectDevice(index); });
    }

    const char* CALL_GetDeviceName(unsigned char index)
    {
        // An exception gives a static literal, so the caller does not receive null for it.
        return guarded<const char*>("", [=] { return g_engine.deviceName(index); });
    }

    int CALL_DeviceIsBurner(void)
    {
        // In calls like this one, a 0 can mean either "no" or that the engine threw.
        return guarded(0, [] { return g_engine.deviceIsBurner() ? 1 : 0; });
    }

    int CALL_DeviceCan(unsigned char capability)
    {
        return guarded(0, [=] { return g_engine.deviceCan(capability) ? 1 : 0; });
    }

    unsigned char CALL_GetDeviceMaxWriteSpeed(void)
    {
        return guarded<unsigned char>(0, [] { return g_engine.deviceMaxWriteSpeed(); });
    }

    unsigned char CALL_GetMaxWriteSpeed(void)
    {
        return guarded<unsigned char>(0, [] { return g_engine.maxWriteSpeed(); });
    }

    unsigned char CALL_GetWriteSpeed(void)
    {
        return guarded<unsigned char>(0, [] { return g_engine.writeSpeed(); });
    }

    void CALL_SetWriteSpeed(unsigned char speed)
    {
        guarded_void([=] { g_engine.setWriteSpeed(speed); });
    }

    int CALL_TestUnitReady(void)
    {
        return guarded(0, [] { return g_engine.testUnitReady() ? 1 : 0; });
    }

    unsigned char CALL_DiscIs(void)
    {
        return guarded<unsigned char>(0, [] { return g_engine.discIs(); });
    }

    int CALL_Writable(void)
    {
        return guarded(0, [] { return g_engine.writable() ? 1 : 0; });
    }

    unsigned char CALL_SessionsOnDisc(void)
    {
        return guarded<unsigned char>(0, [] { return g_engine.sessionsOnDisc(); });
    }

    unsigned long CALL_GetFreeBlocksOnDisc(void)
    {
        // The UL suffix makes the wrapper's type unsigned long; a plain 0 would deduce int and
        // narrow the block count.
        return guarded(0UL, [] { return g_engine.freeBlocks(); });
    }

    unsigned long CALL_GetTotalBlocksOnDisc(void)
    {
        return guarded(0UL, [] { return g_engine.totalBlocks(); });
    }

    int CALL_LockMedium(void)
    {
        return guarded(0, [] { return g_engine.lockMedium() ? 1 : 0; });
    }

    int CALL_UnlockMedium(void)
    {
        return guarded(0, [] { return g_engine.unlockMedium() ? 1 : 0; });
    }

    int CALL_LoadMedium(void)
    {
        return guarded(0, [] { return g_engine.lockMedium() ? 1 : 0; });
    }

    int CALL_EjectMedium(void)
    {
        return guarded(0, [] { return g_engine.ejectMedium() ? 1 : 0; });
    }

    void CALL_ClearAll(void)
    {
        guarded_void([] { g_engine.clearAll(); });
    }

    int CALL_ImportSession(unsigned char, const char*)
    {
        // Only the last session can be continued: the selector and the root path carry nothing more.
        return guarded(0, [] { return g_engine.importSession() ? 1 : 0; });
    }

    int CALL_CreateDir(const char* parent, const char* name)
    {
        // A missing name is refused before the engine is reached, while a null parent is passed on
        // as empty text.
        if (!name)
            return 0;
        return guarded(0, [=] { return g_engine.createDir(text(parent), name) ? 1 : 0; });
    }

    int CALL_InsertFile(const char* discFolder, const char* source)
    {
        if (!source)
            return 0;
        // text() runs inside the lambda, so running out of memory while copying the string also
        // ends as 0.
        return guarded(0, [=] { return g_engine.insertFile(text(discFolder), source) ? 1 : 0; });
    }

    // A null source is refused; a null folder or mask becomes empty text. Any nonzero recursive
    // counts as true, and the last argument is ignored.
    int CALL_InsertDir(const char* discFolder, const char* source, const char* mask, int recursive, int)
    {
        if (!source)
            return 0;
        return guarded(
            0,
            [=] { return g_engine.insertDir(text(discFolder), source, text(mask), recursive != 0) ? 1 : 0; });
    }

    int CALL_Prepare(void)
    {
        return guarded(0, [] { return g_engine.prepare() ? 1 : 0; });
    }

    unsigned long CALL_GetImageSize(void)
    {
        return guarded(0UL, [] { return g_engine.imageSize(); });
    }

    void CALL_SetVolumeID(const char* volume)
    {
        guarded_void([=] { g_engine.setVolumeId(text(volume)); });
    }

    void CALL_SetCacheSize(int megabytes)
    {
        guarded_void([=] { g_engine.setCacheSize(megabytes); });
    }

    void CALL_SetTestWrite(int simulate)
    {
        // Any nonzero value turns the simulation on, not just 1.
        guarded_void([=] { g_engine.setTestWrite(simulate != 0); });
    }

    int CALL_GetBurnProof(void)
    {
        return guarded(0, [] { return g_engine.burnProof() ? 1 : 0; });
    }

    void CALL_SetBurnProof(int on)
    {
        guarded_void([=] { g_engine.setBurnProof(on != 0); });
    }

    int CALL_GetFinalizeDisc(void)
    {
        return guarded(0, [] { return g_engine.finalizeDisc() ? 1 : 0; });
    }

    void CALL_SetFinalizeDisc(int on)
    {
        guarded_void([=] { g_engine.setFinalizeDisc(on != 0); });
    }

    int CALL_Burn(CALL_Completion completion, void* user)
    {
        // The callback and its user pointer are handed to the engine as they came. The 1 or 0 is
        // the engine's answer to the call, with 0 also covering an exception.
        return guarded(0, [=] { return g_engine.burn(completion, user) ? 1 : 0; });
    }

    int CALL_GetComponentState(void)
    {
        // The engine's state number is passed through unchanged, with 0 on an exception.
        return guarded(0, [] { return g_engine.componentState(); });
    }

    unsigned long CALL_GetBlocksWritten(void)
    {
        return guarded(0UL, [] { return g_engine.blocksWritten(); });
    }

    int CALL_AbortBurn(void)
    {
        return guarded(0, [] { return g_engine.abortBurn() ? 1 : 0; });
    }

    const char* CALL_GetLastError(void)
    {
        return guarded<const char*>("", [] { return g_engine.lastError(); });
    }

} // extern "C"
