// Framing: offsets of the documents, a new framing of the kept prescan, the host's own frames, and the
// lengths a manual framing may take.
#include <algorithm>
#include <cstdint>

#include "interface/ZScannerCadre.h"
#include "interface/ZScannerValeurs.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

namespace
{

// Resolution mask and divisor of the capacity words for an interface resolution.
struct SEchelle
{
    // Passed to Donne_NbPixelsParLigne to get the line width at this resolution.
    int masque;
    // Divides the lines each channel can hold, and also the 1000 from which the shortest length is
    // derived.
    std::uint32_t diviseur;
};

// Prescan and scan of the same level share one pair of values. Any other value ends in Refuse,
// which throws and never returns, so the function needs no return after the switch.
SEchelle EchelleCapacite(ZSCANResolution resolution)
{
    switch (resolution)
    {
    case ZSCANResolutionMiddlePrescan:
    case ZSCANResolutionMiddleScan:
        return {2, 4};
    case ZSCANResolutionHighPrescan:
    case ZSCANResolutionHighScan:
        return {1, 8};
    default:
        Refuse(ZSCAN_ERR_BAD_RESOLUTION);
    }
}

// The longest frame, in lines, that both data channels' memory can hold, with the scanner's margin.
std::int32_t LongueurMaximale(CScannerTq4400& scanner, ZSCANDocType type, const SEchelle& echelle)
{
    // The width depends on both the resolution mask and the document type, so the same memory
    // gives a different longest frame for each combination.
    const int pixels = scanner.Donne_NbPixelsParLigne(echelle.masque, type);
    std::uint32_t couleur = 0;
    std::uint32_t infrarouge = 0;
    // Channel 0 is the colour data, channel 1 the infrared data.
    RefuseSi(!scanner.GEN_Status_ScanPhoto(0, &couleur) || !scanner.GEN_Status_ScanPhoto(1, &infrarouge),
             ZSCAN_ERR_CAPABILITY_READ);
    // Timings that give no pixel leave nothing to compute the capacity from.
    RefuseSi(pixels <= 0, ZSCAN_ERR_CAPABILITY_READ);
    // Converted only after the check above: a negative width would become a huge unsigned number,
    // and zero would make the divisions below fail.
    const auto p = static_cast<std::uint32_t>(pixels);
    // Each division drops its remainder. With 64,000,000 in the colour word, 2000 pixels and
    // divisor 4, this gives 16,000,000, then 8000, then 2000 lines.
    const std::uint32_t a = couleur / 4 / p / echelle.diviseur;
    // The infrared word is not divided by 4 first. With 20,000,000, 2000 pixels and divisor 4, it
    // gives 10,000, then 2500 lines.
    const std::uint32_t b = infrarouge / p / echelle.diviseur;
    // The channel that fills first sets the limit: with 2000 and 2500 lines the smaller, 2000, is
    // kept and becomes 2400 with the margin. The cast drops any fraction.
    return static_cast<std::int32_t>(static_cast<double>(std::min(a, b)) * 1.2);
}

} // namespace

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_frame_offset(ZSCAN_HANDLE scanner, int32_t document_index,
                                                       int32_t frame_offset)
{
    ZSCAN_TRACE("ZSCAN_set_frame_offset(IN)[%lx]: document_index %d frame_offset %d", Hex(scanner),
                document_index, frame_offset);
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&] { Scanner(scanner)->SetImageFramingOffset(document_index, frame_offset); });
}

// In C++17 the right side of an assignment is evaluated first, so the offset is read before Sortie
// tests frame_offset. A null pointer is still refused before anything is written.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_frame_offset(ZSCAN_HANDLE scanner, int32_t document_index,
                                                       int32_t* frame_offset)
{
    ZSCAN_TRACE("ZSCAN_get_frame_offset(IN)[%lx]: document_index %d frame_offset %lx", Hex(scanner),
                document_index, Hex(frame_offset));
    return Execute(ZSCAN_ERR_INVALID_HANDLE,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       Sortie(frame_offset) = objet->GetImageFramingOffset(document_index);
                   });
}

