// Every export's checks, in their order: the handle first, then the pointers, then the enumeration
// values and indexes, each with its code.
#include "ZScanTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Pairs an export with one fixed way of calling it, so that the table built by AppelsAvecHandle
// can be run against several handles. The lambda leaves only the handle open; the table sets the
// other arguments. No expected code is stored, because the test that runs these entries wants
// ZSCAN_ERR_INVALID_HANDLE from each of them.
struct Appel
{
    const char* nom;
    // std::function hides the exports' different parameter lists behind one signature, and each
    // lambda hands back the export's return code untouched.
    std::function<int32_t(ZSCAN_HANDLE)> appel;
};

// Like Appel, with room for the code the call must return. The lambdas may capture by reference,
// so the variables they use must be declared before the table and stay alive until the loop over
// it ends.
struct CasArgument
{
    const char* nom;
    std::function<int32_t(ZSCAN_HANDLE)> appel;
    // Read only by the test on values and indexes. The test on missing pointers compares with
    // ZSCAN_ERR_NULL_POINTER directly, so the 0 in its entries is a filler and not an expected
    // success.
    int32_t attendu;
};

// R and T fill the resolution and document type parameters in the handle table wherever the value
// plays no part in the answer.
const auto R = static_cast<ZSCANResolution>(0);
const auto T = ZSCANDocType135;

