#pragma once
// The record of analysis callbacks that a host hands to the driver with every
// prescan, and the records that travel through it. The driver and the analysis
// are built apart: records without pointers keep their byte layout.

#include "algframe/ALGImage.h"

#include <cstddef>
#include <cstdint>

// Order: media 0 colour negative, 1 positive, 2 black and white; document 0 135,
// 1 120, 2 APS, 3 mounted slide.
struct GIAOpenOrderParam
{
    std::int32_t nMedia;
    std::int32_t nDocument;
};

struct GIACloseOrderParam
{
    std::int32_t nReserved;
};

struct GIAOpenFilmParam
{
    // Film minimum density of the three colour planes, in the driver's plane order.
    std::uint16_t wDMin[3];
    std::uint16_t wPadding;
    std::int32_t nPrescanWidth;
    std::int32_t nPrescanHeight;
    std::int32_t nScanWidth;
    std::int32_t nScanHeight;
    std::int32_t nFilmSpecifier; // DX film specifier
    std::int32_t nProductClass;  // DX product class
};

struct GIACloseFilmParam
{
    std::int32_t nReserved;
};

struct GIAAddImageParam
{
    std::int32_t nReserved;
};

struct GIAProcessAnalysis
{
    // 0 asks for the analysis.
    std::int32_t nRequest1;
    std::int32_t nRequest2;
    std::int32_t nRequest3;
};

struct GIAPhotoInfo
{
    // 1 when the module did not analyse the photo.
    std::int32_t nNotAnalysed;
    std::int32_t nValue;
    // The module's photo data (the film exposure module's tables): pointer-sized.
    std::intptr_t pPhotoData;
};

struct GIAPrescanRenderParam
{
    std::int32_t nRender; // 1 = on
    std::int32_t nPadding;
    double dValues[5];
};

struct GIAScanRenderParam
{
    std::int32_t nOption1; // 1 = on
    char szDestination[260];
    // The driver fills the 264 bytes up to here; the rest stays zero.
    std::int32_t nReserved;
    std::int32_t nOption2; // 1 = on
};

struct GIAScanRenderInfo
{
    // The file the analysis wrote, or empty when it rendered into the output image.
    char szOutput[260];
};

struct GIAAnalysisInfo
{
    std::int32_t nReserved0;
    std::int32_t nAutomaticDensityLut;
    std::int32_t nRendersScanToFile;
    std::int32_t nReserved1;
    double dValue1;
    double dValue2;
    std::int32_t nValue3;
    std::int32_t nReserved2;
};

// The spot record is accepted and ignored by the analysis.
struct GIASpotParam
{
    std::int32_t nMode;
};

static_assert(sizeof(GIAOpenOrderParam) == 8);
static_assert(sizeof(GIACloseOrderParam) == 4);
static_assert(sizeof(GIAOpenFilmParam) == 32);
static_assert(sizeof(GIACloseFilmParam) == 4);
static_assert(sizeof(GIAAddImageParam) == 4);
static_assert(sizeof(GIAProcessAnalysis) == 12);
static_assert(offsetof(GIAPhotoInfo, pPhotoData) == 8);
static_assert(sizeof(GIAPrescanRenderParam) == 48);
static_assert(offsetof(GIAScanRenderParam, nReserved) == 264);
static_assert(sizeof(GIAScanRenderParam) == 272);
static_assert(sizeof(GIAScanRenderInfo) == 260);
static_assert(sizeof(GIAAnalysisInfo) == 40);

using GIA_cbOpenOrder = bool (*)(void* context, GIAOpenOrderParam* param);
using GIA_cbCloseOrder = bool (*)(void* context, GIACloseOrderParam* param);
using GIA_cbOpenFilm = bool (*)(void* context, GIAOpenFilmParam* param);
using GIA_cbCloseFilm = bool (*)(void* context, GIACloseFilmParam* param);
using GIA_cbAddImage = bool (*)(void* context, ALGImage* image, GIAAddImageParam* param);
using GIA_cbProcessAnalysis = bool (*)(void* context, GIAProcessAnalysis* param);
using GIA_cbGetAnalysedPhotoInfo = bool (*)(void* context, int index, GIAPhotoInfo* info);
using GIA_cbRenderScan = bool (*)(void* context, int index, ALGImage* scan, GIAScanRenderParam* param,
                                  ALGImage* output, GIAScanRenderInfo* info);
using GIA_cbRenderPrescan = bool (*)(void* context, int index, GIAPrescanRenderParam* param,
                                     ALGImage* output);
using GIA_cbUnrenderedPrescan = bool (*)(void* context, int index, ALGImage* output);
using GIA_cbGetAnalysisInfo = bool (*)(void* context, GIAAnalysisInfo* info);
using GIA_cbIsOrderOpened = bool (*)(void* context, bool* opened);
using GIA_cbSetSpotParam = bool (*)(void* context, int value, GIASpotParam* param);

// A context pointer and thirteen callbacks, each taking the context first.
struct _GIAInterface
{
    void* pContext;
    GIA_cbOpenOrder cbOpenOrder;
    GIA_cbCloseOrder cbCloseOrder;
    GIA_cbOpenFilm cbOpenFilm;
    GIA_cbCloseFilm cbCloseFilm;
    GIA_cbAddImage cbAddImage;
    GIA_cbProcessAnalysis cbProcessAnalysis;
    GIA_cbGetAnalysedPhotoInfo cbGetAnalysedPhotoInfo;
    GIA_cbRenderScan cbRenderScan;
    GIA_cbRenderPrescan cbRenderPrescan;
    GIA_cbUnrenderedPrescan cbUnrenderedPrescan;
    GIA_cbGetAnalysisInfo cbGetAnalysisInfo;
    GIA_cbIsOrderOpened cbIsOrderOpened;
    GIA_cbSetSpotParam cbSetSpotParam;
};
