/*
 * Exports the disc writer through plain C functions: creating and deleting a burner, and querying
 * the first recorder that can write. The queries go through the engine's current device and change
 * it, which is why a burner selects its own recorder again before it works. Sizes leave here in
 * KiB, while the engine counts blocks of 2 KiB.
 */
#include "discwriter/Discwriter.h"

#include "discwriter/AppelsMoteur.h"
#include "discwriter/GraveurBinMagic.h"

namespace
{

// Initial speed of a new burner; if unchanged, the burn asks the engine for 5.
constexpr unsigned kVitesseDepart = 4;
constexpr unsigned char kAucunPeripherique = 255;

// Selects the first device that can write; none selected when there is none.
bool SelectionnePremierGraveur()
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    const int nombre = moteur.GetDeviceCount();
    for (int i = 0; i < nombre; ++i)
    {
        moteur.SelectDevice(static_cast<unsigned char>(i));
        if (moteur.DeviceIsBurner())
            return true;
    }
    // Keeps the last device tried, which cannot write, from staying selected.
    moteur.SelectDevice(kAucunPeripherique);
    return false;
}

bool CapaciteCD(unsigned long& libre, bool& ajoutable)
{
    const SAppelsMoteur& moteur = AppelsMoteur();
    // Set before anything can fail, so a failed query reports no free space.
    libre = 0;
    if (!SelectionnePremierGraveur() || !moteur.TestUnitReady())
        return false;
    const int genre = moteur.DiscIs();
    int sessions = moteur.SessionsOnDisc();
    bool inscriptible = moteur.Writable() != 0;
    // Two KiB per block: 1000 free blocks give 2000 KiB.
    unsigned long libreKo = 2 * moteur.GetFreeBlocksOnDisc();
    const unsigned long totalKo = 2 * moteur.GetTotalBlocksOnDisc();
    // A disc that is wholly free or has no session has nothing to append to.
    if (totalKo == libreKo || sessions == 0)
        inscriptible = false;
    if (CGraveurBinMagic::EstDVDCorrige(genre) && totalKo < CGraveurBinMagic::CAPACITE_DVD_KO)
    {
        // Raises the free space as if the disc had full capacity. Blank gives 4590000; with a
        // total of 4500000 and 1000000 free, the result is 1000000 + 4590000 - 4500000 = 1090000.
        if (libreKo == totalKo)
        {
            libreKo = CGraveurBinMagic::CAPACITE_DVD_KO;
            sessions = 0;
            inscriptible = false;
        }
        else
            libreKo = libreKo + CGraveurBinMagic::CAPACITE_DVD_KO - totalKo;
    }
    libre = libreKo;
    if (!inscriptible && sessions == 0)
        ajoutable = false;
    else if (inscriptible)
        ajoutable = true;
    return true;
}

} // namespace

extern "C"
{

    CGraveur* Discwriter_SelectCDWriter(unsigned device, int type, bool test, const char*)
    {
        // Refuses type 2 and everything outside 1 to 7.
        if (type != 1 && (type < 3 || type > 7))
            return nullptr;
        // No exception may cross the C interface, so a failed construction becomes null. A missing
        // recorder is not a failure here: the burner is returned and EstValide says false.
        try
        {
            return new CGraveurBinMagic(device, test, kVitesseDepart, type);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    void Discwriter_UnInit(CGraveur* graveur)
    {
        // The virtual destructor deletes the derived burner; null is harmless.
        delete graveur;
    }

    bool Discwriter_IsDvdDevice()
    {
        return SelectionnePremierGraveur() && AppelsMoteur().DeviceCan(BURNENGINE_CAN_WRITE_DVD) == 1;
    }

    bool Discwriter_GetCDCapacity(unsigned, unsigned long* freeSpace, bool* appendable)
    {
        if (!freeSpace || !appendable)
            return false;
        return CapaciteCD(*freeSpace, *appendable);
    }

    bool External_Discwriter_GetCDCapacity(unsigned long* freeSpace, bool* appendable, unsigned device)
    {
        return Discwriter_GetCDCapacity(device, freeSpace, appendable);
    }

    bool External_Discwriter_IsDvdDevice()
    {
        return Discwriter_IsDvdDevice();
    }

} // extern "C"
