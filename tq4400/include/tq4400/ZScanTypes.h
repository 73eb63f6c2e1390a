#pragma once
// What crosses between the tq4400 driver and its host: return codes, enumerations, the records the
// functions fill, and the messages posted to the host's window. Little-endian, 32-bit fields, packed.

#include <cstdint>

// Return codes of every ZSCAN_* function; 0 is success.
#define ZSCAN_OK 0
#define ZSCAN_ERR_NULL_POINTER ((int32_t)0x80000001)
#define ZSCAN_ERR_BUFFER_TOO_SMALL ((int32_t)0x80000002)
#define ZSCAN_ERR_INVALID_HANDLE ((int32_t)0x80000003)
#define ZSCAN_ERR_INVALID_ARGUMENT ((int32_t)0x80000004)
#define ZSCAN_ERR_NO_SCANNER ((int32_t)0x80000005)
#define ZSCAN_ERR_RESET_FAILED ((int32_t)0x80000006)
#define ZSCAN_ERR_UNUSED ((int32_t)0x80000007)
#define ZSCAN_ERR_PRESENCE_FAILED ((int32_t)0x80000008)
#define ZSCAN_ERR_BAD_RESOLUTION ((int32_t)0x80000009)
#define ZSCAN_ERR_BAD_DOCUMENT_TYPE ((int32_t)0x8000000A)
#define ZSCAN_ERR_BAD_MEDIA ((int32_t)0x8000000B)
#define ZSCAN_ERR_BAD_DOCUMENT_SIZE ((int32_t)0x8000000C)
#define ZSCAN_ERR_PRESCAN_REFUSED ((int32_t)0x8000000D)
#define ZSCAN_ERR_SCAN_REFUSED ((int32_t)0x8000000E)
#define ZSCAN_ERR_CANCEL_REFUSED ((int32_t)0x8000000F)
#define ZSCAN_ERR_FRAMING_REFUSED ((int32_t)0x80000010)
#define ZSCAN_ERR_NOT_A_WINDOW ((int32_t)0x80000011)
#define ZSCAN_ERR_CAPABILITY_READ ((int32_t)0x80000012)

// Messages posted to the host's window (WM_APP range).
#define UM_PRESCAN_BEGIN 0x8001u
#define UM_PRESCAN_DX_END 0x8002u
#define UM_PRESCAN_END 0x8003u
#define UM_SCAN_BEGIN 0x8004u
#define UM_SCAN_END 0x8005u
#define UM_GS_ERROR 0x8006u   // wParam GS error code, lParam GS action code
#define UM_BLOCK_READ 0x8007u // wParam kilobytes read, lParam milliseconds taken
#define UM_PROGRESS 0x8008u   // lParam percentage 0..100
#define UM_CYCLE_ABORTED 0x8009u
#define UM_FRAME_FINDER 0x800Au // wParam 1 when 15, 25 or 40 APS frames were found
#define UM_PRESCAN_END_MANUAL 0x800Bu

// Enumerations travel as 32-bit integers; any value is representable, the functions check the range.
enum ZSCANControl : std::int32_t
{
    ZSCANControlStandby = 0,
    ZSCANControlPreheat = 1
};

enum ZSCANResolution : std::int32_t
{
    ZSCANResolutionMiddlePrescan = 0,
    ZSCANResolutionHighPrescan = 1,
    ZSCANResolutionMiddleScan = 2,
    ZSCANResolutionHighScan = 3
};

enum ZSCANDocMedia : std::int32_t
{
    ZSCANDocMediaNeg = 0,
    ZSCANDocMediaPos = 1,
    ZSCANDocMediaBW = 2
};

enum ZSCANDocType : std::int32_t
{
    ZSCANDocType135 = 0,
    ZSCANDocTypeAPS = 1,
    ZSCANDocType120 = 2,
    ZSCANDocTypeDia = 3
};

enum ZSCANDocSizeType : std::int32_t
{
    ZSCANDocUserSize = 0,
    ZSCANDocRealSize = 1
};

enum ZSCANUseSpk : std::int32_t
{
    ZSCANUseSpkNo = 0,
    ZSCANUseSpkYes = 1
};

enum ZSCANSpkQuality : std::int32_t
{
    ZSCANSpkQualityLow = 0,
    ZSCANSpkQualityMid = 1,
    ZSCANSpkQualityHigh = 2
};

enum ZSCANForce : std::int32_t
{
    ZSCANForceNo = 0,
    ZSCANForceYes = 1
};

enum ZSCANStateSelected : std::int32_t
{
    ZSCANStateSelectedNo = 0,
    ZSCANStateSelectedYes = 1
};

