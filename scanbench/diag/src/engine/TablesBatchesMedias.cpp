/*
 * Holds the fixed tables of the batches, the film media and the names of the carrier conditions,
 * with the functions that look them up. Batches are searched by the number of their test, while
 * media and conditions are reached directly by index, so the order of those rows is part of their
 * meaning. The functions return views or pointers into tables that last as long as the program:
 * callers free nothing and may keep what they get.
 */
#include "diag/TablesDiagnostic.h"

#include <array>
#include <string>

namespace
{

// type, batch test, stop mode, resume, sub-tests in run order (type 7 runs test 41 twice)
const std::array<SLigneBatch, NB_BATCHES>& TableBatches()
{
    // Built once, at the first call. The first column repeats the row's position, from 0 to 44,
    // while the second is the number of the test that stands for the batch. The order inside a
    // list is the order of the runs and need not rise: type 1 runs 9 before 8. Two batches can
    // differ by a single sub-test, as types 2 and 3 do with 21 and 22. Stop mode 2 comes with
    // resume 0 in this table, and modes 0 and 1 come with resume 1.
    static const std::array<SLigneBatch, NB_BATCHES> batches = {{
        {0, 0, 0, 1, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {1, 1, 0, 1, {7, 9, 8, 11, 12, 14, 15, 16, 19, 20, 22}},
        {2, 2, 2, 0, {7, 8, 11, 14, 15, 16, 19, 21}},
        {3, 3, 2, 0, {7, 8, 11, 14, 15, 16, 19, 22}},
        {4, 25, 2, 0, {28, 29, 31, 33, 49}},
        {5, 26, 2, 0, {28, 29, 31, 34, 49}},
        {6, 23, 0, 1, {28, 29, 30, 31, 32, 33, 35, 36}},
        {7, 24, 0, 1, {28, 29, 31, 32, 30, 41, 36, 41, 42, 43}},
        {8, 44, 0, 1, {46, 47, 48, 49, 50, 51, 52, 53, 54, 57}},
        {9, 45, 0, 1, {34, 49, 50, 52, 53, 57}},
        {10, 59, 0, 1, {64, 65, 66, 67, 68, 69, 70, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83}},
        {11, 60, 0, 1, {64, 65, 66, 68, 67, 69, 72, 73, 74, 75, 76, 77, 71, 78, 79, 80, 81, 83}},
        {12, 61, 2, 0, {64, 66, 68, 70}},
        {13, 62, 2, 0, {64, 66, 68, 71}},
        {14, 85, 1, 1, {86, 87, 88}},
        {15, 89, 0, 1, {94, 95, 96, 97, 98, 100, 101, 102, 103, 104, 105, 106, 107}},
        {16, 90, 0, 1, {94, 95, 96, 97, 99, 100, 101, 102, 103, 104, 105, 106, 107}},
        {17, 91, 2, 0, {94, 96, 98}},
        {18, 92, 2, 0, {94, 96, 99}},
        {19, 109, 0, 1, {114, 115, 116, 117, 118, 119, 120, 121, 123, 124, 125, 126, 127, 128}},
        {20, 110, 0, 1, {114, 115, 116, 117, 118, 119, 120, 122, 123, 124, 125, 126, 127, 128}},
        {21, 111, 2, 0, {114, 115, 116, 119, 121}},
        {22, 112, 2, 0, {114, 115, 116, 119, 122}},
        {23, 131, 0, 1, {133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143}},
        {24, 132, 0, 1, {133, 134, 135, 136, 137, 138, 139, 142, 144}},
        {25, 145, 0, 1, {147, 148, 149, 151, 150, 152, 154, 156, 157, 158}},
        {26, 146, 0, 1, {147, 148, 149, 151, 150, 153, 155, 156, 157, 158}},
        {27, 159, 0, 1, {162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173, 174, 175}},
        {28, 160, 0, 1, {162, 163, 164, 165, 167, 168, 169, 170, 171, 175}},
        {29, 176, 1, 1, {177, 178, 179}},
        {30, 180, 0, 1, {182, 183, 184, 185, 186, 188, 189, 190}},
        {31, 181, 0, 1, {182, 183, 184, 185, 187, 188, 190}},
        {32, 191, 0, 1, {193, 194, 195, 196, 197, 199, 200, 201}},
        {33, 192, 0, 1, {193, 194, 195, 196, 198, 199, 200, 201}},
        {34, 202, 0, 1, {204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214}},
        {35, 203, 0, 1, {204, 205, 206, 207, 208, 209, 210, 213, 215}},
        {36, 216, 0, 1, {218, 219, 220, 222, 221, 223, 225, 226, 227}},
        {37, 217, 0, 1, {218, 219, 220, 222, 221, 224, 225, 226, 227}},
        {38, 228, 0, 1, {230, 231, 232, 233, 234, 236, 237, 238, 239}},
        {39, 229, 0, 1, {230, 231, 232, 233, 235, 236, 237, 238, 239}},
        {40, 240, 1, 1, {241, 242, 243}},
        {41, 244, 0, 1, {246, 247, 248, 249, 250, 252}},
        {42, 245, 0, 1, {246, 247, 248, 249, 251, 252}},
        {43, 253, 0, 1, {255, 256, 257, 259, 258, 261, 262, 263}},
        {44, 254, 0, 1, {255, 256, 257, 260, 258, 261, 262, 263}},
    }};
    return batches;
}

// id, name, film kind, frames, film reference, sample picture, small picture. Media showing the same
// film carry the same reference.
constexpr std::array<SLigneMedia, NB_MEDIAS> MEDIAS = {{
    {0, "No", 0, 0, "", 236, 246},
    {1, "Any", 0, 0, "", 236, 246},
    {2, "Color Target", 1, 3, "TQF-135-CT", 236, 246},
    {3, "BW Focus CoeffG", 3, 3, "", 326, 246},
    {4, "BW Calibration Long", 3, 1, "TQF-135-BWL", 244, 246},
    {5, "BW Calibration Long (>36 Exp)", 3, 36, "TQF-135-BWL36", 244, 246},
    {6, "BW Calibration 3 Exposures", 3, 3, "TQF-135-BW3", 240, 246},
    {7, "BW Calibration 3 Exposures", 3, 3, "TQF-135-BW3", 310, 246},
    {8, "Color 3 Exposures", 1, 3, "", 253, 246},
    {9, "Color Clean new 12 Exposures", 1, 12, "", 249, 246},
    {10, "Color Clean new 24 Exposures", 1, 24, "", 249, 246},
    {11, "Color 36 Exposures", 1, 36, "", 249, 246},
    {12, "Color Target 36 Exposures", 1, 36, "", 257, 246},
    {13, "Color unexposed 24 Exposures", 1, 24, "", 278, 246},
    {14, "Color Target (interface 0.8mm to bottom)", 1, 3, "TQF-135-CTB08", 236, 246},
    {15, "Color Target (interface 0.8mm to top)", 1, 3, "TQF-135-CTT08", 248, 246},
    {16, "Linearity and saturation control 4 Exp", 1, 4, "TQF-135-LS4", 315, 246},
    {17, "SurEx Prescan Compensation  Exp", 1, 1, "TQF-135-SXC", 322, 246},
    {18, "Color Target", 1, 3, "TQF-APS-CT", 243, 252},
    {19, "BW Calibration Long", 3, 1, "TQF-APS-BWL", 245, 252},
    {20, "BW Calibration 3 Exposures", 3, 3, "TQF-APS-BW3", 242, 252},
    {21, "Out of cartridge Color", 1, 1, "", 241, 246},
    {22, "Cartridge Color 15 Exposures", 1, 15, "", 254, 252},
    {23, "Cartridge Color 25 Exposures", 1, 25, "", 254, 252},
    {24, "Cartridge Color 40 Exposures", 1, 40, "", 254, 252},
    {25, "Color Clean new 25 Exposures", 1, 25, "", 254, 252},
    {26, "Color unexposed 24 Exposures", 1, 25, "", 280, 246},
    {27, "Color APS Magnetic", 1, 3, "", 254, 252},
    {28, "Color Target", 1, 3, "TQF-120-CT", 239, 246},
    {29, "BW Calibration Long", 3, 1, "TQF-120-BWL", 237, 246},
    {30, "BW Calibration 3 Exposures", 3, 3, "TQF-120-BW3", 238, 246},
    {31, "Exposed Color 3 Exposures", 1, 3, "", 251, 246},
    {32, "Exposed Color 10 Exposures", 1, 10, "", 250, 246},
    {33, "Unexposed Color 10 Exposures", 1, 10, "", 281, 246},
    {34, "Color", 2, 1, "", 265, 246},
    {35, "BW calibration", 2, 1, "TQF-SL-BW", 264, 246},
    {36, "Any Color", 2, 1, "", 265, 246},
}};

// The position is the condition number, in the same order as the questions asked at the start of a
// run: 3 is the 135 carrier in both. A new condition needs its row in the two tables at the same
// place.
constexpr std::array<const char*, 7> CONDITIONS = {"No Condition",     "No Film Carrier",  "Any Film Carrier",
                                                   "Film Carrier 135", "Film Carrier APS", "Film Carrier 120",
                                                   "Slide Carrier"};

} // namespace

// The view covers the table itself and copies nothing, so a pointer to one of its rows stays
// valid.
std::span<const SLigneBatch> Batches()
{
    return TableBatches();
}

// Looks for the batch that a test stands for, and gives null for an ordinary test. The number
// compared is the second column and not the type: test 25 gives type 4, while 4 gives null. Being
// listed as a sub-test does not count either, so 28 gives null although several batches run it.
const SLigneBatch* BatchDuTest(int test)
{
    // The batch tests' numbers are not sorted (25 and 26 come before 23 and 24), so the rows are
    // read one by one. Each number stands in one row only, which makes the first match the right
    // one.
    for (const SLigneBatch& batch : TableBatches())
        if (batch.nTest == test)
            return &batch;
    return nullptr;
}

// Entries 0 and 1, "No" and "Any", are part of the view although they name no particular film; a
// caller listing real media has to leave them out itself.
std::span<const SLigneMedia> Medias()
{
    return MEDIAS;
}

// Returns null for a number outside the table, so the caller must test the answer before using it.
const SLigneMedia* LigneMedia(int id)
{
    if (id < 0 || id >= NB_MEDIAS)
        return nullptr;
    // The id serves directly as the index, which holds because the ids run from 0 to 36 without a
    // gap. A medium inserted in the middle, or two rows exchanged, would make this return the
    // wrong film; new ones belong at the end, with NB_MEDIAS raised to match.
    return &MEDIAS[static_cast<std::size_t>(id)];
}

// An unknown condition gives an empty text and not null, so the result can be shown without a
// test. Condition 0 has a text of its own, "No Condition", and 7 is the first number to give the
// empty one.
const char* TexteCondition(int condition)
{
    if (condition < 0 || condition >= static_cast<int>(CONDITIONS.size()))
        return "";
    return CONDITIONS[static_cast<std::size_t>(condition)];
}