// Each function that takes a handle, with null for every pointer: the handle decides first.
std::vector<Appel> AppelsAvecHandle()
{
    // Many entries carry another reason for refusal besides the handle: a null output, index -1,
    // enumeration value 9 or document size 77. With a live handle, set_first_document_index with
    // -1 gives ZSCAN_ERR_INVALID_ARGUMENT and get_resolution with null gives
    // ZSCAN_ERR_NULL_POINTER, as the later tests show. An export that looked at those arguments
    // first would return the wrong code here and be caught.
    return {
        {"close_scanner", [](ZSCAN_HANDLE h) { return ZSCAN_close_scanner(h); }},
        {"check_config_code",
         [](ZSCAN_HANDLE h) { return ZSCAN_check_config_code(h, ZSCANCheckDriver, nullptr); }},
        {"reset_and_init", [](ZSCAN_HANDLE h) { return ZSCAN_reset_and_init(h); }},
        {"control_scanner", [](ZSCAN_HANDLE h) { return ZSCAN_control_scanner(h, ZSCANControlPreheat); }},
        {"set_msg_window", [](ZSCAN_HANDLE h) { return ZSCAN_set_msg_window(h, nullptr); }},
        {"get_msg_window", [](ZSCAN_HANDLE h) { return ZSCAN_get_msg_window(h, nullptr); }},
        {"get_film_presence", [](ZSCAN_HANDLE h) { return ZSCAN_get_film_presence(h, nullptr); }},
        {"get_film_presence_on_period",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_film_presence_on_period(h, nullptr, nullptr); }},
        {"get_cartridge_presence", [](ZSCAN_HANDLE h) { return ZSCAN_get_cartridge_presence(h, nullptr); }},
        {"set_resolution",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_resolution(h, static_cast<ZSCANResolution>(9)); }},
        {"get_resolution", [](ZSCAN_HANDLE h) { return ZSCAN_get_resolution(h, nullptr); }},
        {"get_document_type", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_type(h, nullptr); }},
        {"set_document_media",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_document_media(h, static_cast<ZSCANDocMedia>(9)); }},
        {"get_document_media", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_media(h, nullptr); }},
        {"get_supported_document_sizes_for_resolution", [](ZSCAN_HANDLE h)
         { return ZSCAN_get_supported_document_sizes_for_resolution(h, T, R, 0, nullptr, nullptr); }},
        {"get_supported_document_sizes",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_supported_document_sizes(h, T, 0, nullptr, nullptr); }},
        {"set_document_size", [](ZSCAN_HANDLE h) { return ZSCAN_set_document_size(h, T, 77); }},
        {"get_document_size",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_document_size(h, T, ZSCANDocUserSize, nullptr); }},
        {"set_spk_state",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_spk_state(h, ZSCANUseSpkYes, ZSCANSpkQualityHigh); }},
        {"get_spk_state", [](ZSCAN_HANDLE h) { return ZSCAN_get_spk_state(h, nullptr, nullptr); }},
        {"set_hr_output_formatstring",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_hr_output_formatstring(h, nullptr); }},
        {"set_first_document_index", [](ZSCAN_HANDLE h) { return ZSCAN_set_first_document_index(h, -1); }},
        {"get_first_document_index",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_first_document_index(h, nullptr); }},
        {"force_calibration", [](ZSCAN_HANDLE h) { return ZSCAN_force_calibration(h, ZSCANForceYes); }},
        {"prescan", [](ZSCAN_HANDLE h) { return ZSCAN_prescan(h, nullptr); }},
        {"scan", [](ZSCAN_HANDLE h) { return ZSCAN_scan(h); }},
        {"cancel_current_cycle", [](ZSCAN_HANDLE h) { return ZSCAN_cancel_current_cycle(h); }},
        {"get_document_count", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_count(h, nullptr); }},
        {"set_selection_state",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_selection_state(h, -1, ZSCANStateSelectedYes); }},
        {"get_document_printability",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_document_printability(h, -1, nullptr); }},
        {"get_film_barcode", [](ZSCAN_HANDLE h) { return ZSCAN_get_film_barcode(h, nullptr); }},
        {"get_document_barcode", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_barcode(h, -1, nullptr); }},
        {"get_film_dmin", [](ZSCAN_HANDLE h) { return ZSCAN_get_film_dmin(h, nullptr); }},
        {"get_aps_optical_par", [](ZSCAN_HANDLE h) { return ZSCAN_get_aps_optical_par(h, -1, nullptr); }},
        {"get_mtr_processed_frame",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_mtr_processed_frame(h, -1, nullptr); }},
        {"get_mtr_raw_frame", [](ZSCAN_HANDLE h) { return ZSCAN_get_mtr_raw_frame(h, -1, nullptr); }},
        {"get_document_prescan_dib",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_document_prescan_dib(h, -1, ZSCANAnalysedYes, nullptr); }},
        {"get_prescan_band_dib",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_prescan_band_dib(h, ZSCANAnalysedYes, nullptr); }},
        {"get_scanned_image_path",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_scanned_image_path(h, -1, 0, nullptr); }},
        {"get_theorical_dib_size",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_theorical_dib_size(h, R, nullptr); }},
        {"set_frame_offset", [](ZSCAN_HANDLE h) { return ZSCAN_set_frame_offset(h, -1, 0); }},
        {"get_frame_offset", [](ZSCAN_HANDLE h) { return ZSCAN_get_frame_offset(h, -1, nullptr); }},
        {"recalculate_framing",
         [](ZSCAN_HANDLE h) { return ZSCAN_recalculate_framing(h, ZSCANFramingTypeAuto); }},
        {"get_manual_framing_capabilities",
         [](ZSCAN_HANDLE h)
         {
             // Type, resolution and both outputs are all wrong at once. This export has separate
             // codes for a bad resolution and a bad type, so it has the most ways to answer
             // something other than the handle's code.
             return ZSCAN_get_manual_framing_capabilities(h, static_cast<ZSCANDocType>(9),
                                                          static_cast<ZSCANResolution>(9), nullptr, nullptr);
         }},
        {"set_frame_positions", [](ZSCAN_HANDLE h) { return ZSCAN_set_frame_positions(h, 1, nullptr); }},
    };
}

} // namespace

// Runs the whole table against three handles, 3 times 45 or 135 calls. The closed handle also goes
// through close_scanner, the table's first entry, so closing the same handle twice must be
// answered with the error code too.
TEST(ZScanArguments, EveryFunctionWithAHandleRefusesANullUnknownOrClosedHandleBeforeAnythingElse)
{
    HoteZScan hote;
    // The value is copied before Ferme, so that the loop can pass the very handle that was in use
    // while the scanner was open.
    const ZSCAN_HANDLE ferme = hote.Handle();
    hote.Ferme();
    // Its address serves as a handle that is neither null nor one given out by an open. The driver
    // has to recognise its own handles by value: reading a scanner through this one would read a
    // plain int on the stack.
    int inconnu = 0;
    const std::vector<Appel> appels = AppelsAvecHandle();
    // Keeps the table in step with the interface: an export with a handle that is added to the
    // table needs this number raised, and an entry dropped by accident stops the test before the
    // loop.
    ASSERT_EQ(appels.size(), 45u);
    for (const ZSCAN_HANDLE handle : {ZSCAN_HANDLE{}, ferme, reinterpret_cast<ZSCAN_HANDLE>(&inconnu)})
        for (const Appel& a : appels)
            EXPECT_EQ(a.appel(handle), ZSCAN_ERR_INVALID_HANDLE) << a.nom << " handle " << handle;
}

