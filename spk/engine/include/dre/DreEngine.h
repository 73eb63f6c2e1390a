#pragma once
// The defect-removal engine: repairs small defects inside one rectangular
// region of a colour image. Plain functions over a caller-owned context; each
// answers DRE_OK or a negative DRE_ERR_* code and never throws.
//
// One cycle: DRE_init (source layout, variant) -> DRE_set_region ->
// DRE_set_params -> DRE_detect (leaves the defect map) -> DRE_init_target
// (target layout, same size or scaled by whole factors) -> DRE_correct ->
// DRE_release. Release a context before initialising it again.

#include "dre/DreBitMap.h"
#include "dre/DreCodes.h"
#include "dre/DreParams.h"

#include <cstddef>
#include <initializer_list>

// Variants.
enum : int
{
    DRE_DUST = 0,
    DRE_RED_EYE = 1,
    DRE_SCRATCH = 2,
    DRE_HUE_RANGE = 3,
    DRE_BAND = 4,
};

// Buffer modes.
enum : int
{
    DRE_BUFFERS_CALLER = 0,
    DRE_BUFFERS_ENGINE = 1,
};

// Range modes: plain samples; 8-bit luma and chroma converted on the way in
// and out; samples through hooks (never set, so it behaves as plain).
enum : int
{
    DRE_RANGE_PLAIN = 0,
    DRE_RANGE_LUMA_CHROMA = 1,
    DRE_RANGE_HOOKS = 99,
};

// Stages.
enum : int
{
    DRE_STAGE_DETECTION = 0,
    DRE_STAGE_CORRECTION = 1,
};

constexpr int DRE_MAX_BUFFERS = 16;

struct DreClipRange
{
    int low;
    int high;
};

// Layout of a caller's image: the sample of channel c at (x, y) is at
// offsets[c] + x * pixelStep + y * (width * pixelStep + rowPadding), counted
// in samples of bytesPerSample bytes.
struct DreGeometry
{
    int width;
    int height;
    int singleBuffer; // always 1: the channels share one buffer
    int bytesPerSample;
    int bitDepth;
    DreClipRange clip[3]; // red, green, blue
    int offsets[3];       // red, green, blue (Y, C1, C2 in luma-chroma mode)
    int pixelStep;
    int rowPadding;
    int rangeMode;
};

// Inclusive rectangle; -1 everywhere until set.
struct DreRegion
{
    int x0;
    int y0;
    int x1;
    int y1;
};

// Work buffers of one stage. A release flag set by the stage frees that
// buffer when the stage ends; the others (the defect map among them) survive.
struct DreBufferTable
{
    int workWidth;
    int workHeight;
    int count;
    std::size_t sizes[DRE_MAX_BUFFERS];
    void* buffers[DRE_MAX_BUFFERS];
    int release[DRE_MAX_BUFFERS];
    int mode; // DRE_BUFFERS_*
};

// A parameter value as the variants receive it: ints as they are, every
// other value narrowed to single precision.
struct DreParamValue
{
    int asInt;
    float asFloat;
};

struct DreContext;

// The eleven operations of a variant. A null slot is an operation the variant
// does not offer: the entry points answer DRE_ERR_STATE for it.
struct DreOperations
{
    int (*mapRegion)(DreContext* context);
    int (*planBuffers)(DreContext* context, int* count, std::size_t* sizes);
    int (*checkBuffers)(DreContext* context, int count, const std::size_t* sizes);
    int (*detect)(DreContext* context, const void* image);
    int (*correct)(DreContext* context, void* image);
    int (*exportMap)(DreContext* context, DreBitMap** map);
    int (*setRegion)(DreContext* context, int x0, int y0, int x1, int y1);
    int (*loadDefaults)(DreContext* context);
    int (*setParameter)(DreContext* context, int id, const DreParamValue* value);
    int (*validateDetection)(DreContext* context);
    int (*validateCorrection)(DreContext* context);
};

struct DreContext
{
    DreOperations ops;
    int stage;
    DreGeometry source;
    DreRegion region;
    DreBufferTable detection; // work size = region plus the variant's margins
    DreBitMap* defectMap;     // in a kept detection buffer
    int scaled;
    float scaleX; // target size / source size
    float scaleY;
    DreGeometry target;
    DreRegion targetRegion;
    DreBufferTable correction; // work size = target region
    void* inputHook;
    void* outputHook;
    DreDustParams dust;
    DreEyeParams eye;
    DreScratchParams scratch;
    DreHueParams hue;
    DreBandParams band;
};

// Clears the context and sets the source layout (bit depth 1..15; range mode 0,
// 99, or 1 with depth 8), the variant and its default parameters.
int DRE_init(DreContext* context, int width, int height, int bytesPerSample, int bitDepth, int redOffset,
             int greenOffset, int blueOffset, int pixelStep, int rowPadding, int variant, int bufferMode,
             int rangeMode);

// Inclusive region in source pixels; only in the detection stage.
int DRE_set_region(DreContext* context, int x0, int y0, int x1, int y1);

// Applies the pairs in order up to count or to an id of 0; the first failing
// pair ends the list (earlier pairs stay applied). Then validates the set for
// the current stage, and in the correction stage maps the region again.
int DRE_set_params(DreContext* context, const DreParam* params, int count);
int DRE_set_params(DreContext* context, std::initializer_list<DreParam> params);

int DRE_detect(DreContext* context, const void* image);

// Target layout, same arguments as DRE_init; the variant must be the same.
int DRE_init_target(DreContext* context, int width, int height, int bytesPerSample, int bitDepth,
                    int redOffset, int greenOffset, int blueOffset, int pixelStep, int rowPadding,
                    int variant, int bufferMode, int rangeMode);

int DRE_correct(DreContext* context, void* image);

// Frees what the engine allocated; a second call frees nothing twice.
int DRE_release(DreContext* context);

// Buffers of the current stage in caller-supplied mode. The arrays hold
// DRE_MAX_BUFFERS entries.
int DRE_get_buffers(DreContext* context, int* count, std::size_t* sizes, void** buffers, int* release);
int DRE_set_buffers(DreContext* context, int count, const std::size_t* sizes, void* const* buffers);

// Dust preset: polarity 0..2, kind 1 (default), 2 (wide filter) or 3 (half deviations).
int DRE_get_preset(int polarity, int kind, DreDustParams* params);
