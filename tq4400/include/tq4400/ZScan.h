/*
 * Presents the scanner to a host through C linkage, with an opaque handle in place of the driver's
 * own classes. A host enumerates the devices, opens one by its id and passes the resulting handle
 * to the later calls until it closes it. Settings are plain calls, while prescan and scan cycles
 * report to the window given at opening or replaced afterwards. The document queries concern what
 * the last prescan found, so a prescan has to come first. Results come back through pointers, and
 * the host must free the bitmaps and frames it receives.
 */
#pragma once
// The tq4400 driver's interface: the 47 flat functions a host calls, after loading the library by name.
// Every function returns ZSCAN_OK or one of the ZSCAN_ERR_* codes; "out" arguments are written on
// success only.

#include "platform/global_memory.h"
#include "platform/win_types.h"
#include "tq4400/ZScanTypes.h"

#include <cstdint>

// Keeps the functions in the library's dynamic symbol table even when the build hides symbols by
// default; without it a lookup by name would not find them.
#define ZSCAN_EXPORT __attribute__((visibility("default")))

// Only pointers to these types cross the interface, so a host can include this header without
// their definitions.
struct _GIAInterface;
class CMTR_ProcessedFrame;
class CMTR_RawFrame;

// An open scanner, from ZSCAN_open_scanner to ZSCAN_close_scanner (opaque).
struct ZSCANScanner;
// The registry makes the handle from the scanner object's address. The type it points to is only
// declared here, so a host can store the handle and pass it on but not look inside.
typedef ZSCANScanner* ZSCAN_HANDLE;