// Uses a live handle, so the handle check passes and the null pointer is the next thing to refuse.
// Where an export writes two outputs, it has two entries with one of them null in each, which
// shows that both pointers are checked and not just the first.
TEST(ZScanArguments, EveryMissingPointerIsRefusedBeforeTheValuesAreLookedAt)
{
    HoteZScan hote;
    int32_t n = 0;
    // A real array for the entries whose missing pointer is the count. Its 8 elements match the
    // length 8 passed in the "sizes count" entry.
    ZSCANDocSize tailles[8]{};
    ZSCANUseSpk utilise{};
    ZSCANSpkQuality qualite{};
    // Values outside their groups where the function has any: the pointer still decides.
    const auto r = static_cast<ZSCANResolution>(9);
    // As an example, "sizes_for_resolution array" passes type 9, resolution 9 and length 0 along
    // with the null array. The next test shows length 0 giving ZSCAN_ERR_INVALID_ARGUMENT once the
    // pointers are present, so ZSCAN_ERR_NULL_POINTER here proves the order of the checks.
    const auto t = static_cast<ZSCANDocType>(9);
    // The enumerate and open entries ignore the handle and take one only to fit the common
    // signature. Open gets the address of n as its window, which is no window at all, yet the null
    // output must be reported first. In get_film_presence_on_period only the second null counts,
    // since the first is an optional cancel event. set_msg_window has no entry because a null
    // window is accepted there.
    const std::vector<CasArgument> cas = {
        {"enumerate info", [&](ZSCAN_HANDLE) { return ZSCAN_enumerate_scanners(1, nullptr, &n); }, 0},
        {"enumerate count",
         [&](ZSCAN_HANDLE)
         {
             // A real structure, so that the null count is the only thing missing from the call.
             ZSCANScannerInfo info{};
             return ZSCAN_enumerate_scanners(1, &info, nullptr);
         },
         0},
        {"open", [&](ZSCAN_HANDLE) { return ZSCAN_open_scanner(1, reinterpret_cast<HWND>(&n), nullptr); }, 0},
        {"check_config_code",
         [](ZSCAN_HANDLE h) { return ZSCAN_check_config_code(h, ZSCANCheckDriver, nullptr); }, 0},
        {"get_msg_window", [](ZSCAN_HANDLE h) { return ZSCAN_get_msg_window(h, nullptr); }, 0},
        {"get_film_presence", [](ZSCAN_HANDLE h) { return ZSCAN_get_film_presence(h, nullptr); }, 0},
        {"get_film_presence_on_period",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_film_presence_on_period(h, nullptr, nullptr); }, 0},
        {"get_cartridge_presence", [](ZSCAN_HANDLE h) { return ZSCAN_get_cartridge_presence(h, nullptr); },
         0},
        {"get_resolution", [](ZSCAN_HANDLE h) { return ZSCAN_get_resolution(h, nullptr); }, 0},
        {"get_document_type", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_type(h, nullptr); }, 0},
        {"get_document_media", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_media(h, nullptr); }, 0},
        {"sizes_for_resolution array",
         [&](ZSCAN_HANDLE h)
         { return ZSCAN_get_supported_document_sizes_for_resolution(h, t, r, 0, nullptr, &n); },
         0},
        {"sizes_for_resolution count",
         [&](ZSCAN_HANDLE h)
         { return ZSCAN_get_supported_document_sizes_for_resolution(h, t, r, 0, tailles, nullptr); },
         0},
        {"sizes array",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_supported_document_sizes(h, t, 8, nullptr, &n); }, 0},
        {"sizes count",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_supported_document_sizes(h, t, 8, tailles, nullptr); }, 0},
        {"get_document_size",
         [](ZSCAN_HANDLE h)
         { return ZSCAN_get_document_size(h, static_cast<ZSCANDocType>(9), ZSCANDocUserSize, nullptr); },
         0},
        {"get_spk_state use", [&](ZSCAN_HANDLE h) { return ZSCAN_get_spk_state(h, nullptr, &qualite); }, 0},
        {"get_spk_state quality", [&](ZSCAN_HANDLE h) { return ZSCAN_get_spk_state(h, &utilise, nullptr); },
         0},
        {"set_hr_output_formatstring",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_hr_output_formatstring(h, nullptr); }, 0},
        {"get_first_document_index",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_first_document_index(h, nullptr); }, 0},
        {"prescan", [](ZSCAN_HANDLE h) { return ZSCAN_prescan(h, nullptr); }, 0},
        {"get_document_count", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_count(h, nullptr); }, 0},
        {"get_document_printability",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_document_printability(h, -1, nullptr); }, 0},
        {"get_film_barcode", [](ZSCAN_HANDLE h) { return ZSCAN_get_film_barcode(h, nullptr); }, 0},
        {"get_document_barcode", [](ZSCAN_HANDLE h) { return ZSCAN_get_document_barcode(h, -1, nullptr); },
         0},
        {"get_film_dmin", [](ZSCAN_HANDLE h) { return ZSCAN_get_film_dmin(h, nullptr); }, 0},
        {"get_aps_optical_par", [](ZSCAN_HANDLE h) { return ZSCAN_get_aps_optical_par(h, -1, nullptr); }, 0},
        {"get_mtr_processed_frame",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_mtr_processed_frame(h, -1, nullptr); }, 0},
        {"get_mtr_raw_frame", [](ZSCAN_HANDLE h) { return ZSCAN_get_mtr_raw_frame(h, -1, nullptr); }, 0},
        {"get_document_prescan_dib",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_document_prescan_dib(h, -1, ZSCANAnalysedYes, nullptr); }, 0},
        {"get_prescan_band_dib",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_prescan_band_dib(h, ZSCANAnalysedYes, nullptr); }, 0},
        {"get_scanned_image_path",
         [](ZSCAN_HANDLE h) { return ZSCAN_get_scanned_image_path(h, -1, 0, nullptr); }, 0},
        {"get_theorical_dib_size",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_theorical_dib_size(h, r, nullptr); }, 0},
        {"get_frame_offset", [](ZSCAN_HANDLE h) { return ZSCAN_get_frame_offset(h, -1, nullptr); }, 0},
        {"framing capabilities maximum",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_manual_framing_capabilities(h, t, r, nullptr, &n); }, 0},
        {"framing capabilities minimum",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_manual_framing_capabilities(h, t, r, &n, nullptr); }, 0},
        {"set_frame_positions", [](ZSCAN_HANDLE h) { return ZSCAN_set_frame_positions(h, 1, nullptr); }, 0},
    };
    // All entries run in turn on the same open scanner. Each must be refused, so none changes what
    // the next one meets.
    for (const CasArgument& c : cas)
        EXPECT_EQ(c.appel(hote.Handle()), ZSCAN_ERR_NULL_POINTER) << c.nom;
}

