// Bitmaps of the prescan, paths of the scanned images and their theoretical size.
#include <cstring>
#include <memory>

#include "interface/ZScannerCadre.h"
#include "interface/ZScannerValeurs.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_prescan_dib(ZSCAN_HANDLE scanner, int32_t document_index,
                                                               ZSCANAnalysed analysed, HGLOBAL* hdib)
{
    ZSCAN_TRACE("ZSCAN_get_document_prescan_dib(IN)[%lx]: document_index %d analysed %s hdib %lx",
                Hex(scanner), document_index, Nom(analysed), Hex(hdib));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       HGLOBAL& sortie = Sortie(hdib);
                       // Only ZSCANAnalysedYes asks for the analysed image; any other value counts
                       // as no. The index goes to the scanner object as given, and the handle it
                       // returns is stored as it is.
                       sortie = objet->Donne_DibPrescanDocument(document_index, analysed == ZSCANAnalysedYes);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_prescan_band_dib(ZSCAN_HANDLE scanner, ZSCANAnalysed analysed,
                                                           HGLOBAL* band_dib)
{
    ZSCAN_TRACE("ZSCAN_get_prescan_band_dib(IN)[%lx]: analysed %s band_dib %lx", Hex(scanner), Nom(analysed),
                Hex(band_dib));
    return Execute(ZSCAN_ERR_PRESCAN_REFUSED,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       HGLOBAL& sortie = Sortie(band_dib);
                       // The band belongs to this call and is freed when the lambda ends, so the
                       // host cannot be given the CDib itself. A null band is refused.
                       const std::unique_ptr<CDib> bande = objet->Donne_DibBandePrescan(true);
                       RefuseSi(!bande, ZSCAN_ERR_PRESCAN_REFUSED);
                       // The copy in global memory outlives the band and is what the host
                       // receives. It is stored only after its own null test, so a failed copy
                       // leaves the host's handle untouched.
                       const HGLOBAL bloc = CScannerTq4400::CopieDibEnMemoireGlobale(bande.get());
                       RefuseSi(!bloc, ZSCAN_ERR_PRESCAN_REFUSED);
                       sortie = bloc;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_scanned_image_path(ZSCAN_HANDLE scanner, int32_t document_index,
                                                             int32_t max_path_size, char* path)
{
    ZSCAN_TRACE("ZSCAN_get_scanned_image_path(IN)[%lx]: document_index %d max_path_size %d path %lx",
                Hex(scanner), document_index, max_path_size, Hex(path));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       char* tampon = &Sortie(path);
                       // Has to come before the cast to std::size_t further down: a size of -1
                       // would turn into a huge number there, and every path would seem to fit.
                       RefuseSi(max_path_size <= 0, ZSCAN_ERR_INVALID_ARGUMENT);
                       RefuseSi(document_index < 0 || document_index >= objet->Donne_NbDocuments(),
                                ZSCAN_ERR_INVALID_ARGUMENT);
                       const char* chemin = objet->Donne_CheminImageScannee(document_index);
                       // A null path and an empty one are both refused, so ZSCAN_OK always comes
                       // with at least one character.
                       RefuseSi(!chemin || !*chemin, ZSCAN_ERR_INVALID_ARGUMENT);
                       const std::size_t longueur = std::strlen(chemin);
                       // Equality is refused as well, because the terminating zero needs a place:
                       // a path of 20 characters requires a size of at least 21. The path is never
                       // cut short, and the buffer is left unchanged on refusal.
                       RefuseSi(longueur >= static_cast<std::size_t>(max_path_size),
                                ZSCAN_ERR_BUFFER_TOO_SMALL);
                       // The extra byte copies the terminator along with the text.
                       std::memcpy(tampon, chemin, longueur + 1);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_theorical_dib_size(ZSCAN_HANDLE scanner, ZSCANResolution resolution,
                                                             ZSCANDibSize* size)
{
    ZSCAN_TRACE("ZSCAN_get_theorical_dib_size(IN)[%lx]: resolution %s size %lx", Hex(scanner),
                Nom(resolution), Hex(size));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       ZSCANDibSize& sortie = Sortie(size);
                       // Comes back empty for an interface resolution with no internal
                       // counterpart, so it must be tested before it is dereferenced below.
                       const auto interne = ResolutionInterne(resolution);
                       RefuseSi(!interne, ZSCAN_ERR_INVALID_ARGUMENT);
                       const STailleDib taille = objet->Donne_TailleTheoriqueDib(*interne);
                       // Both dimensions are converted to the 32-bit fields of the host's record,
                       // which is written only after every check has passed.
                       sortie.width = static_cast<int32_t>(taille.cx);
                       sortie.height = static_cast<int32_t>(taille.cy);
                   });
}
