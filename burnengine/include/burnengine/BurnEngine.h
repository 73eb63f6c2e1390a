#pragma once

// The flat interface of the burning engine: one engine object per process,
// reached only through these exports. Sizes are 2048-byte blocks; disc paths
// take '\' or '/' and "" or a lone separator for the root.

#ifdef __cplusplus
extern "C"
{
#endif

    // Called once when a burn ends: 0 for success, else one of BURNENGINE_ERR_*.
    // It may run on the engine's own thread.
    typedef void (*CALL_Completion)(int error, void* user);

    // What Get_Burnengine fills: the engine object.
    typedef struct SBurnengine
    {
        void* pEngine;
    } SBurnengine;

    enum
    {
        BURNENGINE_ERR_WRITE = 1,    // the recorder did not write the session well
        BURNENGINE_ERR_ABORTED = 2,  // CALL_AbortBurn stopped it
        BURNENGINE_ERR_ACTIVATE = 3, // written, but the new session could not be made current
        BURNENGINE_ERR_SOURCE = 4,   // a file of the image could not be read whole: nothing was added
    };

    // Component states of a running burn (CALL_GetComponentState).
    enum
    {
        BURNENGINE_STATE_IDLE = 0,
        BURNENGINE_STATE_WRITING = 1,
        BURNENGINE_STATE_STARTING = 2,
        BURNENGINE_STATE_FINISHED = 4,
        BURNENGINE_STATE_CLOSING = 9,
    };

    // Capability codes of CALL_DeviceCan.
    enum
    {
        BURNENGINE_CAN_WRITE_DVD = 14,
    };

    // Disc kind codes of CALL_DiscIs: 0 no disc, 1 a disc of no kind listed here.
    enum
    {
        BURNENGINE_DISC_NONE = 0,
        BURNENGINE_DISC_UNKNOWN = 1,
        BURNENGINE_DISC_CD_R = 2,
        BURNENGINE_DISC_CD_RW = 3,
        BURNENGINE_DISC_DVD_OTHER = 5,
        BURNENGINE_DISC_DVD_R = 7,
        BURNENGINE_DISC_DVD_RW = 9,
        BURNENGINE_DISC_DVD_PLUS_R = 10,
        BURNENGINE_DISC_DVD_PLUS_RW = 11,
    };

    SBurnengine* Get_Burnengine(SBurnengine* record);

    unsigned char CALL_GetDeviceCount(void);
    void CALL_SelectDevice(unsigned char index);
    const char* CALL_GetDeviceName(unsigned char index);
    int CALL_DeviceIsBurner(void);
    int CALL_DeviceCan(unsigned char capability);
    unsigned char CALL_GetDeviceMaxWriteSpeed(void);
    unsigned char CALL_GetMaxWriteSpeed(void);
    unsigned char CALL_GetWriteSpeed(void);
    void CALL_SetWriteSpeed(unsigned char speed);
    int CALL_TestUnitReady(void);
    unsigned char CALL_DiscIs(void);
    int CALL_Writable(void);
    unsigned char CALL_SessionsOnDisc(void);
    unsigned long CALL_GetFreeBlocksOnDisc(void);
    unsigned long CALL_GetTotalBlocksOnDisc(void);
    int CALL_LockMedium(void);
    int CALL_UnlockMedium(void);
    int CALL_LoadMedium(void);
    int CALL_EjectMedium(void);

    void CALL_ClearAll(void);
    int CALL_ImportSession(unsigned char session, const char* discPath);
    int CALL_CreateDir(const char* parent, const char* name);
    int CALL_InsertFile(const char* discFolder, const char* source);
    int CALL_InsertDir(const char* discFolder, const char* source, const char* mask, int recursive,
                       int reserved);
    int CALL_Prepare(void);
    unsigned long CALL_GetImageSize(void);
    void CALL_SetVolumeID(const char* volume);
    void CALL_SetCacheSize(int megabytes);
    void CALL_SetTestWrite(int simulate);
    int CALL_GetBurnProof(void);
    void CALL_SetBurnProof(int on);
    int CALL_GetFinalizeDisc(void);
    void CALL_SetFinalizeDisc(int on);

    int CALL_Burn(CALL_Completion completion, void* user);
    int CALL_GetComponentState(void);
    unsigned long CALL_GetBlocksWritten(void);
    int CALL_AbortBurn(void);
    // Why the last call that failed, or the last burn that ended with an error, did: a line naming the file,
    // folder or disc concerned ("" when nothing failed since the image was cleared).
    const char* CALL_GetLastError(void);

#ifdef __cplusplus
}
#endif