enum ZSCANAnalysed : std::int32_t
{
    ZSCANAnalysedNo = 0,
    ZSCANAnalysedYes = 1
};

enum ZSCANFramingType : std::int32_t
{
    ZSCANFramingTypeAuto = 0,
    ZSCANFramingTypeManual = 1
};

enum ZSCANCheck : std::int32_t
{
    ZSCANCheckDriver = 0,
    ZSCANCheckEmbedded = 1
};

enum ZSCANFrame : std::int32_t
{
    ZSCANFullFrame = 0,
    ZSCANSemiFrame = 1
};

enum ZSCANBeginH : std::int32_t
{
    ZSCANBeginLeft = 0,
    ZSCANBeginRight = 1
};

enum ZSCANBeginV : std::int32_t
{
    ZSCANBeginTop = 0,
    ZSCANBeginBottom = 1
};

// Document size identifiers: rows of the size table.
enum ZSCANDocSizeId : std::int32_t
{
    ZSCANDocSizeAuto = 0,
    ZSCANDocSizeManual = 1,
    ZSCANDocSize6X4_5 = 2,
    ZSCANDocSize6X6 = 3,
    ZSCANDocSize6X7 = 4,
    ZSCANDocSize6X8 = 5,
    ZSCANDocSize6X9 = 6,
    ZSCANDocSize6X11 = 7,
    ZSCANDocSize6X17 = 8,
    ZSCANDocSize24X36 = 9,
    ZSCANDocSize24X65 = 10,
    ZSCANDocSizeAps = 11,
    ZSCANDocSizeXpan = 12
};

// One enumerated scanner (44 bytes).
typedef struct ZSCANScannerInfo
{
    char szName[32];          // local name, at most 31 characters, always terminated
    std::int32_t nBus;        // 0 other, 1 SCSI, 2 USB
    std::uint8_t bReachable;  // 1 when the device could be opened during enumeration
    std::uint8_t reserved[3]; // not written
    std::int32_t nId;         // 1-based id, the value ZSCAN_open_scanner takes
} ZSCANScannerInfo;
static_assert(sizeof(ZSCANScannerInfo) == 44, "ZSCANScannerInfo is a 44-byte record");

// One document size (24 bytes).
typedef struct ZSCANDocSize
{
    char name[12];   // zero padded
    std::int32_t id; // ZSCANDocSizeId
    float ratio;     // long side over short side, 0 when free
    std::int32_t flag;
} ZSCANDocSize;
static_assert(sizeof(ZSCANDocSize) == 24, "ZSCANDocSize is a 24-byte record");

// The film's edge barcode (44 bytes).
typedef struct ZSCANFilmBarcode
{
    std::int32_t flags;
    std::int32_t dx_position_begin;
    std::int32_t dx_position_end;
    std::int32_t dx_film_specifier;
    std::int32_t dx_product_class;
    std::int32_t aps_position_begin;
    std::int32_t aps_position_end;
    std::int32_t aps_fid[3];
    std::int32_t aps_frame_count;
} ZSCANFilmBarcode;
static_assert(sizeof(ZSCANFilmBarcode) == 44, "ZSCANFilmBarcode is a 44-byte record");

// One document's edge barcode (32 bytes).
typedef struct ZSCANDocumentBarcode
{
    std::int32_t flags;
    std::int32_t begin_h; // ZSCANBeginH
    std::int32_t begin_v; // ZSCANBeginV
    std::int32_t frame_number;
    std::int32_t semi_frame; // ZSCANFrame
    std::int32_t second_frame_number;
    std::int32_t frame_number_confidance;
    std::int32_t second_frame_number_confidance;
} ZSCANDocumentBarcode;
static_assert(sizeof(ZSCANDocumentBarcode) == 32, "ZSCANDocumentBarcode is a 32-byte record");

// A frame along the prescan band (8 bytes).
typedef struct ZSCANFramePosition
{
    std::int32_t start;
    std::int32_t stop;
} ZSCANFramePosition;
static_assert(sizeof(ZSCANFramePosition) == 8, "ZSCANFramePosition is an 8-byte record");

// The film's minimum density (12 bytes).
typedef struct ZSCANFilmDmin
{
    std::int32_t dmin[3];
} ZSCANFilmDmin;
static_assert(sizeof(ZSCANFilmDmin) == 12, "ZSCANFilmDmin is a 12-byte record");

// Theoretical image size in pixels (8 bytes).
typedef struct ZSCANDibSize
{
    std::int32_t width;
    std::int32_t height;
} ZSCANDibSize;
static_assert(sizeof(ZSCANDibSize) == 8, "ZSCANDibSize is an 8-byte record");
