#pragma once

#include <cstdint>
#include <cstring>

// Raw inputs of the decoder; their byte layouts are part of the exported interface.

// One magnetic track: its format character and the characters after it.
struct Track
{
    uint8_t id = 0;
    int32_t length = 0;
    uint8_t data[121] = {};
};
static_assert(sizeof(Track) == 132);

// The four tracks of one frame or leader recording, in the order C1, C2, P1, P2.
struct Data
{
    Track C1;
    Track C2;
    Track P1;
    Track P2;
};
static_assert(sizeof(Data) == 528);

// The film leader is read twice.
struct LeaderDataIn
{
    Data first;
    Data second;
};
static_assert(sizeof(LeaderDataIn) == 1056);

struct OpticalFrameDataIn
{
    uint32_t frameNumber = 0xFFFF;
    uint8_t par = 0;
};
static_assert(sizeof(OpticalFrameDataIn) == 8);

struct OpticalLeaderDataIn
{
    uint32_t lotNumber = 0xFFFFFFFF;
    uint8_t productClass = 255;
    uint8_t filmSpecifier = 255;
    uint32_t fid = 0xFFFFFFFF;
    uint8_t exposures = 255;
    uint8_t chol = 255;
    uint8_t ssu = 255;
};
static_assert(sizeof(OpticalLeaderDataIn) == 16);

struct TrailerDataIn
{
    uint32_t fid = 0xFFFFFFFF;
    uint8_t exposures = 255;
    uint32_t lotNumber = 0xFFFFFFFF;
};
static_assert(sizeof(TrailerDataIn) == 12);
