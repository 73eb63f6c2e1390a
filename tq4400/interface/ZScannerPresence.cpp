// Presence of a film and of an APS cartridge.
#include "interface/ZScannerCadre.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

// The answer goes through a local bool, so the caller's variable is written only after a
// successful read, and then with exactly 1 or 0.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_film_presence(ZSCAN_HANDLE scanner, int32_t* presence)
{
    ZSCAN_TRACE("ZSCAN_get_film_presence(IN)[%lx]: presence %lx", Hex(scanner), Hex(presence));
    return Execute(ZSCAN_ERR_PRESENCE_FAILED,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       int32_t& sortie = Sortie(presence);
                       bool present = false;
                       // Nonzero is the failure here, the reverse of Donne_PresenceFilmSurPeriode
                       // below.
                       RefuseSi(objet->Donne_PresenceFilm(&present) != 0, ZSCAN_ERR_PRESENCE_FAILED);
                       sortie = present ? 1 : 0;
                   });
}

// Differs from ZSCAN_get_film_presence by handing cancel_event to the scanner object, just as the
// host gave it; nothing here waits on the event or closes it.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_film_presence_on_period(ZSCAN_HANDLE scanner, HANDLE cancel_event,
                                                                  int32_t* presence)
{
    ZSCAN_TRACE("ZSCAN_get_film_presence_on_period(IN)[%lx]: hcancel %lx presence %lx", Hex(scanner),
                Hex(cancel_event), Hex(presence));
    return Execute(ZSCAN_ERR_PRESENCE_FAILED,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       int32_t& sortie = Sortie(presence);
                       bool present = false;
                       // Zero is the failure for this method. With the != 0 test of the other two
                       // presence calls, each success would come out as ZSCAN_ERR_PRESENCE_FAILED.
                       RefuseSi(objet->Donne_PresenceFilmSurPeriode(&present, cancel_event) == 0,
                                ZSCAN_ERR_PRESENCE_FAILED);
                       sortie = present ? 1 : 0;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_cartridge_presence(ZSCAN_HANDLE scanner, int32_t* presence)
{
    ZSCAN_TRACE("ZSCAN_get_cartridge_presence(IN)[%lx]: presence %lx", Hex(scanner), Hex(presence));
    return Execute(ZSCAN_ERR_PRESENCE_FAILED,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       int32_t& sortie = Sortie(presence);
                       bool present = false;
                       // Nonzero is the failure again, as for Donne_PresenceFilm.
                       RefuseSi(objet->Donne_PresenceCartouche(&present) != 0, ZSCAN_ERR_PRESENCE_FAILED);
                       sortie = present ? 1 : 0;
                   });
}