// Handles and pointers are good throughout, which lets the calls reach the checks on values,
// indexes and state. No prescan is made, so the scanner has no documents and even index 0 is out
// of range.
TEST(ZScanArguments, ValuesOutsideTheirGroupsAndIndexesOutsideTheDocumentsAreRefusedWithTheirCodes)
{
    HoteZScan hote;
    // n and m start at -5, which is neither a zeroed output nor a plausible count, so that a write
    // by a refused call shows up in the checks after the loop.
    int32_t n = -5;
    int32_t m = -5;
    ZSCANDibSize taille{};
    ZSCANDocumentBarcode codeBarre{};
    HGLOBAL bloc = nullptr;
    CMTR_RawFrame* brute = nullptr;
    CMTR_ProcessedFrame* traitee = nullptr;
    // A known text, so that even a lone terminator written by a refused path query would be
    // noticed.
    char chemin[64] = "inchange";
    ZSCANDocSize tailles[1]{};
    int32_t compte = 0; // a size list's count is written even when the list is refused
    ZSCANFramePosition vue{10, 20};
    // Gives its argument back unchanged and marks the numbers meant to lie outside their group.
    // The cast around it checks nothing, so refusing the value is left to the driver.
    const auto hors = [](int v) { return v; };
    // The order of the last three entries and their codes reflects state rather than arguments:
    // the values are good, but there is no prescan to take a band from or to frame again.
    // ZSCANControlPreheat shows that a named enumeration value can be refused as well, and the two
    // film sizes are each refused for belonging to the other film type.
    const std::vector<CasArgument> cas = {
        {"resolution 4", [&](ZSCAN_HANDLE h) { return ZSCAN_set_resolution(h, ZSCANResolution(hors(4))); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"resolution -1", [&](ZSCAN_HANDLE h) { return ZSCAN_set_resolution(h, ZSCANResolution(hors(-1))); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"media 3", [&](ZSCAN_HANDLE h) { return ZSCAN_set_document_media(h, ZSCANDocMedia(hors(3))); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"control preheat", [](ZSCAN_HANDLE h) { return ZSCAN_control_scanner(h, ZSCANControlPreheat); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"control 5", [&](ZSCAN_HANDLE h) { return ZSCAN_control_scanner(h, ZSCANControl(hors(5))); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"135 size 6X6",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_document_size(h, ZSCANDocType135, ZSCANDocSize6X6); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"120 size 24X36",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_document_size(h, ZSCANDocType120, ZSCANDocSize24X36); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"120 size -1", [](ZSCAN_HANDLE h) { return ZSCAN_set_document_size(h, ZSCANDocType120, -1); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"set size type 4",
         [&](ZSCAN_HANDLE h) { return ZSCAN_set_document_size(h, ZSCANDocType(hors(4)), 0); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"get size type 4",
         [&](ZSCAN_HANDLE h)
         { return ZSCAN_get_document_size(h, ZSCANDocType(hors(4)), ZSCANDocUserSize, &n); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"size list type 4",
         [&](ZSCAN_HANDLE h)
         {
             // The length 1 is the true size of tailles, so the type is the only wrong argument.
             // The count goes to compte and not to n, which must still hold -5 at the end.
             return ZSCAN_get_supported_document_sizes_for_resolution(
                 h, ZSCANDocType(hors(4)), ZSCANResolutionMiddleScan, 1, tailles, &compte);
         },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"135 size list of 0",
         [&](ZSCAN_HANDLE h)
         {
             // Type and resolution are named values here, which leaves the length of 0 as the
             // reason for the refusal.
             return ZSCAN_get_supported_document_sizes_for_resolution(
                 h, ZSCANDocType135, ZSCANResolutionMiddleScan, 0, tailles, &compte);
         },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"first index -1", [](ZSCAN_HANDLE h) { return ZSCAN_set_first_document_index(h, -1); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"theoretical size resolution 4",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_theorical_dib_size(h, ZSCANResolution(hors(4)), &taille); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"framing resolution 4 before type 4",
         [&](ZSCAN_HANDLE h) {
             // Both values are 4, and the answer names the resolution, so the resolution is
             // checked before the type.
             return ZSCAN_get_manual_framing_capabilities(h, ZSCANDocType(hors(4)), ZSCANResolution(hors(4)),
                                                          &n, &m);
         },
         ZSCAN_ERR_BAD_RESOLUTION},
        {"framing type 4",
         [&](ZSCAN_HANDLE h) {
             // The same type with a good resolution gets past the first check, and the type's own
             // code comes back.
             return ZSCAN_get_manual_framing_capabilities(h, ZSCANDocType(hors(4)), ZSCANResolutionHighScan,
                                                          &n, &m);
         },
         ZSCAN_ERR_BAD_DOCUMENT_TYPE},
        {"path size 0", [&](ZSCAN_HANDLE h) { return ZSCAN_get_scanned_image_path(h, 0, 0, chemin); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"path index 0 of none",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_scanned_image_path(h, 0, 64, chemin); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"printability index 0 of none",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_document_printability(h, 0, &n); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"barcode index -1", [&](ZSCAN_HANDLE h) { return ZSCAN_get_document_barcode(h, -1, &codeBarre); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"optical par index 0 of none", [&](ZSCAN_HANDLE h) { return ZSCAN_get_aps_optical_par(h, 0, &n); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"processed frame index 0 of none",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_mtr_processed_frame(h, 0, &traitee); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"raw frame index 0 of none", [&](ZSCAN_HANDLE h) { return ZSCAN_get_mtr_raw_frame(h, 0, &brute); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"selection of none",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_selection_state(h, 0, ZSCANStateSelectedYes); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"pattern without a number",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_hr_output_formatstring(h, "scan.jpg"); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"pattern with a text conversion",
         [](ZSCAN_HANDLE h) { return ZSCAN_set_hr_output_formatstring(h, "scan%s.jpg"); },
         ZSCAN_ERR_INVALID_ARGUMENT},
        {"band of no prescan",
         [&](ZSCAN_HANDLE h) { return ZSCAN_get_prescan_band_dib(h, ZSCANAnalysedNo, &bloc); },
         ZSCAN_ERR_PRESCAN_REFUSED},
        {"framing of no prescan",
         [](ZSCAN_HANDLE h) { return ZSCAN_recalculate_framing(h, ZSCANFramingTypeAuto); },
         ZSCAN_ERR_FRAMING_REFUSED},
        {"frames of no prescan", [&](ZSCAN_HANDLE h) { return ZSCAN_set_frame_positions(h, 1, &vue); },
         ZSCAN_ERR_FRAMING_REFUSED},
    };
    // The name goes into the failure message, as every entry fails on this same line.
    for (const CasArgument& c : cas)
        EXPECT_EQ(c.appel(hote.Handle()), c.attendu) << c.nom;
    // A refused call writes nothing.
    EXPECT_EQ(n, -5);
    // Only the two framing entries receive m, so this covers the second output of that export, as
    // n covers the first.
    EXPECT_EQ(m, -5);
    // Covers both path entries: the one with size 0, and the one with the full 64 bytes but no
    // document to name.
    EXPECT_STREQ(chemin, "inchange");
    // The refused band query must not hand a memory block to the host.
    EXPECT_EQ(bloc, nullptr);
}

// Separates three kinds of window: a live one, a destroyed one, which is refused, and null, which
// is accepted and means that no window is set.
TEST(ZScanArguments, OpeningNeedsAWindowThatExistsAndADeviceOfTheLastEnumeration)
{
    HoteZScan hote;
    // Created and then destroyed, so the value is one the registry really gave out and no longer
    // knows, which is harder to tell apart than an invented number.
    const HWND detruite = platform::WindowRegistry::instance().create("fermee");
    platform::WindowRegistry::instance().destroy(detruite);
    // Starts as a non-null address; starting from null, the check that it is cleared would pass
    // without the driver doing anything.
    ZSCAN_HANDLE handle = reinterpret_cast<ZSCAN_HANDLE>(&hote);
    EXPECT_EQ(ZSCAN_open_scanner(1, detruite, &handle), ZSCAN_ERR_NOT_A_WINDOW);
    // The null window passes here, so the refusal comes from device 7.
    EXPECT_EQ(ZSCAN_open_scanner(7, nullptr, &handle), ZSCAN_ERR_NO_SCANNER);
    EXPECT_EQ(handle, nullptr) << "the out handle is cleared before the scanner is built";
    EXPECT_EQ(ZSCAN_set_msg_window(hote.Handle(), detruite), ZSCAN_ERR_NOT_A_WINDOW);
    HWND lue = nullptr;
    ASSERT_EQ(ZSCAN_get_msg_window(hote.Handle(), &lue), ZSCAN_OK);
    // The read also gives lue a non-null value, so the null read back at the end must have been
    // written by the driver.
    EXPECT_EQ(lue, hote.Fenetre()) << "a refused window leaves the one set";
    ASSERT_EQ(ZSCAN_set_msg_window(hote.Handle(), nullptr), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_get_msg_window(hote.Handle(), &lue), ZSCAN_OK);
    EXPECT_EQ(lue, nullptr);
}

// No host is opened, since enumeration takes no handle. The empty list of scanners must be
// installed before the call, and both pointers are good, so the answer can only come from finding
// nothing.
TEST(ZScanArguments, EnumerationWithoutAnyScannerAnswersNoScanner)
{
    CurrentTestTracer tracer;
    testsupport::InstalledScanners aucun({});
    ZSCANScannerInfo infos[2]{};
    int32_t n = 9;
    EXPECT_EQ(ZSCAN_enumerate_scanners(2, infos, &n), ZSCAN_ERR_NO_SCANNER);
}
