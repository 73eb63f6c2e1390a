// Prescan, scan and cancel: each starts or stops a cycle on the scanner's worker, whose progress and end
// reach the host as messages.
#include "interface/ZScannerCadre.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

extern "C" ZSCAN_EXPORT int32_t ZSCAN_prescan(ZSCAN_HANDLE scanner, const _GIAInterface* gia_object)
{
    ZSCAN_TRACE("ZSCAN_prescan(IN)[%lx]: gia_object %lx", Hex(scanner), Hex(gia_object));
    return Execute(ZSCAN_ERR_PRESCAN_REFUSED,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       RefuseSi(!objet->Prescan(&Sortie(gia_object)), ZSCAN_ERR_PRESCAN_REFUSED);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_scan(ZSCAN_HANDLE scanner)
{
    ZSCAN_TRACE("ZSCAN_scan(IN)[%lx]", Hex(scanner));
    return Execute(ZSCAN_ERR_SCAN_REFUSED,
                   [&] { RefuseSi(!Scanner(scanner)->Scan(), ZSCAN_ERR_SCAN_REFUSED); });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_cancel_current_cycle(ZSCAN_HANDLE scanner)
{
    ZSCAN_TRACE("ZSCAN_cancel_current_cycle(IN)[%lx]", Hex(scanner));
    return Execute(ZSCAN_ERR_CANCEL_REFUSED,
                   [&] { RefuseSi(!Scanner(scanner)->AbortAndEject(), ZSCAN_ERR_CANCEL_REFUSED); });
}
