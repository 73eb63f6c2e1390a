// The documents of the last prescan: count, selection, barcodes, film minimum density, APS data.
#include <cstring>

#include "interface/ZScannerCadre.h"
#include "interface/ZScannerValeurs.h"
#include "scanner/CodeBarreFilm.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

namespace
{

// The scanner object's 28-byte document barcode record.
struct SCodeBarreDocument
{
    std::int32_t flags;
    // Nonzero means the code begins on the left, zero on the right.
    std::uint8_t debutGauche;
    std::uint8_t debutHaut;
    // Fills bytes 6 and 7 so that numeroVue starts at offset 8, a multiple of 4. reserve2 does the
    // same for confiance at offset 16.
    std::uint8_t reserve1[2];
    std::int32_t numeroVue;
    // Nonzero for a half frame, zero for a full one.
    std::uint8_t demiVue;
    std::uint8_t reserve2[3];
    std::int32_t confiance;
    std::int32_t secondNumeroVue;
    std::int32_t secondeConfiance;
};
// The scanner object fills this record through its address, so its layout has to match on both
// sides. The assertion catches a change of size, but not two fields of equal size being swapped.
static_assert(sizeof(SCodeBarreDocument) == 28, "the scanner object's document barcode is 28 bytes");

// Valid indexes run from 0 to the document count less one: with 3 documents, 0 to 2 pass and 3 is
// refused. When there are no documents, every index is refused.
void VerifieIndex(CScannerTq4400& scanner, int32_t index)
{
    RefuseSi(index < 0 || index >= scanner.Donne_NbDocuments(), ZSCAN_ERR_INVALID_ARGUMENT);
}

} // namespace

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_count(ZSCAN_HANDLE scanner, int32_t* document_count)
{
    ZSCAN_TRACE("ZSCAN_get_document_count(IN)[%lx]: document_count %lx", Hex(scanner), Hex(document_count));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       Sortie(document_count) = objet->Donne_NbDocuments();
                   });
}

