// Document sizes: the sizes a document type offers, and the size chosen or detected.
#include <array>
#include <cstddef>
#include <vector>

#include "interface/ZScannerCadre.h"
#include "interface/ZScannerValeurs.h"
#include "scanner/ScannerTq4400.h"

using namespace zscan;

namespace
{

// The host receives the sizes in this order, Auto first. Manual is not offered, and neither are
// the 24X36, 24X65, Aps and Xpan rows of the size table.
constexpr std::array<std::int32_t, 8> TAILLES_120{ZSCANDocSizeAuto, ZSCANDocSize6X4_5, ZSCANDocSize6X6,
                                                  ZSCANDocSize6X7,  ZSCANDocSize6X8,   ZSCANDocSize6X9,
                                                  ZSCANDocSize6X11, ZSCANDocSize6X17};

// Auto is tested apart because Manual, row 1 of the size table, lies between Auto (0) and 6X4,5
// (2), and a single range would let it in. Rows 2 to 8 follow each other, so 6X8 (5) passes and
// 24X36 (9) does not.
bool EstTaille120(std::int32_t id)
{
    return id == ZSCANDocSizeAuto || (id >= ZSCANDocSize6X4_5 && id <= ZSCANDocSize6X17);
}

// The identifiers a document type offers at a resolution.
std::vector<std::int32_t> TaillesOffertes(CScannerTq4400& scanner, ZSCANDocType type,
                                          ZSCANResolution resolution)
{
    // Only ZSCANDocType120 depends on the model and the resolution; the other types have one size
    // at any resolution.
    switch (type)
    {
    case ZSCANDocType135:
    case ZSCANDocTypeDia:
        return {ZSCANDocSize24X36};
    case ZSCANDocTypeAPS:
        return {ZSCANDocSizeAps};
    case ZSCANDocType120:
    {
        bool pro = false;
        // The model is read whatever the resolution, so a failed read also refuses the middle
        // resolutions, where the answer would not change the list.
        RefuseSi(!scanner.EstModelePro(&pro), ZSCAN_ERR_CAPABILITY_READ);
        const bool haute = resolution == ZSCANResolutionHighPrescan || resolution == ZSCANResolutionHighScan;
        // An empty list is an answer, not an error: RemplitTailles turns it into a count of 0 and
        // returns normally. A model that is not pro thus gets 8 sizes at the middle resolutions
        // and none at the high ones.
        if (haute && !pro)
            return {};
        return {TAILLES_120.begin(), TAILLES_120.end()};
    }
    default:
        Refuse(ZSCAN_ERR_INVALID_ARGUMENT);
    }
}

// Fills the list whole or not at all. With 8 sizes on offer and a max_count of 5, the host gets a
// count of 8, ZSCAN_ERR_INVALID_ARGUMENT and an untouched list, and can call again with room for
// 8.
void RemplitTailles(CScannerTq4400& scanner, ZSCANDocType type, ZSCANResolution resolution, int32_t max_count,
                    ZSCANDocSize* doc_sizes, int32_t* count)
{
    ZSCANDocSize* tailles = &Sortie(doc_sizes);
    int32_t& compte = Sortie(count);
    const std::vector<std::int32_t> offertes = TaillesOffertes(scanner, type, resolution);
    // The host learns how many sizes there are even when its list is too short for them.
    compte = static_cast<int32_t>(offertes.size());
    // Leaves before the length test, so an empty list is accepted with any max_count, even 0.
    if (offertes.empty())
        return;
    RefuseSi(max_count < compte, ZSCAN_ERR_INVALID_ARGUMENT);
    // Each identifier must be a row of the size table, since TailleDocument throws for any other.
    for (std::size_t i = 0; i < offertes.size(); ++i)
        tailles[i] = TailleDocument(offertes[i]);
}

} // namespace

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_supported_document_sizes_for_resolution(
    ZSCAN_HANDLE scanner, ZSCANDocType doc_type, ZSCANResolution resolution, int32_t max_count,
    ZSCANDocSize* doc_sizes, int32_t* count)
{
    ZSCAN_TRACE("ZSCAN_get_supported_document_sizes_for_resolution(IN)[%lx]: doctype %s resolution %s max %d "
                "docsize %lx count %lx",
                Hex(scanner), Nom(doc_type), Nom(resolution), max_count, Hex(doc_sizes), Hex(count));
    // RemplitTailles takes a plain reference; the temporary from Scanner stays alive until it
    // returns.
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT, [&]
                   { RemplitTailles(*Scanner(scanner), doc_type, resolution, max_count, doc_sizes, count); });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_supported_document_sizes(ZSCAN_HANDLE scanner,
                                                                   ZSCANDocType doc_type, int32_t max_count,
                                                                   ZSCANDocSize* doc_sizes, int32_t* count)
{
    ZSCAN_TRACE("ZSCAN_get_supported_document_sizes(IN)[%lx]: doctype %s max %d docsize %lx count %lx",
                Hex(scanner), Nom(doc_type), max_count, Hex(doc_sizes), Hex(count));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       // These three calls drop their results: they are here for their checks,
                       // made before the exported functions below are called.
                       Scanner(scanner);
                       Sortie(doc_sizes);
                       Sortie(count);
                       ZSCANResolution resolution = ZSCANResolutionMiddlePrescan;
                       // The starting value of resolution never reaches the size lookup, which
                       // runs only after this call has returned ZSCAN_OK.
                       int32_t code = ZSCAN_get_resolution(scanner, &resolution);
                       if (code == ZSCAN_OK)
                           code = ZSCAN_get_supported_document_sizes_for_resolution(
                               scanner, doc_type, resolution, max_count, doc_sizes, count);
                       // The inner code goes out as it is, so the host can see
                       // ZSCAN_ERR_BAD_RESOLUTION from the first call.
                       RefuseSi(code != ZSCAN_OK, code);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_set_document_size(ZSCAN_HANDLE scanner, ZSCANDocType doc_type,
                                                        int32_t size_id)
{
    ZSCAN_TRACE("ZSCAN_set_document_size(IN)[%lx]: doctype %s size_id %s", Hex(scanner), Nom(doc_type),
                NomTaille(size_id));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       // What is allowed depends on the type passed in, not on the scanner's own
                       // document type. 135 takes three separate identifiers, while 120 takes the
                       // range from Auto to 6X17, rows 0 to 8 of the size table, so 24X36 (9) is
                       // refused there.
                       switch (doc_type)
                       {
                       case ZSCANDocType135:
                           RefuseSi(size_id != ZSCANDocSizeAuto && size_id != ZSCANDocSizeManual &&
                                        size_id != ZSCANDocSize24X36,
                                    ZSCAN_ERR_INVALID_ARGUMENT);
                           break;
                       case ZSCANDocType120:
                           RefuseSi(size_id < ZSCANDocSizeAuto || size_id > ZSCANDocSize6X17,
                                    ZSCAN_ERR_INVALID_ARGUMENT);
                           break;
                       case ZSCANDocTypeAPS:
                       // Succeeds without looking at size_id or storing it, so the size already
                       // held by the scanner object stays.
                       case ZSCANDocTypeDia:
                           return; // their size is fixed
                       default:
                           Refuse(ZSCAN_ERR_INVALID_ARGUMENT);
                       }
                       objet->Affecte_TailleDocument(size_id);
                   });
}

