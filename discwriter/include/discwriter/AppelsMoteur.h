#pragma once

#include "burnengine/BurnEngine.h"

// The burning engine's calls as the burners reach them: one table of function
// pointers that defaults to burnengine's exports. Tests install a table of
// their own to present what a pseudo-drive cannot.
struct SAppelsMoteur
{
    unsigned char (*GetDeviceCount)();
    void (*SelectDevice)(unsigned char index);
    int (*DeviceIsBurner)();
    int (*DeviceCan)(unsigned char capability);
    unsigned char (*GetDeviceMaxWriteSpeed)();
    unsigned char (*GetMaxWriteSpeed)();
    void (*SetWriteSpeed)(unsigned char speed);
    int (*TestUnitReady)();
    unsigned char (*DiscIs)();
    int (*Writable)();
    unsigned char (*SessionsOnDisc)();
    unsigned long (*GetFreeBlocksOnDisc)();
    unsigned long (*GetTotalBlocksOnDisc)();
    int (*LockMedium)();
    int (*UnlockMedium)();
    int (*EjectMedium)();
    void (*ClearAll)();
    int (*ImportSession)(unsigned char session, const char* discPath);
    int (*CreateDir)(const char* parent, const char* name);
    int (*InsertFile)(const char* discFolder, const char* source);
    int (*InsertDir)(const char* discFolder, const char* source, const char* mask, int recursive,
                     int reserved);
    int (*Prepare)();
    unsigned long (*GetImageSize)();
    void (*SetVolumeID)(const char* volume);
    void (*SetCacheSize)(int megabytes);
    void (*SetTestWrite)(int simulate);
    int (*GetBurnProof)();
    void (*SetBurnProof)(int on);
    int (*GetFinalizeDisc)();
    int (*Burn)(CALL_Completion completion, void* user);
    int (*GetComponentState)();
    unsigned long (*GetBlocksWritten)();
    int (*AbortBurn)();
    const char* (*GetLastError)();
};

// The table in use.
const SAppelsMoteur& AppelsMoteur();
// Installs a table (null: the engine's exports) and returns the previous one.
const SAppelsMoteur* InstalleAppelsMoteur(const SAppelsMoteur* table);