// Only ZSCANStateSelectedYes selects the document; any other value deselects it. There is no index
// check here: a false answer from the scanner object is what becomes ZSCAN_ERR_INVALID_ARGUMENT.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_selection_state(ZSCAN_HANDLE scanner, int32_t document_index,
                                                          ZSCANStateSelected sel_state)
{
    ZSCAN_TRACE("ZSCAN_set_selection_state(IN)[%lx]: document_index %d sel_state %s", Hex(scanner),
                document_index, Nom(sel_state));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       RefuseSi(!Scanner(scanner)->Affecte_EtatSelection(document_index,
                                                                         sel_state == ZSCANStateSelectedYes),
                                ZSCAN_ERR_INVALID_ARGUMENT);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_printability(ZSCAN_HANDLE scanner, int32_t document_index,
                                                                int32_t* printable)
{
    ZSCAN_TRACE("ZSCAN_get_document_printability(IN)[%lx]: document_index %d printable %lx", Hex(scanner),
                document_index, Hex(printable));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Binding the reference only tests the pointer. Nothing is written until
                       // the index has passed too, so a refused call leaves the host's variable
                       // unchanged.
                       int32_t& sortie = Sortie(printable);
                       VerifieIndex(*objet, document_index);
                       // Reduced to exactly 1 or 0 for the host, whatever true value the scanner
                       // object answers with.
                       sortie = objet->Donne_Imprimabilite(document_index) ? 1 : 0;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_film_barcode(ZSCAN_HANDLE scanner, ZSCANFilmBarcode* barcode)
{
    ZSCAN_TRACE("ZSCAN_get_film_barcode(IN)[%lx]: barcode %lx", Hex(scanner), Hex(barcode));
    // The code is kept rather than returned at once, because the values are traced after a
    // successful read.
    const int32_t code = Execute(ZSCAN_ERR_INVALID_HANDLE,
                                 [&]
                                 {
                                     auto objet = Scanner(scanner);
                                     ZSCANFilmBarcode& sortie = Sortie(barcode);
                                     // The scanner object writes the barcode as an array of words.
                                     // They are copied one by one through the named indexes of
                                     // CodeBarreFilm, so the host's record need not follow the
                                     // order of that array.
                                     CodeBarreFilm mots;
                                     objet->GetBarCodeInfo(mots.mots.data());
                                     sortie.flags = mots[CodeBarreFilm::DRAPEAUX];
                                     sortie.dx_position_begin = mots[CodeBarreFilm::DX_DEBUT];
                                     sortie.dx_position_end = mots[CodeBarreFilm::DX_FIN];
                                     sortie.dx_film_specifier = mots[CodeBarreFilm::SPECIFICATEUR_FILM];
                                     sortie.dx_product_class = mots[CodeBarreFilm::CLASSE_PRODUIT];
                                     sortie.aps_position_begin = mots[CodeBarreFilm::APS_DEBUT];
                                     sortie.aps_position_end = mots[CodeBarreFilm::APS_FIN];
                                     sortie.aps_fid[0] = mots[CodeBarreFilm::FID_0];
                                     sortie.aps_fid[1] = mots[CodeBarreFilm::FID_1];
                                     sortie.aps_fid[2] = mots[CodeBarreFilm::FID_2];
                                     sortie.aps_frame_count = mots[CodeBarreFilm::NB_VUES];
                                 });
    // On a refusal the host's record may be unset or its pointer null, so the trace below must not
    // read it.
    if (code != ZSCAN_OK)
        return code;
    // ZSCAN_OK implies that Sortie accepted the pointer inside Execute, so this dereference cannot
    // meet a null one.
    const ZSCANFilmBarcode& b = *barcode;
    const unsigned long h = Hex(scanner);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.flags............. %x", h, b.flags);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.dx.position.begin. %d", h, b.dx_position_begin);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.dx.position.end... %d", h, b.dx_position_end);
    // The film specifier and the product class are traced in hexadecimal, like the flags; the
    // positions, the fid values and the frame count are in decimal.
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.dx.film_specifier. %x", h, b.dx_film_specifier);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.dx.product_class.. %x", h, b.dx_product_class);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.aps.position.begin %d", h, b.aps_position_begin);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.aps.position.end.. %d", h, b.aps_position_end);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.aps.fid[0]........ %d", h, b.aps_fid[0]);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.aps.fid[1]........ %d", h, b.aps_fid[1]);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.aps.fid[2]........ %d", h, b.aps_fid[2]);
    ZSCAN_TRACE("ZSCAN_get_film_barcode(OUT)[%lx]: barcode.aps.frame_count... %d", h, b.aps_frame_count);
    return ZSCAN_OK;
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_barcode(ZSCAN_HANDLE scanner, int32_t document_index,
                                                           ZSCANDocumentBarcode* barcode)
{
    ZSCAN_TRACE("ZSCAN_get_document_barcode(IN)[%lx]: document_index %d barcode %lx", Hex(scanner),
                document_index, Hex(barcode));
    // Refusals come in a fixed order: unknown handle, null barcode pointer, then index out of
    // range. The host's record is filled only once all three have passed.
    const int32_t code = Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                                 [&]
                                 {
                                     auto objet = Scanner(scanner);
                                     ZSCANDocumentBarcode& sortie = Sortie(barcode);
                                     VerifieIndex(*objet, document_index);
                                     // Zeroed first, so a field the scanner object leaves alone
                                     // has a defined value. A record still all zero translates to
                                     // right, bottom and full frame, with frame numbers and
                                     // confidences of 0.
                                     SCodeBarreDocument lu{};
                                     objet->Donne_CodeBarreDocument(&lu, document_index);
                                     sortie.flags = lu.flags;
                                     // The byte flags become the interface's own constants here,
                                     // so the host never sees the scanner object's raw values.
                                     sortie.begin_h = lu.debutGauche ? ZSCANBeginLeft : ZSCANBeginRight;
                                     sortie.begin_v = lu.debutHaut ? ZSCANBeginTop : ZSCANBeginBottom;
                                     sortie.frame_number = lu.numeroVue;
                                     sortie.semi_frame = lu.demiVue ? ZSCANSemiFrame : ZSCANFullFrame;
                                     // Copied by name, since the order differs: the scanner's
                                     // record places the first confidence before the second frame
                                     // number.
                                     sortie.second_frame_number = lu.secondNumeroVue;
                                     sortie.frame_number_confidance = lu.confiance;
                                     sortie.second_frame_number_confidance = lu.secondeConfiance;
                                 });
    // Same rule as for the film barcode: the traces below read the host's record, which is known
    // to be non-null and filled only after ZSCAN_OK.
    if (code != ZSCAN_OK)
        return code;
    const ZSCANDocumentBarcode& b = *barcode;
    const unsigned long h = Hex(scanner);
    const int i = document_index;
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.flags......................... %x",
        h, i, b.flags);
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.frame_number.................. %d",
        h, i, b.frame_number);
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.frame_number_confidance....... %d",
        h, i, b.frame_number_confidance);
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.second_frame_number........... %d",
        h, i, b.second_frame_number);
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.second_frame_number_confidance %d",
        h, i, b.second_frame_number_confidance);
    // The cast gives Nom the enumeration type it needs to find the text for the value; the trace
    // then shows a name instead of a number.
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.semi_frame.................... %s",
        h, i, Nom(static_cast<ZSCANFrame>(b.semi_frame)));
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.begin_h....................... %s",
        h, i, Nom(static_cast<ZSCANBeginH>(b.begin_h)));
    ZSCAN_TRACE(
        "ZSCAN_get_document_barcode(OUT)[%lx]: document_index %d barcode.begin_v....................... %s",
        h, i, Nom(static_cast<ZSCANBeginV>(b.begin_v)));
    return ZSCAN_OK;
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_film_dmin(ZSCAN_HANDLE scanner, ZSCANFilmDmin* dmin)
{
    ZSCAN_TRACE("ZSCAN_get_film_dmin(IN)[%lx]: dmin %lx", Hex(scanner), Hex(dmin));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       ZSCANFilmDmin& sortie = Sortie(dmin);
                       // Starts at zero, so the host receives defined numbers even for a value the
                       // scanner object does not set.
                       std::int32_t valeurs[3] = {};
                       objet->Donne_DMinFilm(valeurs);
                       // The host's record takes the scanner's first, third and second values.
                       sortie.dmin[0] = valeurs[0];
                       // The last two values change places: 10, 20, 30 from the scanner object
                       // reach the host as 10, 30, 20. Code that compares the two sides has to
                       // allow for this.
                       sortie.dmin[1] = valeurs[2];
                       sortie.dmin[2] = valeurs[1];
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_aps_optical_par(ZSCAN_HANDLE scanner, int32_t document_index,
                                                          int32_t* optical_par)
{
    ZSCAN_TRACE("ZSCAN_get_aps_optical_par(IN)[%lx]: document_index %d optical_par %lx", Hex(scanner),
                document_index, Hex(optical_par));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       int32_t& sortie = Sortie(optical_par);
                       VerifieIndex(*objet, document_index);
                       const int interne = objet->Donne_ParOptiqueAps(document_index);
                       // Shifts the scanner's 0, 1 and 2 to 1, 2 and 3, which leaves 0 free for
                       // anything outside that range: 2 gives 3, while -1 and 3 both give 0.
                       sortie = interne >= 0 && interne <= 2 ? interne + 1 : 0;
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_mtr_processed_frame(ZSCAN_HANDLE scanner, int32_t document_index,
                                                              CMTR_ProcessedFrame** mtr)
{
    ZSCAN_TRACE("ZSCAN_get_mtr_processed_frame(IN)[%lx]: document_index %d mtr %lx", Hex(scanner),
                document_index, Hex(mtr));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Sortie tests the address where the frame pointer will be stored, not the
                       // frame pointer itself.
                       CMTR_ProcessedFrame*& sortie = Sortie(mtr);
                       VerifieIndex(*objet, document_index);
                       // Stores the pointer exactly as the scanner object returns it. No copy of
                       // the frame is made here, and a null result is passed on with ZSCAN_OK
                       // rather than turned into a refusal.
                       sortie = objet->Donne_TrameMtrTraitee(document_index);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_mtr_raw_frame(ZSCAN_HANDLE scanner, int32_t document_index,
                                                        CMTR_RawFrame** mtr)
{
    ZSCAN_TRACE("ZSCAN_get_mtr_raw_frame(IN)[%lx]: document_index %d mtr %lx", Hex(scanner), document_index,
                Hex(mtr));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       // This shared pointer keeps the scanner alive only until the lambda ends.
                       // It does not cover the host's later use of the frame pointer it receives.
                       auto objet = Scanner(scanner);
                       CMTR_RawFrame*& sortie = Sortie(mtr);
                       VerifieIndex(*objet, document_index);
                       // Works like the processed frame above: the raw frame's pointer is stored
                       // unchanged, and only after the handle, the output address and the index
                       // have been accepted.
                       sortie = objet->Donne_TrameMtrBrute(document_index);
                   });
}