extern "C" ZSCAN_EXPORT int32_t ZSCAN_get_document_size(ZSCAN_HANDLE scanner, ZSCANDocType doc_type,
                                                        ZSCANDocSizeType size_type, int32_t* size_id)
{
    ZSCAN_TRACE("ZSCAN_get_document_size(IN)[%lx]: doctype %s size_type %s size_id %lx", Hex(scanner),
                Nom(doc_type), Nom(size_type), Hex(size_id));
    return Execute(ZSCAN_ERR_INVALID_ARGUMENT,
                   [&]
                   {
                       auto objet = Scanner(scanner);
                       int32_t& sortie = Sortie(size_id);
                       // Only 120 asks the scanner for a size. The other types answer with a
                       // constant, even when a different size was set for 135.
                       switch (doc_type)
                       {
                       case ZSCANDocType135:
                       case ZSCANDocTypeDia:
                           sortie = ZSCANDocSize24X36;
                           return;
                       case ZSCANDocTypeAPS:
                           sortie = ZSCANDocSizeAps;
                           return;
                       case ZSCANDocType120:
                       {
                           // size_type counts for 120 alone, and any value other than
                           // ZSCANDocRealSize gives the chosen size.
                           const int taille = size_type == ZSCANDocRealSize
                                                  ? objet->Donne_TailleDocumentDetectee()
                                                  : objet->Donne_TailleDocument();
                           // Tested before the write, so an identifier that is not a 120 size
                           // gives ZSCAN_ERR_BAD_DOCUMENT_SIZE and leaves the output alone.
                           RefuseSi(!EstTaille120(taille), ZSCAN_ERR_BAD_DOCUMENT_SIZE);
                           sortie = taille;
                           return;
                       }
                       default:
                           Refuse(ZSCAN_ERR_INVALID_ARGUMENT);
                       }
                   });
}
