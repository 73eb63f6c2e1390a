/*
 * Drives the flat DX_ functions from outside, through a context handle, and checks their return
 * codes and the record they fill in. Most tests build a strip, wrap it in a Context and then call
 * in the order the interface expects: create, settings, decode, read the result. The early tests
 * use a uniform strip, because only the codes returned matter there; the tests that need a
 * readable barcode paint one. The log sink is shared by the whole process and not owned by a
 * context, so a test that sets it affects whatever runs while it stays set. The parameterised
 * suite at the end runs the full sequence on extreme sizes.
 */
#include "LogCapture.h"
#include "StripFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace edgestrip;

namespace
{

// A strip of the given size whose descriptor the tests may spoil.
struct Strip
{
    std::vector<uint32_t> pixels;
    ALGImage image{};

    // pPixels points into this object's own vector, so the vector must not be resized afterwards,
    // and a copy of a Strip would still point at the original's pixels. The byte size is four per
    // pixel: 100 by 200 gives 80000.
    Strip(uint32_t width, uint32_t height) : pixels(size_t(width) * height, 0x20020020u)
    {
        image.dwFlags = 0x4F;
        image.dwFormat = ALG_FORMAT_PACKED30;
        image.nWidth = width;
        image.nHeight = height;
        image.pPixels = pixels.data();
        image.nByteSize = uint32_t(pixels.size() * 4);
    }
};

// Owns a context for the length of a test.
struct Context
{
    // May be null when creation is refused; the destructor passes it on anyway, since destroying a
    // null handle returns 0. Copying a Context would destroy the same handle twice.
    DX_HANDLE handle;
    explicit Context(const ALGImage* image) : handle(DX_create_context(image)) {}
    ~Context() { DX_destroy_context(handle); }
};

// One way to break a valid descriptor. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct Refusal
{
    std::string name;
    std::function<void(ALGImage&)> spoil;
};

class CreateRefuses : public ::testing::TestWithParam<Refusal>
{
};

// The strip starts out acceptable and spoil then edits its descriptor, so the refusal comes from
// that edit. The null handle must also be tolerated by the calls that follow it.
TEST_P(CreateRefuses, ReturnsNull)
{
    Strip strip(100, 200);
    GetParam().spoil(strip.image);
    const DX_HANDLE handle = DX_create_context(&strip.image);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(DX_verify_context(handle), DX_ERR_CONTEXT);
    DX_destroy_context(handle);
}

// The three flag cases each clear one bit of the accepted 0x4F: bit 0 gives 0x4E, bit 3 gives 0x47
// and bit 6 gives 0x0F. The byte size case is a single pixel short, 79996 instead of 80000.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, CreateRefuses,
    ::testing::Values(Refusal{"FormatBitMissing", [](ALGImage& i) { i.dwFlags = 0x4E; }},
                      Refusal{"PixelsBitMissing", [](ALGImage& i) { i.dwFlags = 0x47; }},
                      Refusal{"ByteSizeBitMissing", [](ALGImage& i) { i.dwFlags = 0x0F; }},
                      Refusal{"OtherFormat", [](ALGImage& i) { i.dwFormat = ALG_FORMAT_PLANAR16; }},
                      Refusal{"ZeroByteSize", [](ALGImage& i) { i.nByteSize = 0; }},
                      Refusal{"ZeroWidth", [](ALGImage& i) { i.nWidth = 0; }},
                      Refusal{"ZeroHeight", [](ALGImage& i) { i.nHeight = 0; }},
                      Refusal{"WiderThanHigh", [](ALGImage& i) { i.nWidth = 201; }},
                      Refusal{"ByteSizeShorterThanImage", [](ALGImage& i) { i.nByteSize -= 4; }},
                      Refusal{"NullPixels", [](ALGImage& i) { i.pPixels = nullptr; }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(DxInterfaceTest, CreateRefusesNullDescriptor)
{
    EXPECT_EQ(DX_create_context(nullptr), nullptr);
}

// Pins the shape limit: width may equal height but not exceed it. 1000 by 1000 passes, while 1000
// by 999 fails although its byte size matches. The flags may also carry more bits than the
// required ones, as 0xCF does.
TEST(DxInterfaceTest, CreateAcceptsFullFlagsAndSquareStrip)
{
    Strip strip(1000, 1000);
    strip.image.dwFlags = 0xCF;
    Context context(&strip.image);
    ASSERT_NE(context.handle, nullptr);
    EXPECT_EQ(DX_verify_context(context.handle), 0);
    Strip lower(1000, 999);
    lower.image.nWidth = 1000;
    lower.image.nHeight = 999;
    EXPECT_EQ(DX_create_context(&lower.image), nullptr);
}

TEST(DxInterfaceTest, NullHandleIsRefusedEverywhere)
{
    SDxCode result{};
    EXPECT_EQ(DX_verify_context(nullptr), DX_ERR_CONTEXT);
    EXPECT_EQ(DX_set_film_type(nullptr, 0), DX_ERR_CONTEXT);
    EXPECT_EQ(DX_set_interface_max(nullptr, 10), DX_ERR_CONTEXT);
    EXPECT_EQ(DX_set_debug(nullptr, 1), DX_ERR_CONTEXT);
    EXPECT_EQ(DX_set_callback(nullptr, 2, nullptr), DX_ERR_CONTEXT);
    EXPECT_EQ(DX_find_and_decode(nullptr), DX_ERR_CONTEXT);
    EXPECT_EQ(DX_get_barcode(nullptr, &result), DX_ERR_CONTEXT);
    // With both arguments null the result pointer is reported, so it is checked before the handle.
    EXPECT_EQ(DX_get_barcode(nullptr, nullptr), DX_ERR_NULL_RESULT);
    EXPECT_EQ(DX_destroy_context(nullptr), 0);
}

// Values are tried on both sides of the limits: interface max refuses 0 and 100 but takes 99, and
// callback kinds -1 and 3 fall outside the accepted range. A null callback is a valid value, which
// empties the slot.
TEST(DxInterfaceTest, SettersCheckTheirValues)
{
    Strip strip(100, 200);
    Context context(&strip.image);
    EXPECT_EQ(DX_set_film_type(context.handle, 2), DX_ERR_FILM_TYPE);
    EXPECT_EQ(DX_set_film_type(context.handle, -1), DX_ERR_FILM_TYPE);
    EXPECT_EQ(DX_set_film_type(context.handle, DX_FILM_APS), 0);
    EXPECT_EQ(DX_set_interface_max(context.handle, 0), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_set_interface_max(context.handle, 100), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_set_interface_max(context.handle, 99), 0);
    EXPECT_EQ(DX_set_debug(context.handle, 2), 0);
    EXPECT_EQ(DX_set_callback(context.handle, 3, nullptr), DX_ERR_CALLBACK_KIND);
    EXPECT_EQ(DX_set_callback(context.handle, -1, nullptr), DX_ERR_CALLBACK_KIND);
    EXPECT_EQ(DX_set_callback(context.handle, 0, nullptr), 0);
    EXPECT_EQ(DX_set_callback(context.handle, 1, nullptr), 0);
}

// Before a decode there is no record to read, but a decode that finds no barcode still counts as a
// success and yields an empty one.
TEST(DxInterfaceTest, ResultNeedsADecodeAndARecord)
{
    Strip strip(100, 200);
    Context context(&strip.image);
    SDxCode result{};
    EXPECT_EQ(DX_get_barcode(context.handle, nullptr), DX_ERR_NULL_RESULT);
    EXPECT_EQ(DX_get_barcode(context.handle, &result), DX_ERR_NOT_DECODED);
    ASSERT_EQ(DX_find_and_decode(context.handle), 0);
    // Junk is put in first to prove that the call overwrites the caller's record even when nothing
    // was found.
    result.dwFlags = 0xFFFF;
    result.nProductClass = 42;
    EXPECT_EQ(DX_get_barcode(context.handle, &result), 0);
    EXPECT_EQ(result.dwFlags, 0u);
    EXPECT_EQ(result.nProductClass, 0);
}

// After a decode the film type, interface max and debug setting are frozen, while callbacks can
// still be changed and the decode itself may be repeated. Comparing the two records shows that the
// refused values left no trace.
TEST(DxInterfaceTest, SettersRefuseAfterDecodeAndKeepTheirValues)
{
    EdgeStrip strip(200, 3000);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(Side::Left, 200);
    paintFilm135(painter, 200, 3000, film);
    ALGImage image = strip.descriptor();
    Context context(&image);
    ASSERT_EQ(DX_find_and_decode(context.handle), 0);
    SDxCode first{};
    ASSERT_EQ(DX_get_barcode(context.handle, &first), 0);
    EXPECT_EQ(first.dwFlags, 0x31Fu);

    EXPECT_EQ(DX_set_film_type(context.handle, DX_FILM_APS), DX_ERR_ALREADY_DECODED);
    EXPECT_EQ(DX_set_interface_max(context.handle, 40), DX_ERR_ALREADY_DECODED);
    EXPECT_EQ(DX_set_debug(context.handle, 1), DX_ERR_ALREADY_DECODED);
    EXPECT_EQ(DX_set_callback(context.handle, 0, nullptr), 0);

    // Decoding again reads the same strip with the same (135) settings.
    ASSERT_EQ(DX_find_and_decode(context.handle), 0);
    SDxCode second{};
    ASSERT_EQ(DX_get_barcode(context.handle, &second), 0);
    EXPECT_EQ(0, std::memcmp(&first, &second, sizeof(SDxCode)));
}

// The strip must be wider than interface max, which is 60 here without being set: a width of 60
// fails, and 61 passes in the suite below. The failure is stored in the context, so verify
// succeeds before the decode and reports the error from then on.
TEST(DxInterfaceTest, StripNoWiderThanInterfaceMaxFailsTheDecode)
{
    Strip strip(60, 400);
    Context context(&strip.image);
    EXPECT_EQ(DX_verify_context(context.handle), 0);
    EXPECT_EQ(DX_find_and_decode(context.handle), DX_ERR_INTERFACE_MAX);
    SDxCode result{};
    EXPECT_EQ(DX_get_barcode(context.handle, &result), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_verify_context(context.handle), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_set_film_type(context.handle, 0), DX_ERR_INTERFACE_MAX);
    // Every function verifies first, so the refusal shows everywhere.
    EXPECT_EQ(DX_set_interface_max(context.handle, 10), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_set_debug(context.handle, 1), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_set_callback(context.handle, 0, nullptr), DX_ERR_INTERFACE_MAX);
    EXPECT_EQ(DX_find_and_decode(context.handle), DX_ERR_INTERFACE_MAX);

    Strip narrow(30, 400);
    Context narrowContext(&narrow.image);
    EXPECT_EQ(DX_find_and_decode(narrowContext.handle), DX_ERR_INTERFACE_MAX);

    // Lowering the limit has to happen before the first decode, so a new context is needed; the
    // failed one refuses even a value that would fit. With 50 the same 60-column strip decodes.
    Context narrower(&strip.image);
    EXPECT_EQ(DX_set_interface_max(narrower.handle, 50), 0);
    EXPECT_EQ(DX_find_and_decode(narrower.handle), 0);
    EXPECT_EQ(DX_get_barcode(narrower.handle, &result), 0);
}

TEST(DxInterfaceTest, ContextKeepsItsOwnCopyOfTheStrip)
{
    EdgeStrip strip(200, 3000);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(Side::Left, 200);
    paintFilm135(painter, 200, 3000, film);
    ALGImage image = strip.descriptor();
    Context context(&image);
    // Wiping the caller's pixels between create and decode would lose the barcode if the context
    // still read from them.
    std::fill(strip.pixels().begin(), strip.pixels().end(), 0u);
    ASSERT_EQ(DX_find_and_decode(context.handle), 0);
    SDxCode result{};
    ASSERT_EQ(DX_get_barcode(context.handle, &result), 0);
    EXPECT_EQ(result.nProductClass, film.productClass);
}

TEST(DxInterfaceTest, LogSinkSlotOutlivesTheContextAndCanBeEmptied)
{
    {
        // Declared before the context, so it is destroyed after it and sees everything the context
        // logs. The sink was set before this context existed, which shows that the slot is not
        // tied to one.
        dxtest::LogCapture log;
        Strip strip(100, 200);
        Context context(&strip.image);
        DX_find_and_decode(context.handle);
        EXPECT_TRUE(log.contains("PAS DE CODE BARRE DX DETECTE", 2));
        for (const dxtest::LoggedLine& line : log.lines())
            EXPECT_EQ(line.module, "");
    }
    // The capture emptied the slot again: nothing is logged any more.
    dxtest::LogCapture probe;
    Strip strip(100, 200);
    Context context(&strip.image);
    // Kind 2 is the log sink. Emptying it through this context cuts off the probe, which was
    // installed separately.
    DX_set_callback(context.handle, 2, nullptr);
    DX_find_and_decode(context.handle);
    EXPECT_TRUE(probe.lines().empty());
}

} // namespace

namespace
{

// A strip size with the interface max to decode it with. Width must stay above interfaceMax and
// must not exceed height, or the decode would be refused instead of exercised.
struct OddStrip
{
    int width;
    int height;
    int interfaceMax;
};

class OddStripTest : public ::testing::TestWithParam<OddStrip>
{
};

// Small, narrow or short strips full of noise and partial codes stay inside
// their buffers (checked by the sanitizers) and decode to a plain result.
TEST_P(OddStripTest, DecodesWithinBounds)
{
    const OddStrip& s = GetParam();
    EdgeStrip strip(s.width, s.height);
    EdgeStripPainter painter(strip);
    Film135 film;
    // Keeps the track near the left border and within the strip: a width of 2 gives column 2, the
    // right-hand edge.
    film.track.interfaceTop = film.track.interfaceBottom = std::min(8, s.width);
    film.shortCodes = true;
    // Starts the painting above the strip, so that its beginning is cut off.
    film.firstRow = -40;
    paintFilm135(painter, s.width, s.height, film);
    // The second argument comes from the size alone, 61 by 61 giving 1952, so repeated runs make
    // the same call.
    painter.addNoise(60.0, uint32_t(s.width * 31 + s.height));
    for (int filmType : {DX_FILM_135, DX_FILM_APS})
    {
        // Each film type gets a fresh context inside decodeStrip, because the type cannot be
        // changed once a context has decoded.
        const dxtest::Decoded decoded = dxtest::decodeStrip(strip, filmType, s.interfaceMax);
        EXPECT_EQ(decoded.code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OddStripTest,
                         ::testing::Values(OddStrip{2, 2, 1}, OddStrip{2, 700, 1}, OddStrip{61, 61, 60},
                                           OddStrip{61, 1500, 60}, OddStrip{70, 3000, 12},
                                           OddStrip{16, 16, 15}),
                         [](const ::testing::TestParamInfo<OddStrip>& info)
                         {
                             // Builds names such as W61H1500Max60, which stay unique because they
                             // hold all three values.
                             return std::string("W")
                                 .append(std::to_string(info.param.width))
                                 .append("H")
                                 .append(std::to_string(info.param.height))
                                 .append("Max")
                                 .append(std::to_string(info.param.interfaceMax));
                         });

} // namespace
