#pragma once

class CGraveur;

// The disc writer's exports: a burner for a disc set type, and the recorder's
// DVD capability and disc capacity.
extern "C"
{

    // A burner for types 1 and 3 to 7, else null; the caller deletes it (Discwriter_UnInit).
    CGraveur* Discwriter_SelectCDWriter(unsigned device, int type, bool test, const char* labId);
    void Discwriter_UnInit(CGraveur* graveur);
    bool Discwriter_IsDvdDevice();
    // Free space in KiB of the first recorder's disc and whether a session can be added.
    bool Discwriter_GetCDCapacity(unsigned device, unsigned long* freeSpace, bool* appendable);
    bool External_Discwriter_GetCDCapacity(unsigned long* freeSpace, bool* appendable, unsigned device);
    bool External_Discwriter_IsDvdDevice();
}
