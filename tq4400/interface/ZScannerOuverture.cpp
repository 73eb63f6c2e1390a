// Opening, closing and checking a scanner, and its client window.
#include "interface/ServicesScanner.h"
#include "interface/ZScannerCadre.h"
#include "interface/ZScannerValeurs.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

namespace
{

// A null handle passes; any other must be an existing window at the moment of the call. IsWindow
// says nothing about later, so a window destroyed afterwards is not noticed here.
void VerifieFenetre(HWND fenetre)
{
    RefuseSi(fenetre != nullptr && !IsWindow(fenetre), ZSCAN_ERR_NOT_A_WINDOW);
}

} // namespace

// The entries go straight into the caller's info array, with max_count passed on as given. The
// count goes through the local trouves, so scanner_count is written only after the enumeration has
// returned 0.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_enumerate_scanners(int32_t max_count, ZSCANScannerInfo* info,
                                                         int32_t* scanner_count)
{
    ZSCAN_TRACE("ZSCAN_enumerate_scanners(IN): maxcount %d info %lx scanner_count %lx", max_count, Hex(info),
                Hex(scanner_count));
    return Execute(ZSCAN_ERR_NO_SCANNER,
                   [&]
                   {
                       Sortie(info);
                       int32_t& compte = Sortie(scanner_count);
                       int trouves = 0;
                       RefuseSi(CScannerTq4400BasNiveau::EnumereScanners(max_count, info, &trouves) != 0,
                                ZSCAN_ERR_NO_SCANNER);
                       compte = trouves;
                   });
}

// The order matters to the host: a refused window leaves its handle variable as it was, while a
// failure from the construction onwards leaves it null. It takes a real value only once the
// scanner reports itself open.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_open_scanner(int32_t device_id, HWND msg_window, ZSCAN_HANDLE* scanner)
{
    ZSCAN_TRACE("ZSCAN_open_scanner(IN): deviceId %d msgwnd %lx scanner %lx", device_id, Hex(msg_window),
                Hex(scanner));
    return Execute(ZSCAN_ERR_NO_SCANNER,
                   [&]
                   {
                       ZSCAN_HANDLE& handle = Sortie(scanner);
                       VerifieFenetre(msg_window);
                       handle = nullptr;
                       // Until Ajoute takes it over, the scanner belongs to this unique_ptr, so
                       // one that did not open is destroyed on the way out and gets no handle.
                       auto objet = std::make_unique<CScannerTq4400>(msg_window, static_cast<int>(device_id),
                                                                     ServicesScannerTq4400());
                       RefuseSi(!objet->EstOuvert(), ZSCAN_ERR_NO_SCANNER);
                       handle = CRegistreScanners::Instance().Ajoute(std::move(objet));
                   });
}

// Retire comes first, then the loop sleeps 1 ms at a time until this is the last shared_ptr to the
// scanner. A thread that itself holds a copy must not call this, since the count would then stay
// above 1.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_close_scanner(ZSCAN_HANDLE scanner)
{
    ZSCAN_TRACE("ZSCAN_close_scanner(IN)[%lx]", Hex(scanner));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       std::shared_ptr<CScannerTq4400> objet = CRegistreScanners::Instance().Retire(scanner);
                       // An empty pointer is reported as an invalid handle before the loop, where
                       // its use_count would be 0.
                       RefuseSi(!objet, ZSCAN_ERR_INVALID_HANDLE);
                       // Calls still under way on other threads (an analysis callback on the worker, say)
                       // end first: the scanner is destroyed here, never on one of their threads.
                       while (objet.use_count() > 1)
                           Sleep(1);
                       objet.reset();
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_check_config_code(ZSCAN_HANDLE scanner, ZSCANCheck check_type,
                                                        int32_t* config_code)
{
    ZSCAN_TRACE("ZSCAN_check_config_code(IN)[%lx]: check_type %s config_code %lx", Hex(scanner),
                Nom(check_type), Hex(config_code));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       int32_t& code = Sortie(config_code);
                       // The driver check also looks at the driver's files; any other is the limited one.
                       code = objet->CheckConfigCode(check_type == ZSCANCheckDriver);
                   });
}

// The temporary that Scanner returns lives to the end of the full expression, so it covers the
// whole of ResetAndInit.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_reset_and_init(ZSCAN_HANDLE scanner)
{
    ZSCAN_TRACE("ZSCAN_reset_and_init(IN)[%lx]", Hex(scanner));
    return Execute(ZSCAN_ERR_RESET_FAILED,
                   [&]
                   {
                       // The firmware files are those the constants file names.
                       RefuseSi(!Scanner(scanner)->ResetAndInit(nullptr, nullptr), ZSCAN_ERR_RESET_FAILED);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_control_scanner(ZSCAN_HANDLE scanner, ZSCANControl control)
{
    ZSCAN_TRACE("ZSCAN_control_scanner(IN)[%lx]: control %s", Hex(scanner), Nom(control));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // ControlScanner takes no argument, so this test is what keeps another
                       // control from acting as a standby. ZSCANControlPreheat has a name for the
                       // trace but is refused like a value outside the enumeration.
                       RefuseSi(control != ZSCANControlStandby, ZSCAN_ERR_INVALID_ARGUMENT);
                       objet->ControlScanner();
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_msg_window(ZSCAN_HANDLE scanner, HWND msg_window)
{
    ZSCAN_TRACE("ZSCAN_set_msg_window(IN)[%lx]: hwnd %lx", Hex(scanner), Hex(msg_window));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Checked before it is assigned, so a refused window leaves the current one
                       // in place. A null window passes and is assigned.
                       VerifieFenetre(msg_window);
                       objet->Affecte_FenetreClient(msg_window);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_msg_window(ZSCAN_HANDLE scanner, HWND* msg_window)
{
    ZSCAN_TRACE("ZSCAN_get_msg_window(IN)[%lx]: hwnd %lx", Hex(scanner), Hex(msg_window));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       Sortie(msg_window) = objet->Donne_FenetreClient();
                   });
}