// Only ZSCANFramingTypeManual asks for a manual framing; any other value is passed on as false. A
// false result from the scanner object becomes ZSCAN_ERR_FRAMING_REFUSED.
extern "C" ZSCAN_EXPORT int32_t ZSCAN_recalculate_framing(ZSCAN_HANDLE scanner, ZSCANFramingType framing_type)
{
    ZSCAN_TRACE("ZSCAN_recalculate_framing(IN)[%lx]: framing_type %s", Hex(scanner), Nom(framing_type));
    return Execute(ZSCAN_ERR_FRAMING_REFUSED,
                   [&]
                   {
                       RefuseSi(!Scanner(scanner)->RecalculateFraming(framing_type == ZSCANFramingTypeManual),
                                ZSCAN_ERR_FRAMING_REFUSED);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_frame_positions(ZSCAN_HANDLE scanner, int32_t count,
                                                          const ZSCANFramePosition* frames)
{
    ZSCAN_TRACE("ZSCAN_set_frame_positions(IN)[%lx]: count %d", Hex(scanner), count);
    // This loop runs ahead of the checks in Execute, so the caller must supply count readable
    // records even when the handle turns out to be unknown. A null array or a count of zero or
    // less skips it.
    for (int32_t i = 0; frames && i < count; ++i)
        ZSCAN_TRACE("ZSCAN_set_frame_positions(IN)[%lx]: count %d - frame %d start %d stop %d", Hex(scanner),
                    count, i, frames[i].start, frames[i].stop);
    return Execute(ZSCAN_ERR_FRAMING_REFUSED,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Refuses a null array whatever the count, then gives access to the first
                       // record, whose address stands for the whole array.
                       const ZSCANFramePosition& premiere = Sortie(frames);
                       // The scanner object receives the records as one run of 32-bit integers,
                       // two per frame: 3 frames make 6 integers. A field added to the record
                       // would break that reading, so the build stops instead.
                       static_assert(sizeof(ZSCANFramePosition) == 2 * sizeof(std::int32_t));
                       RefuseSi(!objet->Affecte_PositionsFrames(count, &premiere.start),
                                ZSCAN_ERR_FRAMING_REFUSED);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_manual_framing_capabilities(ZSCAN_HANDLE scanner,
                                                                      ZSCANDocType doc_type,
                                                                      ZSCANResolution resolution,
                                                                      int32_t* prescan_max_length,
                                                                      int32_t* prescan_min_length)
{
    ZSCAN_TRACE(
        "ZSCAN_get_manual_framing_capabilities(IN)[%lx]: doctype %s resolution %s prescan_max_length %lx "
        "prescan_min_length %lx",
        Hex(scanner), Nom(doc_type), Nom(resolution), Hex(prescan_max_length), Hex(prescan_min_length));
    return Execute(ZSCAN_ERR_CAPABILITY_READ,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // Both pointers are tested before any computation, and the values are
                       // stored only at the end. A refused call therefore leaves the host's two
                       // variables as they were.
                       int32_t& maximum = Sortie(prescan_max_length);
                       int32_t& minimum = Sortie(prescan_min_length);
                       const SEchelle echelle = EchelleCapacite(resolution);
                       // Tested as a range, so every value between the two enumerators is
                       // accepted. It comes after the resolution check: when both arguments are
                       // bad, the host gets ZSCAN_ERR_BAD_RESOLUTION.
                       RefuseSi(doc_type < ZSCANDocType135 || doc_type > ZSCANDocTypeDia,
                                ZSCAN_ERR_BAD_DOCUMENT_TYPE);
                       const std::int32_t longueur = LongueurMaximale(*objet, doc_type, echelle);
                       maximum = longueur;
                       // Depends on the resolution alone: 1000 / 4 = 250 lines at middle
                       // resolution, 1000 / 8 = 125 at high.
                       minimum = static_cast<std::int32_t>(1000 / echelle.diviseur);
                   });
}
