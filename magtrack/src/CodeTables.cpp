/*
 * Holds the constant tables that turn a small integer code into numbers and a text, together with
 * the one function that hands them out. The tables and their directory sit in the unnamed
 * namespace, so other code reaches them only by table number through MTRCodeTable. The caller gets
 * a bare pointer without a length and has to walk the entries until it meets code -1. In most
 * tables the second member simply repeats the code as a float, while kTable16 to kTable19 and
 * kTable32 carry quantities that rise or fall in quarter steps of the third member. Everything is
 * constexpr, so the data is ready before any run-time initialisation and is never modified.
 */
#include "magtrack/MTRTables.h"

#include <cstddef>

// Meanings of coded values. Each table ends with the entry that stands for an
// unknown code; its value is what an object slot takes when the item was not read.
namespace
{

// Codes 0 to 3 take the values 0.0 to 3.0, so the closing entry uses 4.0, the first number no real
// code produces. Adding a code 4 here would make it collide with the unknown value, so both would
// have to change together.
constexpr MTRCodeEntry kTable1[] = {
    {0, 0.0f, 0.0f, "NOT Permitted"}, {1, 1.0f, 0.0f, "C-frame"}, {2, 2.0f, 0.0f, "H-frame"},
    {3, 3.0f, 0.0f, "P-frame"},       {-1, 4.0f, 0.0f, ""},
};

// Both codes are real answers, 0 included, so a slot holding 0.0 means right hand load and not a
// missing item. Missing is 2.0.
constexpr MTRCodeEntry kTable2[] = {
    {0, 0.0f, 0.0f, "Right Hand Load"},
    {1, 1.0f, 0.0f, "Left Hand Load"},
    {-1, 2.0f, 0.0f, ""},
};

// Codes 0 and 1 say nothing about the flash; just 2 and 3 do. Testing the value for non-zero would
// therefore treat "Undefined" and "did not fire" as a fired flash.
constexpr MTRCodeEntry kTable3[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Flash did not fire"},
    {3, 3.0f, 0.0f, "Flash did fire"},
    {-1, 4.0f, 0.0f, ""},
};

// The code rises as BV falls, and each range includes its lower bound. BV 5 gives code 0, BV 3
// gives code 1, BV -2 gives code 2 and BV -2.5 gives code 3. Code 0 is the brightest range, not an
// absent reading, which is why unknown needs its own value of 4.0.
constexpr MTRCodeEntry kTable4[] = {
    {0, 0.0f, 0.0f, "BV >= 5"}, {1, 1.0f, 0.0f, "5 > BV >= 3"}, {2, 2.0f, 0.0f, "3 > BV >= -2"},
    {3, 3.0f, 0.0f, "-2 > BV"}, {-1, 4.0f, 0.0f, ""},
};

// Same layout as kTable3, with off and on at codes 2 and 3 in place of the flash result. An off
// state is thus 2.0, while 0.0 means the camera does not report it.
constexpr MTRCodeEntry kTable5[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Off"},
    {3, 3.0f, 0.0f, "On"},
    {-1, 4.0f, 0.0f, ""},
};

// Only codes 4 to 7 carry a range; 0 to 3 say that nothing usable was recorded. The ranges exclude
// their lower bound and include their upper one, so a magnification of 1/60 falls under code 5,
// exactly 1/70 under code 6 and exactly 1/140 under code 7. Larger codes mean smaller
// magnification.
constexpr MTRCodeEntry kTable6[] = {
    {0, 0.0f, 0.0f, "Not defined"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Undefined"},
    {3, 3.0f, 0.0f, "Undefined"},
    {4, 4.0f, 0.0f, "Mag > 1/46"},
    {5, 5.0f, 0.0f, "1/46 >= Mag > 1/70"},
    {6, 6.0f, 0.0f, "1/70 >= Mag > 1/140"},
    {7, 7.0f, 0.0f, "1/140 >= Mag"},
    {-1, 8.0f, 0.0f, ""},
};

// Here code 0 is not permitted and "Not a camera feature" sits at code 1, unlike kTable3 and
// kTable5 where it is code 0. A shared test for an unsupported feature cannot use one fixed code
// across the tables.
constexpr MTRCodeEntry kTable7[] = {
    {0, 0.0f, 0.0f, "Not permitted"},
    {1, 1.0f, 0.0f, "Not a camera feature"},
    {2, 2.0f, 0.0f, "Subject beyond flash range"},
    {3, 3.0f, 0.0f, "Subject within flash range"},
    {-1, 4.0f, 0.0f, ""},
};

// Codes 4 to 7 name the four directions, and the codes below 4 give no orientation. The numbering
// does not follow a rotation: 4 and 7 are the opposite pair on the perforation axis, 5 and 6 the
// pair on the leader axis, so an angle cannot be computed from the code.
constexpr MTRCodeEntry kTable8[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Undefined"},
    {3, 3.0f, 0.0f, "Undefined"},
    {4, 4.0f, 0.0f, "Top of image away from perforations"},
    {5, 5.0f, 0.0f, "Top of image toward leader"},
    {6, 6.0f, 0.0f, "Top of image away from leader"},
    {7, 7.0f, 0.0f, "Top of image toward perforations"},
    {-1, 8.0f, 0.0f, ""},
};

// All the codes after 0 are in use, with no undefined gap, and back lighting has two separate
// codes. A check for back light has to accept both 2 and 3.
constexpr MTRCodeEntry kTable9[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"}, {1, 1.0f, 0.0f, "Front Lit"}, {2, 2.0f, 0.0f, "Back Lit 1"},
    {3, 3.0f, 0.0f, "Back Lit 2"},           {-1, 4.0f, 0.0f, ""},
};

// Follows the numbering of kTable7: 0 is not permitted, 1 is no camera feature, and the real
// results are 2 and 3. The favourable result is code 2 here but code 3 in kTable7, so the two
// cannot share a test.
constexpr MTRCodeEntry kTable10[] = {
    {0, 0.0f, 0.0f, "Not permitted"},
    {1, 1.0f, 0.0f, "Not a camera feature"},
    {2, 2.0f, 0.0f, "Exposure within range"},
    {3, 3.0f, 0.0f, "Exposure beyond range"},
    {-1, 4.0f, 0.0f, ""},
};

// Two start codes exist, one for each winding direction of the camera, so code that looks for the
// start of a run must accept 1 as well as 2. The inner quotes are part of the text.
constexpr MTRCodeEntry kTable11[] = {
    {0, 0.0f, 0.0f, "Off \"O\""},
    {1, 1.0f, 0.0f, "Start \"S\", Prewind Camera"},
    {2, 2.0f, 0.0f, "Start \"S\", Normal wind Camera"},
    {3, 3.0f, 0.0f, "End \"E\""},
    {-1, 4.0f, 0.0f, ""},
};

// Code 7, "Unknown", is a value that was actually read and gives 7.0. An item that was not read
// gives 8.0 from the closing entry, and the two should be kept apart.
constexpr MTRCodeEntry kTable12[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Undefined"},
    {3, 3.0f, 0.0f, "Undefined"},
    {4, 4.0f, 0.0f, "Daylight (natural lighting)"},
    {5, 5.0f, 0.0f, "Tungsten"},
    {6, 6.0f, 0.0f, "Fluorescent"},
    {7, 7.0f, 0.0f, "Unknown"},
    {-1, 8.0f, 0.0f, ""},
};

// Each range includes its upper bound, and just the first includes its lower one as well, so the
// ranges meet without overlap. A distance of 1.5 is code 4, 2.5 is code 5 and 3 is code 6. No unit
// is given in the texts.
constexpr MTRCodeEntry kTable13[] = {
    {0, 0.0f, 0.0f, "Not defined"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Undefined"},
    {3, 3.0f, 0.0f, "Undefined"},
    {4, 4.0f, 0.0f, "0 <= Subject Distance <= 1.5"},
    {5, 5.0f, 0.0f, "1.5 < Subject Distance <= 2.5"},
    {6, 6.0f, 0.0f, "2.5 < Subject Distance <= 5"},
    {7, 7.0f, 0.0f, "5 < Subject Distance <= INFINITE"},
    {-1, 8.0f, 0.0f, ""},
};

// Just codes 2 and 3 are printing instructions. Codes 0 and 1 give none, so a reader needs a
// fallback for them as well as for the closing 4.0.
constexpr MTRCodeEntry kTable14[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Print with normal density/color correction"},
    {3, 3.0f, 0.0f, "Print with constant printing condition"},
    {-1, 4.0f, 0.0f, ""},
};

// The unused code is at the top of the range here: 7 is undefined while 1 to 6 are all metering
// patterns. The rule of kTable6 and kTable12, that codes below 4 are empty, does not hold for this
// table.
constexpr MTRCodeEntry kTable15[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Pattern"},
    {2, 2.0f, 0.0f, "Average"},
    {3, 3.0f, 0.0f, "Center-weighted average"},
    {4, 4.0f, 0.0f, "Partial"},
    {5, 5.0f, 0.0f, "Spot"},
    {6, 6.0f, 0.0f, "Multi spot"},
    {7, 7.0f, 0.0f, "Undefined"},
    {-1, 8.0f, 0.0f, ""},
};

constexpr MTRCodeEntry kTable16[] = {
    {60, 0.5f, -2.0f, ""},   {61, 0.55f, -1.75f, ""},  {62, 0.59f, -1.5f, ""},  {63, 0.65f, -1.25f, ""},
    {64, 0.71f, -1.0f, ""},  {65, 0.77f, -0.75f, ""},  {66, 0.84f, -0.5f, ""},  {67, 0.92f, -0.25f, ""},
    {68, 1.0f, 0.0f, ""},    {69, 1.1f, 0.25f, ""},    {70, 1.2f, 0.5f, ""},    {71, 1.3f, 0.75f, ""},
    {72, 1.4f, 1.0f, ""},    {73, 1.5f, 1.25f, ""},    {74, 1.7f, 1.5f, ""},    {75, 1.8f, 1.75f, ""},
    {76, 2.0f, 2.0f, ""},    {77, 2.2f, 2.25f, ""},    {78, 2.4f, 2.5f, ""},    {79, 2.6f, 2.75f, ""},
    {80, 2.8f, 3.0f, ""},    {81, 3.1f, 3.25f, ""},    {82, 3.4f, 3.5f, ""},    {83, 3.7f, 3.75f, ""},
    {84, 4.0f, 4.0f, ""},    {85, 4.4f, 4.25f, ""},    {86, 4.8f, 4.5f, ""},    {87, 5.2f, 4.75f, ""},
    {88, 5.6f, 5.0f, ""},    {89, 6.2f, 5.25f, ""},    {90, 6.7f, 5.5f, ""},    {91, 7.3f, 5.75f, ""},
    {92, 8.0f, 6.0f, ""},    {93, 8.7f, 6.25f, ""},    {94, 9.5f, 6.5f, ""},    {95, 10.0f, 6.75f, ""},
    {96, 11.0f, 7.0f, ""},   {97, 12.0f, 7.25f, ""},   {98, 13.0f, 7.5f, ""},   {99, 15.0f, 7.75f, ""},
    {100, 16.0f, 8.0f, ""},  {101, 17.0f, 8.25f, ""},  {102, 19.0f, 8.5f, ""},  {103, 21.0f, 8.75f, ""},
    {104, 23.0f, 9.0f, ""},  {105, 25.0f, 9.25f, ""},  {106, 27.0f, 9.5f, ""},  {107, 29.0f, 9.75f, ""},
    {108, 32.0f, 10.0f, ""}, {109, 35.0f, 10.25f, ""}, {110, 38.0f, 10.5f, ""}, {111, 41.0f, 10.75f, ""},
    {112, 45.0f, 11.0f, ""}, {113, 49.0f, 11.25f, ""}, {114, 54.0f, 11.5f, ""}, {115, 59.0f, 11.75f, ""},
    {116, 64.0f, 12.0f, ""}, {117, 70.0f, 12.25f, ""}, {118, 76.0f, 12.5f, ""}, {119, 83.0f, 12.75f, ""},
    {120, 90.0f, 13.0f, ""}, {-1, 0.0f, 0.0f, ""},
};

// The third member is again (code - 68) / 4, but the second falls as the code rises, roughly 2 to
// the power of minus the third: code 60 gives -2.0 and 4.0, code 76 gives 2.0 and 0.25. From code
// 79 on the second member is 0.0, so 0.0 alone does not prove that the item was unknown, and only
// the third member tells these codes apart. There is no entry for code 37, so code 38 is at
// position 9 and position cannot be worked out as code - 28.
constexpr MTRCodeEntry kTable17[] = {
    {28, 960.0f, -10.0f, ""}, {29, 861.0f, -9.75f, ""},     {30, 724.0f, -9.5f, ""},
    {31, 609.0f, -9.25f, ""}, {32, 512.0f, -9.0f, ""},      {33, 431.0f, -8.75f, ""},
    {34, 362.0f, -8.5f, ""},  {35, 304.0f, -8.25f, ""},     {36, 256.0f, -8.0f, ""},
    {38, 181.0f, -7.5f, ""},  {39, 152.0f, -7.25f, ""},     {40, 128.0f, -7.0f, ""},
    {41, 108.0f, -6.75f, ""}, {42, 90.5f, -6.5f, ""},       {43, 76.1f, -6.25f, ""},
    {44, 64.0f, -6.0f, ""},   {45, 53.8f, -5.75f, ""},      {46, 45.3f, -5.5f, ""},
    {47, 38.1f, -5.25f, ""},  {48, 32.0f, -5.0f, ""},       {49, 26.9f, -4.75f, ""},
    {50, 22.6f, -4.5f, ""},   {51, 19.0f, -4.25f, ""},      {52, 16.0f, -4.0f, ""},
    {53, 13.5f, -3.75f, ""},  {54, 11.3f, -3.5f, ""},       {55, 9.51f, -3.25f, ""},
    {56, 8.0f, -3.0f, ""},    {57, 6.73f, -2.75f, ""},      {58, 5.66f, -2.5f, ""},
    {59, 4.76f, -2.25f, ""},  {60, 4.0f, -2.0f, ""},        {61, 3.36f, -1.75f, ""},
    {62, 2.83f, -1.5f, ""},   {63, 2.38f, -1.25f, ""},      {64, 2.0f, -1.0f, ""},
    {65, 1.68f, -0.75f, ""},  {66, 1.41f, -0.5f, ""},       {67, 1.19f, -0.25f, ""},
    {68, 1.0f, 0.0f, ""},     {69, 0.841f, 0.25f, ""},      {70, 0.707f, 0.5f, ""},
    {71, 0.595f, 0.75f, ""},  {72, 0.5f, 1.0f, ""},         {73, 0.42f, 1.25f, ""},
    {74, 0.354f, 1.5f, ""},   {75, 0.297f, 1.75f, ""},      {76, 0.25f, 2.0f, ""},
    {77, 0.21f, 2.25f, ""},   {78, 2.0f / 11.0f, 2.5f, ""}, {79, 0.0f, 2.75f, ""},
    {80, 0.0f, 3.0f, ""},     {81, 0.0f, 3.25f, ""},        {82, 0.0f, 3.5f, ""},
    {83, 0.0f, 3.75f, ""},    {84, 0.0f, 4.0f, ""},         {85, 0.0f, 4.25f, ""},
    {86, 0.0f, 4.5f, ""},     {87, 0.0f, 4.75f, ""},        {88, 0.0f, 5.0f, ""},
    {89, 0.0f, 5.25f, ""},    {90, 0.0f, 5.5f, ""},         {91, 0.0f, 5.75f, ""},
    {92, 0.0f, 6.0f, ""},     {93, 0.0f, 6.25f, ""},        {94, 0.0f, 6.5f, ""},
    {95, 0.0f, 6.75f, ""},    {96, 0.0f, 7.0f, ""},         {97, 0.0f, 7.25f, ""},
    {98, 0.0f, 7.5f, ""},     {99, 0.0f, 7.75f, ""},        {100, 0.0f, 8.0f, ""},
    {101, 0.0f, 8.25f, ""},   {102, 0.0f, 8.5f, ""},        {103, 0.0f, 8.75f, ""},
    {104, 0.0f, 9.0f, ""},    {105, 0.0f, 9.25f, ""},       {106, 0.0f, 9.5f, ""},
    {107, 0.0f, 9.75f, ""},   {108, 0.0f, 10.0f, ""},       {109, 0.0f, 10.25f, ""},
    {110, 0.0f, 10.5f, ""},   {111, 0.0f, 10.75f, ""},      {112, 0.0f, 11.0f, ""},
    {113, 0.0f, 11.25f, ""},  {114, 0.0f, 11.5f, ""},       {115, 0.0f, 11.75f, ""},
    {116, 0.0f, 12.0f, ""},   {117, 0.0f, 12.25f, ""},      {118, 0.0f, 12.5f, ""},
    {119, 0.0f, 12.75f, ""},  {120, 0.0f, 13.0f, ""},       {121, 0.0f, 13.25f, ""},
    {122, 0.0f, 13.5f, ""},   {123, 0.0f, 13.75f, ""},      {124, 0.0f, 14.0f, ""},
    {125, 0.0f, 14.25f, ""},  {126, 0.0f, 14.5f, ""},       {127, 0.0f, 14.75f, ""},
    {-1, 0.0f, 0.0f, ""},
};

// The third member keeps the (code - 68) / 4 rule, and the second roughly doubles with every four
// codes: 88 gives 100, 92 gives 200, 96 gives 400. The low codes are sparse, going 61, 64, 68, 72,
// 75 and then running without gaps to 117. Entries must be found by comparing codes; a search for
// 70, for example, runs through to the closing entry.
constexpr MTRCodeEntry kTable18[] = {
    {61, 1.0f, -1.75f, ""},     {64, 1.6f, -1.0f, ""},       {68, 3.0f, 0.0f, ""},
    {72, 6.2f, 1.0f, ""},       {75, 11.0f, 1.75f, ""},      {76, 12.0f, 2.0f, ""},
    {77, 15.0f, 2.25f, ""},     {78, 18.0f, 2.5f, ""},       {79, 21.0f, 2.75f, ""},
    {80, 25.0f, 3.0f, ""},      {81, 30.0f, 3.25f, ""},      {82, 35.0f, 3.5f, ""},
    {83, 42.0f, 3.75f, ""},     {84, 50.0f, 4.0f, ""},       {85, 59.0f, 4.25f, ""},
    {86, 71.0f, 4.5f, ""},      {87, 84.0f, 4.75f, ""},      {88, 100.0f, 5.0f, ""},
    {89, 120.0f, 5.25f, ""},    {90, 140.0f, 5.5f, ""},      {91, 170.0f, 5.75f, ""},
    {92, 200.0f, 6.0f, ""},     {93, 240.0f, 6.25f, ""},     {94, 280.0f, 6.5f, ""},
    {95, 340.0f, 6.75f, ""},    {96, 400.0f, 7.0f, ""},      {97, 480.0f, 7.25f, ""},
    {98, 570.0f, 7.5f, ""},     {99, 670.0f, 7.75f, ""},     {100, 800.0f, 8.0f, ""},
    {101, 950.0f, 8.25f, ""},   {102, 1100.0f, 8.5f, ""},    {103, 1300.0f, 8.75f, ""},
    {104, 1600.0f, 9.0f, ""},   {105, 1900.0f, 9.25f, ""},   {106, 2300.0f, 9.5f, ""},
    {107, 2700.0f, 9.75f, ""},  {108, 3200.0f, 10.0f, ""},   {109, 3800.0f, 10.25f, ""},
    {110, 4500.0f, 10.5f, ""},  {111, 5400.0f, 10.75f, ""},  {112, 6400.0f, 11.0f, ""},
    {113, 7600.0f, 11.25f, ""}, {114, 9100.0f, 11.5f, ""},   {115, 11000.0f, 11.75f, ""},
    {116, 13000.0f, 12.0f, ""}, {117, 16000.0f, 12.25f, ""}, {-1, 0.0f, 0.0f, ""},
};

// The second member is just the code, so the useful quantity is the third, (code - 68) / 4, which
// runs from -6.0 at code 44 to 6.0 at code 92. The closing entry shares its third member, 0.0,
// with code 68; the second member separates them, 0.0 against 68.0.
constexpr MTRCodeEntry kTable19[] = {
    {44, 44.0f, -6.0f, ""}, {45, 45.0f, -5.75f, ""}, {46, 46.0f, -5.5f, ""}, {47, 47.0f, -5.25f, ""},
    {48, 48.0f, -5.0f, ""}, {49, 49.0f, -4.75f, ""}, {50, 50.0f, -4.5f, ""}, {51, 51.0f, -4.25f, ""},
    {52, 52.0f, -4.0f, ""}, {53, 53.0f, -3.75f, ""}, {54, 54.0f, -3.5f, ""}, {55, 55.0f, -3.25f, ""},
    {56, 56.0f, -3.0f, ""}, {57, 57.0f, -2.75f, ""}, {58, 58.0f, -2.5f, ""}, {59, 59.0f, -2.25f, ""},
    {60, 60.0f, -2.0f, ""}, {61, 61.0f, -1.75f, ""}, {62, 62.0f, -1.5f, ""}, {63, 63.0f, -1.25f, ""},
    {64, 64.0f, -1.0f, ""}, {65, 65.0f, -0.75f, ""}, {66, 66.0f, -0.5f, ""}, {67, 67.0f, -0.25f, ""},
    {68, 68.0f, 0.0f, ""},  {69, 69.0f, 0.25f, ""},  {70, 70.0f, 0.5f, ""},  {71, 71.0f, 0.75f, ""},
    {72, 72.0f, 1.0f, ""},  {73, 73.0f, 1.25f, ""},  {74, 74.0f, 1.5f, ""},  {75, 75.0f, 1.75f, ""},
    {76, 76.0f, 2.0f, ""},  {77, 77.0f, 2.25f, ""},  {78, 78.0f, 2.5f, ""},  {79, 79.0f, 2.75f, ""},
    {80, 80.0f, 3.0f, ""},  {81, 81.0f, 3.25f, ""},  {82, 82.0f, 3.5f, ""},  {83, 83.0f, 3.75f, ""},
    {84, 84.0f, 4.0f, ""},  {85, 85.0f, 4.25f, ""},  {86, 86.0f, 4.5f, ""},  {87, 87.0f, 4.75f, ""},
    {88, 88.0f, 5.0f, ""},  {89, 89.0f, 5.25f, ""},  {90, 90.0f, 5.5f, ""},  {91, 91.0f, 5.75f, ""},
    {92, 92.0f, 6.0f, ""},  {-1, 0.0f, 0.0f, ""},
};

// A two-way choice in which 0 is a real setting, leaving the decision to the algorithm. Unknown is
// 2.0, so treating any non-zero value as "Print Regardless" would also catch items that were not
// read.
constexpr MTRCodeEntry kTable20[] = {
    {0, 0.0f, 0.0f, "Algorithm Decision"},
    {1, 1.0f, 0.0f, "Print Regardless"},
    {-1, 2.0f, 0.0f, ""},
};

// Same shape as kTable20: compare with 1.0 to detect a request, because the closing value 2.0 is
// non-zero too.
constexpr MTRCodeEntry kTable21[] = {
    {0, 0.0f, 0.0f, "No Makeover Requested"},
    {1, 1.0f, 0.0f, "Makeover Requested"},
    {-1, 2.0f, 0.0f, ""},
};

// Codes 0 to 2 choose the order of the date parts, while 3 suppresses the output altogether. Code
// 3 must be handled before a format is picked.
constexpr MTRCodeEntry kTable22[] = {
    {0, 0.0f, 0.0f, "Month, Day, Year"},
    {1, 1.0f, 0.0f, "Day, Month, Year"},
    {2, 2.0f, 0.0f, "Year, Month, Day"},
    {3, 3.0f, 0.0f, "No Printed Output"},
    {-1, 4.0f, 0.0f, ""},
};

// Code 3 suppresses the output as in kTable22, but code 0 is undefined here, whereas there it is a
// valid order. A zero value is therefore usable for the date and not for the time.
constexpr MTRCodeEntry kTable23[] = {
    {0, 0.0f, 0.0f, "Undefined"},
    {1, 1.0f, 0.0f, "Hours, Minutes (00:00 - 23:59)"},
    {2, 2.0f, 0.0f, "Hours, Minutes (am, pm)"},
    {3, 3.0f, 0.0f, "No Printed Output"},
    {-1, 4.0f, 0.0f, ""},
};

// Codes 1 to 3 line up with the C, H and P frames of kTable1, but code 0 defers to the camera's
// own value instead of being not permitted. Resolving a 0 needs the camera reading as well.
constexpr MTRCodeEntry kTable24[] = {
    {0, 0.0f, 0.0f, "Use Camera Value"},
    {1, 1.0f, 0.0f, "C"},
    {2, 2.0f, 0.0f, "H"},
    {3, 3.0f, 0.0f, "P"},
    {-1, 4.0f, 0.0f, ""},
};

// Matches kTable12 from code 1 upwards; just code 0 differs, as it sends the reader back to the
// camera value. Code 7 is an explicit "Unknown" and does not defer to the camera.
constexpr MTRCodeEntry kTable25[] = {
    {0, 0.0f, 0.0f, "Use Camera Value"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Undefined"},
    {3, 3.0f, 0.0f, "Undefined"},
    {4, 4.0f, 0.0f, "Daylight (natural lighting)"},
    {5, 5.0f, 0.0f, "Tungsten"},
    {6, 6.0f, 0.0f, "Fluorescent"},
    {7, 7.0f, 0.0f, "Unknown"},
    {-1, 8.0f, 0.0f, ""},
};

// Holds the same entries as kTable11 under its own table number, so a change meant for both has to
// be made twice.
constexpr MTRCodeEntry kTable26[] = {
    {0, 0.0f, 0.0f, "Off \"O\""},
    {1, 1.0f, 0.0f, "Start \"S\", Prewind Camera"},
    {2, 2.0f, 0.0f, "Start \"S\", Normal wind Camera"},
    {3, 3.0f, 0.0f, "End \"E\""},
    {-1, 4.0f, 0.0f, ""},
};

// The codes behave like two flags: 1 is front, 2 is back, and 3, being 1 + 2, is both. The closing
// 4.0 lies outside that pattern and should be ruled out before testing bits.
constexpr MTRCodeEntry kTable27[] = {
    {0, 0.0f, 0.0f, "Do Not Print"},
    {1, 1.0f, 0.0f, "Print on Front"},
    {2, 2.0f, 0.0f, "Print on Back"},
    {3, 3.0f, 0.0f, "Print on Front and Back"},
    {-1, 4.0f, 0.0f, ""},
};

constexpr MTRCodeEntry kTable28[] = {
    {0, 0.0f, 0.0f, "Not a camera feature"},
    {1, 1.0f, 0.0f, "Undefined"},
    {2, 2.0f, 0.0f, "Undefined"},
    {3, 3.0f, 0.0f, "Undefined"},
    {4, 4.0f, 0.0f, "Top of image away from perforations"},
    {5, 5.0f, 0.0f, "Top of image toward leader"},
    {6, 6.0f, 0.0f, "Top of image toward leader"},
    {7, 7.0f, 0.0f, "Top of image toward perforations"},
    {-1, 8.0f, 0.0f, ""},
};

// Entry for entry the same as kTable27, kept under a separate number so that either can be
// selected by index.
constexpr MTRCodeEntry kTable29[] = {
    {0, 0.0f, 0.0f, "Do Not Print"},
    {1, 1.0f, 0.0f, "Print on Front"},
    {2, 2.0f, 0.0f, "Print on Back"},
    {3, 3.0f, 0.0f, "Print on Front and Back"},
    {-1, 4.0f, 0.0f, ""},
};

// Has an entry for every code from 0 to 99, but surfaces are named just from 17 to 27, with 16 for
// not defined and 99 for any surface. The closing entry does not use the next free number: its
// value is 16.0, so an item that was not read looks the same by value as one read with code 16.
constexpr MTRCodeEntry kTable30[] = {
    {0, 0.0f, 0.0f, "Reserved"},
    {1, 1.0f, 0.0f, "Reserved"},
    {2, 2.0f, 0.0f, "Reserved"},
    {3, 3.0f, 0.0f, "Reserved"},
    {4, 4.0f, 0.0f, "Reserved"},
    {5, 5.0f, 0.0f, "Reserved"},
    {6, 6.0f, 0.0f, "Reserved"},
    {7, 7.0f, 0.0f, "Reserved"},
    {8, 8.0f, 0.0f, "Reserved"},
    {9, 9.0f, 0.0f, "Reserved"},
    {10, 10.0f, 0.0f, "Reserved"},
    {11, 11.0f, 0.0f, "Reserved"},
    {12, 12.0f, 0.0f, "Reserved"},
    {13, 13.0f, 0.0f, "Reserved"},
    {14, 14.0f, 0.0f, "Reserved"},
    {15, 15.0f, 0.0f, "Reserved"},
    {16, 16.0f, 0.0f, "Not Defined"},
    {17, 17.0f, 0.0f, "Matte"},
    {18, 18.0f, 0.0f, "Semi Matte"},
    {19, 19.0f, 0.0f, "Glossy"},
    {20, 20.0f, 0.0f, "Smooth"},
    {21, 21.0f, 0.0f, "Ultra Smooth"},
    {22, 22.0f, 0.0f, "Fine Grained"},
    {23, 23.0f, 0.0f, "Silk"},
    {24, 24.0f, 0.0f, "Luster"},
    {25, 25.0f, 0.0f, "Deep Matte"},
    {26, 26.0f, 0.0f, "High Gloss"},
    {27, 27.0f, 0.0f, "Other"},
    {28, 28.0f, 0.0f, "Reserved"},
    {29, 29.0f, 0.0f, "Reserved"},
    {30, 30.0f, 0.0f, "Reserved"},
    {31, 31.0f, 0.0f, "Reserved"},
    {32, 32.0f, 0.0f, "Reserved"},
    {33, 33.0f, 0.0f, "Reserved"},
    {34, 34.0f, 0.0f, "Reserved"},
    {35, 35.0f, 0.0f, "Reserved"},
    {36, 36.0f, 0.0f, "Reserved"},
    {37, 37.0f, 0.0f, "Reserved"},
    {38, 38.0f, 0.0f, "Reserved"},
    {39, 39.0f, 0.0f, "Reserved"},
    {40, 40.0f, 0.0f, "Reserved"},
    {41, 41.0f, 0.0f, "Reserved"},
    {42, 42.0f, 0.0f, "Reserved"},
    {43, 43.0f, 0.0f, "Reserved"},
    {44, 44.0f, 0.0f, "Reserved"},
    {45, 45.0f, 0.0f, "Reserved"},
    {46, 46.0f, 0.0f, "Reserved"},
    {47, 47.0f, 0.0f, "Reserved"},
    {48, 48.0f, 0.0f, "Reserved"},
    {49, 49.0f, 0.0f, "Reserved"},
    {50, 50.0f, 0.0f, "Reserved"},
    {51, 51.0f, 0.0f, "Reserved"},
    {52, 52.0f, 0.0f, "Reserved"},
    {53, 53.0f, 0.0f, "Reserved"},
    {54, 54.0f, 0.0f, "Reserved"},
    {55, 55.0f, 0.0f, "Reserved"},
    {56, 56.0f, 0.0f, "Reserved"},
    {57, 57.0f, 0.0f, "Reserved"},
    {58, 58.0f, 0.0f, "Reserved"},
    {59, 59.0f, 0.0f, "Reserved"},
    {60, 60.0f, 0.0f, "Reserved"},
    {61, 61.0f, 0.0f, "Reserved"},
    {62, 62.0f, 0.0f, "Reserved"},
    {63, 63.0f, 0.0f, "Reserved"},
    {64, 64.0f, 0.0f, "Reserved"},
    {65, 65.0f, 0.0f, "Reserved"},
    {66, 66.0f, 0.0f, "Reserved"},
    {67, 67.0f, 0.0f, "Reserved"},
    {68, 68.0f, 0.0f, "Reserved"},
    {69, 69.0f, 0.0f, "Reserved"},
    {70, 70.0f, 0.0f, "Reserved"},
    {71, 71.0f, 0.0f, "Reserved"},
    {72, 72.0f, 0.0f, "Reserved"},
    {73, 73.0f, 0.0f, "Reserved"},
    {74, 74.0f, 0.0f, "Reserved"},
    {75, 75.0f, 0.0f, "Reserved"},
    {76, 76.0f, 0.0f, "Reserved"},
    {77, 77.0f, 0.0f, "Reserved"},
    {78, 78.0f, 0.0f, "Reserved"},
    {79, 79.0f, 0.0f, "Reserved"},
    {80, 80.0f, 0.0f, "Reserved"},
    {81, 81.0f, 0.0f, "Reserved"},
    {82, 82.0f, 0.0f, "Reserved"},
    {83, 83.0f, 0.0f, "Reserved"},
    {84, 84.0f, 0.0f, "Reserved"},
    {85, 85.0f, 0.0f, "Reserved"},
    {86, 86.0f, 0.0f, "Reserved"},
    {87, 87.0f, 0.0f, "Reserved"},
    {88, 88.0f, 0.0f, "Reserved"},
    {89, 89.0f, 0.0f, "Reserved"},
    {90, 90.0f, 0.0f, "Reserved"},
    {91, 91.0f, 0.0f, "Reserved"},
    {92, 92.0f, 0.0f, "Reserved"},
    {93, 93.0f, 0.0f, "Reserved"},
    {94, 94.0f, 0.0f, "Reserved"},
    {95, 95.0f, 0.0f, "Reserved"},
    {96, 96.0f, 0.0f, "Reserved"},
    {97, 97.0f, 0.0f, "Reserved"},
    {98, 98.0f, 0.0f, "Reserved"},
    {99, 99.0f, 0.0f, "Don't Care"},
    {-1, 16.0f, 0.0f, ""},
};

// Covers 0 to 99 without gaps: 1 is not defined, 2 to 27 are paper sizes, and 0 and 28 to 99 are
// reserved. The closing value is 1.0, the same as code 1, so a missing size and an explicitly
// undefined one cannot be told apart by value. The codes are plain ordinals, not measurements;
// code 7 is the four inch entry.
constexpr MTRCodeEntry kTable31[] = {
    {0, 0.0f, 0.0f, "Reserved"},
    {1, 1.0f, 0.0f, "PSZ_NOT_DEFINED"},
    {2, 2.0f, 0.0f, "PSZ_TWO_FIVE_IN"},
    {3, 3.0f, 0.0f, "PSZ_THREE_IN"},
    {4, 4.0f, 0.0f, "PSZ_THREE_TWOFIVE_IN"},
    {5, 5.0f, 0.0f, "PSZ_THREE_FIVE_IN"},
    {6, 6.0f, 0.0f, "PSZ_THREE_SEVENFIVE_IN"},
    {7, 7.0f, 0.0f, "PSZ_FOUR_IN"},
    {8, 8.0f, 0.0f, "PSZ_FOUR_TWOFIVE_IN"},
    {9, 9.0f, 0.0f, "PSZ_FOUR_FIVE_IN"},
    {10, 10.0f, 0.0f, "PSZ_FOUR_SEVENFIVE_IN"},
    {11, 11.0f, 0.0f, "PSZ_FIVE_IN"},
    {12, 12.0f, 0.0f, "PSZ_SIX_IN"},
    {13, 13.0f, 0.0f, "PSZ_ONESIXTYFIVE_MM"},
    {14, 14.0f, 0.0f, "PSZ_SEVEN_IN"},
    {15, 15.0f, 0.0f, "PSZ_EIGHT_IN_CHP"},
    {16, 16.0f, 0.0f, "PSZ_EIGHT_IN_EIGHT_BY_TEN"},
    {17, 17.0f, 0.0f, "PSZ_TEN_IN"},
    {18, 18.0f, 0.0f, "PSZ_TWOFIFTYFOUR_MM"},
    {19, 19.0f, 0.0f, "PSZ_ELEVEN_IN_CHP"},
    {20, 20.0f, 0.0f, "PSZ_ELEVEN_IN_ELEVEN_BY_FOURTEEN"},
    {21, 21.0f, 0.0f, "PSZ_TWELVE_IN"},
    {22, 22.0f, 0.0f, "PSZ_THREEFIFTYSIX_MM"},
    {23, 23.0f, 0.0f, "PSZ_SIXTEEN_IN_CH"},
    {24, 24.0f, 0.0f, "PSZ_SIXTEEN_IN_SIXTEEN_BY_TWENTY"},
    {25, 25.0f, 0.0f, "PSZ_FOURFIFTYSEVEN_MM"},
    {26, 26.0f, 0.0f, "PSZ_TWENTY_IN"},
    {27, 27.0f, 0.0f, "PSZ_TWENTYFOUR_IN"},
    {28, 28.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {29, 29.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {30, 30.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {31, 31.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {32, 32.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {33, 33.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {34, 34.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {35, 35.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {36, 36.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {37, 37.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {38, 38.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {39, 39.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {40, 40.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {41, 41.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {42, 42.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {43, 43.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {44, 44.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {45, 45.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {46, 46.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {47, 47.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {48, 48.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {49, 49.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {50, 50.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {51, 51.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {52, 52.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {53, 53.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {54, 54.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {55, 55.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {56, 56.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {57, 57.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {58, 58.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {59, 59.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {60, 60.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {61, 61.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {62, 62.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {63, 63.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {64, 64.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {65, 65.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {66, 66.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {67, 67.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {68, 68.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {69, 69.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {70, 70.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {71, 71.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {72, 72.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {73, 73.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {74, 74.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {75, 75.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {76, 76.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {77, 77.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {78, 78.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {79, 79.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {80, 80.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {81, 81.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {82, 82.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {83, 83.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {84, 84.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {85, 85.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {86, 86.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {87, 87.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {88, 88.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {89, 89.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {90, 90.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {91, 91.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {92, 92.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {93, 93.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {94, 94.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {95, 95.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {96, 96.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {97, 97.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {98, 98.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {99, 99.0f, 0.0f, "PSZ_RESERVERD_28_99"},
    {-1, 1.0f, 0.0f, ""},
};

// Uses the codes and the quarter steps of kTable16, and its second member agrees except at code
// 61, which has 0.56 here and 0.55 there. Pointing both table numbers at one array would therefore
// change a result.
constexpr MTRCodeEntry kTable32[] = {
    {60, 0.5f, -2.0f, ""},   {61, 0.56f, -1.75f, ""},  {62, 0.59f, -1.5f, ""},  {63, 0.65f, -1.25f, ""},
    {64, 0.71f, -1.0f, ""},  {65, 0.77f, -0.75f, ""},  {66, 0.84f, -0.5f, ""},  {67, 0.92f, -0.25f, ""},
    {68, 1.0f, 0.0f, ""},    {69, 1.1f, 0.25f, ""},    {70, 1.2f, 0.5f, ""},    {71, 1.3f, 0.75f, ""},
    {72, 1.4f, 1.0f, ""},    {73, 1.5f, 1.25f, ""},    {74, 1.7f, 1.5f, ""},    {75, 1.8f, 1.75f, ""},
    {76, 2.0f, 2.0f, ""},    {77, 2.2f, 2.25f, ""},    {78, 2.4f, 2.5f, ""},    {79, 2.6f, 2.75f, ""},
    {80, 2.8f, 3.0f, ""},    {81, 3.1f, 3.25f, ""},    {82, 3.4f, 3.5f, ""},    {83, 3.7f, 3.75f, ""},
    {84, 4.0f, 4.0f, ""},    {85, 4.4f, 4.25f, ""},    {86, 4.8f, 4.5f, ""},    {87, 5.2f, 4.75f, ""},
    {88, 5.6f, 5.0f, ""},    {89, 6.2f, 5.25f, ""},    {90, 6.7f, 5.5f, ""},    {91, 7.3f, 5.75f, ""},
    {92, 8.0f, 6.0f, ""},    {93, 8.7f, 6.25f, ""},    {94, 9.5f, 6.5f, ""},    {95, 10.0f, 6.75f, ""},
    {96, 11.0f, 7.0f, ""},   {97, 12.0f, 7.25f, ""},   {98, 13.0f, 7.5f, ""},   {99, 15.0f, 7.75f, ""},
    {100, 16.0f, 8.0f, ""},  {101, 17.0f, 8.25f, ""},  {102, 19.0f, 8.5f, ""},  {103, 21.0f, 8.75f, ""},
    {104, 23.0f, 9.0f, ""},  {105, 25.0f, 9.25f, ""},  {106, 27.0f, 9.5f, ""},  {107, 29.0f, 9.75f, ""},
    {108, 32.0f, 10.0f, ""}, {109, 35.0f, 10.25f, ""}, {110, 38.0f, 10.5f, ""}, {111, 41.0f, 10.75f, ""},
    {112, 45.0f, 11.0f, ""}, {113, 49.0f, 11.25f, ""}, {114, 54.0f, 11.5f, ""}, {115, 59.0f, 11.75f, ""},
    {116, 64.0f, 12.0f, ""}, {117, 70.0f, 12.25f, ""}, {118, 76.0f, 12.5f, ""}, {119, 83.0f, 12.75f, ""},
    {120, 90.0f, 13.0f, ""}, {-1, 0.0f, 0.0f, ""},
};

// Position n holds kTable n, and position 0 is a null filler that lets table numbers start at 1.
// The order is thus part of the interface: a new table goes at the end, together with a higher
// MTR_CODE_TABLE_COUNT. If the count is raised without a new entry, the extra position becomes
// null; if it is too small for the list, the array does not compile.
constexpr const MTRCodeEntry* kTables[MTR_CODE_TABLE_COUNT + 1] = {
    nullptr,  kTable1,  kTable2,  kTable3,  kTable4,  kTable5,  kTable6,  kTable7,  kTable8,
    kTable9,  kTable10, kTable11, kTable12, kTable13, kTable14, kTable15, kTable16, kTable17,
    kTable18, kTable19, kTable20, kTable21, kTable22, kTable23, kTable24, kTable25, kTable26,
    kTable27, kTable28, kTable29, kTable30, kTable31, kTable32,
};

} // namespace

// Returns the first entry of the numbered table, or null for 0 and for a number past the last
// table, so callers must check before reading. The pointer refers to static constant data: it
// stays valid for the whole run and must not be freed.
const MTRCodeEntry* MTRCodeTable(uint32_t index)
{
    // The comparison is <= because the array has one position more than there are tables; with <
    // the last table could not be reached. The index is unsigned, so a negative number passed in
    // becomes very large and ends in the null branch.
    return index <= MTR_CODE_TABLE_COUNT ? kTables[index] : nullptr;
}
