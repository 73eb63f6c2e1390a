// Settings: resolution, document type and media, defect removal, image names, calibration.
#include <string>

#include "interface/ZScannerCadre.h"
#include "interface/ZScannerValeurs.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/FormateIndex.h"

using namespace zscan;

// Nom answers "unknown" for a value outside the enumeration, so the trace can print the resolution
// before it has been checked.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_resolution(ZSCAN_HANDLE scanner, ZSCANResolution resolution)
{
    ZSCAN_TRACE("ZSCAN_set_resolution(IN)[%lx]: resolution %s", Hex(scanner), Nom(resolution));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // The interface numbers resolutions from 0 up, the scanner object from 4
                       // down: value 3, ZSCANResolutionHighScan, becomes 1. A value outside 0 to 3
                       // gives an empty optional, which must be refused before the dereference
                       // below.
                       const auto interne = ResolutionInterne(resolution);
                       RefuseSi(!interne, ZSCAN_ERR_INVALID_ARGUMENT);
                       objet->Affecte_Resolution(*interne);
                   });
}

// An internal value without an interface counterpart has its own code, ZSCAN_ERR_BAD_RESOLUTION,
// and the caller's variable is then left alone. ZSCAN_get_supported_document_sizes calls this
// function and passes its code on.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_resolution(ZSCAN_HANDLE scanner, ZSCANResolution* resolution)
{
    ZSCAN_TRACE("ZSCAN_get_resolution(IN)[%lx]: resolution %lx", Hex(scanner), Hex(resolution));
    return Execute(ZSCAN_ERR_BAD_RESOLUTION,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       ZSCANResolution& sortie = Sortie(resolution);
                       const auto valeur = ResolutionInterface(objet->Donne_Resolution());
                       RefuseSi(!valeur, ZSCAN_ERR_BAD_RESOLUTION);
                       sortie = *valeur;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_type(ZSCAN_HANDLE scanner, ZSCANDocType* doc_type)
{
    ZSCAN_TRACE("ZSCAN_get_document_type(IN)[%lx]: doctype %lx", Hex(scanner), Hex(doc_type));
    return Execute(ZSCAN_ERR_BAD_DOCUMENT_TYPE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       ZSCANDocType& sortie = Sortie(doc_type);
                       // Internal types run from 1 to 4 and interface types from 0 to 3, so an
                       // internal 3 comes out as 2, ZSCANDocType120. The table search is what
                       // catches an internal value such as 0, which a plain subtraction would turn
                       // into -1.
                       const auto valeur = TypeDocumentInterface(objet->Donne_TypeDocument());
                       RefuseSi(!valeur, ZSCAN_ERR_BAD_DOCUMENT_TYPE);
                       sortie = *valeur;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_document_media(ZSCAN_HANDLE scanner, ZSCANDocMedia media)
{
    ZSCAN_TRACE("ZSCAN_set_document_media(IN)[%lx] media %s", Hex(scanner), Nom(media));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Internal media are one higher than the interface's: ZSCANDocMediaPos,
                       // value 1, becomes 2. Anything outside 0 to 2 is refused, and the scanner
                       // keeps the media it had.
                       const auto interne = MediaInterne(media);
                       RefuseSi(!interne, ZSCAN_ERR_INVALID_ARGUMENT);
                       objet->Affecte_Media(*interne);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_media(ZSCAN_HANDLE scanner, ZSCANDocMedia* media)
{
    ZSCAN_TRACE("ZSCAN_get_document_media(IN)[%lx]: media %lx", Hex(scanner), Hex(media));
    return Execute(ZSCAN_ERR_BAD_MEDIA,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       ZSCANDocMedia& sortie = Sortie(media);
                       // The search runs MediaInterne's table backwards, so 1, 2 and 3 give 0, 1
                       // and 2; an internal 0 or 4 ends in ZSCAN_ERR_BAD_MEDIA with the output
                       // unwritten.
                       const auto valeur = MediaInterface(objet->Donne_Media());
                       RefuseSi(!valeur, ZSCAN_ERR_BAD_MEDIA);
                       sortie = *valeur;
                   });
}

// Both settings shrink to a bool and no value is refused. Only ZSCANUseSpkYes switches the first
// on, and only ZSCANSpkQualityHigh the second, so ZSCANSpkQualityMid is passed on exactly like
// ZSCANSpkQualityLow.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_spk_state(ZSCAN_HANDLE scanner, ZSCANUseSpk use_spk,
                                                    ZSCANSpkQuality quality)
{
    ZSCAN_TRACE("ZSCAN_set_spk_state(IN)[%lx]: use_spk %s quality %s", Hex(scanner), Nom(use_spk),
                Nom(quality));
    return Execute(
        ZSCAN_ERR_INVALID_HANDLE, [&]
        { Scanner(scanner)->Affecte_EtatSpk(use_spk == ZSCANUseSpkYes, quality == ZSCANSpkQualityHigh); });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_spk_state(ZSCAN_HANDLE scanner, ZSCANUseSpk* use_spk,
                                                    ZSCANSpkQuality* quality)
{
    ZSCAN_TRACE("ZSCAN_get_spk_state(IN)[%lx]: use_spk %lx quality %lx", Hex(scanner), Hex(use_spk),
                Hex(quality));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       ZSCANUseSpk& utilise = Sortie(use_spk);
                       ZSCANSpkQuality& qualite = Sortie(quality);
                       // The scanner object gives one bool for each setting, so the quality
                       // reported is High or Low; ZSCANSpkQualityMid never comes back.
                       utilise = objet->Donne_UtiliseSpk() ? ZSCANUseSpkYes : ZSCANUseSpkNo;
                       qualite = objet->Donne_QualiteSpk() ? ZSCANSpkQualityHigh : ZSCANSpkQualityLow;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_hr_output_formatstring(ZSCAN_HANDLE scanner, const char* format)
{
    // The pattern comes from the host: it is only ever filled through the one-integer formatter.
    std::string exemple;
    // The formatter runs before the trace, with index 0, and only its result is printed as text. A
    // null pattern skips it and is traced as "(null)".
    if (format)
        motifs_fichiers::FormateIndex(format, 0, exemple);
    ZSCAN_TRACE("ZSCAN_set_hr_output_formatstring(IN)[%lx]: format %s", Hex(scanner),
                format ? exemple.c_str() : "(null)");
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Called for its check on the pointer alone: nothing is written through
                       // format. It has to come before the pattern reaches AccepteFormatNomImage.
                       Sortie(format);
                       // Refused here, not after a whole film is scanned for photos that cannot be saved.
                       RefuseSi(!objet->AccepteFormatNomImage(format), ZSCAN_ERR_INVALID_ARGUMENT);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_first_document_index(ZSCAN_HANDLE scanner, int32_t index)
{
    ZSCAN_TRACE("ZSCAN_set_first_document_index(IN)[%lx]: index %d", Hex(scanner), index);
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Zero is a valid first index and there is no upper limit here. A refused
                       // index leaves the scanner's current one unchanged.
                       RefuseSi(index < 0, ZSCAN_ERR_INVALID_ARGUMENT);
                       objet->Affecte_IndexPremierDocument(index);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_first_document_index(ZSCAN_HANDLE scanner, int32_t* index)
{
    ZSCAN_TRACE("ZSCAN_get_first_document_index(IN)[%lx]: index %lx", Hex(scanner), Hex(index));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // The right side of an assignment is evaluated first (since C++17), so the
                       // index is read before Sortie looks at the pointer.
                       Sortie(index) = objet->Donne_IndexPremierDocument();
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_force_calibration(ZSCAN_HANDLE scanner, ZSCANForce force)
{
    ZSCAN_TRACE("ZSCAN_force_calibration(IN)[%lx]: force %s", Hex(scanner), Nom(force));
    // Anything but ZSCANForceYes counts as no, an unknown value included, and is passed on as
    // false rather than refused.
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&] { Scanner(scanner)->ForceCalibration(force == ZSCANForceYes); });
}