// C linkage leaves the names unmangled for the lookup by name. It also rules out overloads, so the
// two queries for supported document sizes need different names.
extern "C"
{
    // Opening, closing and checks.
    ZSCAN_EXPORT int32_t ZSCAN_enumerate_scanners(int32_t max_count, ZSCANScannerInfo* info,
                                                  int32_t* scanner_count);
    // device_id is the nId of an enumerated record, which counts from 1, and not the record's
    // position in the info array, which counts from 0.
    ZSCAN_EXPORT int32_t ZSCAN_open_scanner(int32_t device_id, HWND msg_window, ZSCAN_HANDLE* scanner);
    ZSCAN_EXPORT int32_t ZSCAN_close_scanner(ZSCAN_HANDLE scanner);
    ZSCAN_EXPORT int32_t ZSCAN_check_config_code(ZSCAN_HANDLE scanner, ZSCANCheck check_type,
                                                 int32_t* config_code);
    ZSCAN_EXPORT int32_t ZSCAN_reset_and_init(ZSCAN_HANDLE scanner);
    ZSCAN_EXPORT int32_t ZSCAN_control_scanner(ZSCAN_HANDLE scanner, ZSCANControl control);
    ZSCAN_EXPORT int32_t ZSCAN_set_msg_window(ZSCAN_HANDLE scanner, HWND msg_window);
    ZSCAN_EXPORT int32_t ZSCAN_get_msg_window(ZSCAN_HANDLE scanner, HWND* msg_window);

    // Presence queries.
    ZSCAN_EXPORT int32_t ZSCAN_get_film_presence(ZSCAN_HANDLE scanner, int32_t* presence);
    ZSCAN_EXPORT int32_t ZSCAN_get_film_presence_on_period(ZSCAN_HANDLE scanner, HANDLE cancel_event,
                                                           int32_t* presence);
    ZSCAN_EXPORT int32_t ZSCAN_get_cartridge_presence(ZSCAN_HANDLE scanner, int32_t* presence);

    // Settings.
    ZSCAN_EXPORT int32_t ZSCAN_set_resolution(ZSCAN_HANDLE scanner, ZSCANResolution resolution);
    // These values run opposite to the index of NomResolutionPasseVue: 0 here is the middle
    // prescan, which is index 3 (PrescanMR) there, and 3 here is the high scan, index 0 (ScanHR).
    // Going from one to the other takes 3 minus the value, not a cast.
    ZSCAN_EXPORT int32_t ZSCAN_get_resolution(ZSCAN_HANDLE scanner, ZSCANResolution* resolution);
    // The values match the carrier types of DescriptionPasseVue: 135, APS, 120 and slide are 0 to
    // 3 in both.
    ZSCAN_EXPORT int32_t ZSCAN_get_document_type(ZSCAN_HANDLE scanner, ZSCANDocType* doc_type);
    ZSCAN_EXPORT int32_t ZSCAN_set_document_media(ZSCAN_HANDLE scanner, ZSCANDocMedia media);
    ZSCAN_EXPORT int32_t ZSCAN_get_document_media(ZSCAN_HANDLE scanner, ZSCANDocMedia* media);
    // max_count is in records, not bytes. ZSCANDocSizeId has 13 values, so 13 records (312 bytes)
    // hold one of each.
    ZSCAN_EXPORT int32_t ZSCAN_get_supported_document_sizes_for_resolution(
        ZSCAN_HANDLE scanner, ZSCANDocType doc_type, ZSCANResolution resolution, int32_t max_count,
        ZSCANDocSize* doc_sizes, int32_t* count);
    ZSCAN_EXPORT int32_t ZSCAN_get_supported_document_sizes(ZSCAN_HANDLE scanner, ZSCANDocType doc_type,
                                                            int32_t max_count, ZSCANDocSize* doc_sizes,
                                                            int32_t* count);
    // size_id is a ZSCANDocSizeId, as in the id field of a listed record, and not a position in
    // that list: 24X36 is 9 wherever it stands.
    ZSCAN_EXPORT int32_t ZSCAN_set_document_size(ZSCAN_HANDLE scanner, ZSCANDocType doc_type,
                                                 int32_t size_id);
    ZSCAN_EXPORT int32_t ZSCAN_get_document_size(ZSCAN_HANDLE scanner, ZSCANDocType doc_type,
                                                 ZSCANDocSizeType size_type, int32_t* size_id);
    ZSCAN_EXPORT int32_t ZSCAN_set_spk_state(ZSCAN_HANDLE scanner, ZSCANUseSpk use_spk,
                                             ZSCANSpkQuality quality);
    ZSCAN_EXPORT int32_t ZSCAN_get_spk_state(ZSCAN_HANDLE scanner, ZSCANUseSpk* use_spk,
                                             ZSCANSpkQuality* quality);
    // The pattern holds exactly one integer conversion (the image number), as in "scan%04d.jpg".
    ZSCAN_EXPORT int32_t ZSCAN_set_hr_output_formatstring(ZSCAN_HANDLE scanner, const char* format);
    ZSCAN_EXPORT int32_t ZSCAN_set_first_document_index(ZSCAN_HANDLE scanner, int32_t index);
    ZSCAN_EXPORT int32_t ZSCAN_get_first_document_index(ZSCAN_HANDLE scanner, int32_t* index);
    ZSCAN_EXPORT int32_t ZSCAN_force_calibration(ZSCAN_HANDLE scanner, ZSCANForce force);

    // Cycles; their progress and end arrive as UM_* messages.
    ZSCAN_EXPORT int32_t ZSCAN_prescan(ZSCAN_HANDLE scanner, const _GIAInterface* gia_object);
    // A return of ZSCAN_OK does not tell that the images are ready; UM_SCAN_END marks the end of
    // the cycle.
    ZSCAN_EXPORT int32_t ZSCAN_scan(ZSCAN_HANDLE scanner);
    ZSCAN_EXPORT int32_t ZSCAN_cancel_current_cycle(ZSCAN_HANDLE scanner);

    // Documents of the last prescan and their selection.
    ZSCAN_EXPORT int32_t ZSCAN_get_document_count(ZSCAN_HANDLE scanner, int32_t* document_count);
    ZSCAN_EXPORT int32_t ZSCAN_set_selection_state(ZSCAN_HANDLE scanner, int32_t document_index,
                                                   ZSCANStateSelected sel_state);
    ZSCAN_EXPORT int32_t ZSCAN_get_document_printability(ZSCAN_HANDLE scanner, int32_t document_index,
                                                         int32_t* printable);
    ZSCAN_EXPORT int32_t ZSCAN_get_film_barcode(ZSCAN_HANDLE scanner, ZSCANFilmBarcode* barcode);
    ZSCAN_EXPORT int32_t ZSCAN_get_document_barcode(ZSCAN_HANDLE scanner, int32_t document_index,
                                                    ZSCANDocumentBarcode* barcode);
    ZSCAN_EXPORT int32_t ZSCAN_get_film_dmin(ZSCAN_HANDLE scanner, ZSCANFilmDmin* dmin);
    ZSCAN_EXPORT int32_t ZSCAN_get_aps_optical_par(ZSCAN_HANDLE scanner, int32_t document_index,
                                                   int32_t* optical_par);
    // The driver never frees a frame it handed over: the host does, once. Every call on one
    // document gives the same pointer, also after the film is framed again.
    ZSCAN_EXPORT int32_t ZSCAN_get_mtr_processed_frame(ZSCAN_HANDLE scanner, int32_t document_index,
                                                       CMTR_ProcessedFrame** mtr);
    ZSCAN_EXPORT int32_t ZSCAN_get_mtr_raw_frame(ZSCAN_HANDLE scanner, int32_t document_index,
                                                 CMTR_RawFrame** mtr);

    // Bitmaps (global memory blocks holding a packed DIB, which the host frees with GlobalFree) and paths.
    ZSCAN_EXPORT int32_t ZSCAN_get_document_prescan_dib(ZSCAN_HANDLE scanner, int32_t document_index,
                                                        ZSCANAnalysed analysed, HGLOBAL* hdib);
    // With ZSCANAnalysedYes the components are brightened as in DibBandePrescan: 128 becomes 212,
    // 0 becomes 1 and 255 stays 255.
    ZSCAN_EXPORT int32_t ZSCAN_get_prescan_band_dib(ZSCAN_HANDLE scanner, ZSCANAnalysed analysed,
                                                    HGLOBAL* band_dib);
    // The host provides the path buffer and states its size, unlike the bitmaps above, which
    // arrive in blocks it has to free.
    ZSCAN_EXPORT int32_t ZSCAN_get_scanned_image_path(ZSCAN_HANDLE scanner, int32_t document_index,
                                                      int32_t max_path_size, char* path);
    ZSCAN_EXPORT int32_t ZSCAN_get_theorical_dib_size(ZSCAN_HANDLE scanner, ZSCANResolution resolution,
                                                      ZSCANDibSize* size);

    // Framing.
    ZSCAN_EXPORT int32_t ZSCAN_set_frame_offset(ZSCAN_HANDLE scanner, int32_t document_index,
                                                int32_t frame_offset);
    ZSCAN_EXPORT int32_t ZSCAN_get_frame_offset(ZSCAN_HANDLE scanner, int32_t document_index,
                                                int32_t* frame_offset);
    ZSCAN_EXPORT int32_t ZSCAN_recalculate_framing(ZSCAN_HANDLE scanner, ZSCANFramingType framing_type);
    // The maximum comes before the minimum. Both are int32_t pointers, so the compiler does not
    // notice when they are swapped.
    ZSCAN_EXPORT int32_t ZSCAN_get_manual_framing_capabilities(ZSCAN_HANDLE scanner, ZSCANDocType doc_type,
                                                               ZSCANResolution resolution,
                                                               int32_t* prescan_max_length,
                                                               int32_t* prescan_min_length);
    // count is the number of start and stop pairs, not bytes: three frames are 24 bytes.
    ZSCAN_EXPORT int32_t ZSCAN_set_frame_positions(ZSCAN_HANDLE scanner, int32_t count,
                                                   const ZSCANFramePosition* frames);
}
