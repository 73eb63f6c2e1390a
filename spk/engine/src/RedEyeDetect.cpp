// Red-eye detection: red blobs near a point, or the best one or two of a
// region, left as the defect map and a list of candidate blobs.

#include "BitMap.h"
#include "Frame.h"
#include "RedEye.h"
#include "Trapezoid.h"
#include "Variants.h"

#include <cmath>
#include <numbers>

namespace dre
{
namespace
{

// Working state of one detection run, passed through the steps. planes, maps and blobs lie in the
// blocks of the context's detection table, so nothing here is freed. maps[1] starts as the red
// pixels and, in a region, ends as the union of the accepted blobs. maps[2] takes first growths,
// maps[3] refined growths and then the result, and maps[4] is the extra map handed to the growth
// calls.
struct Detection
{
    DreContext* context;
    const void* image;
    DreGeometry layout;
    EyeWindow window;
    Sample* planes;
    DreBitMap* maps[5]; // maps[1..4]
    DreBlob* blobs;
    Redness redness;
};

// Takes the window from the context's current region, reads its pixels and sets up the four maps.
// detectPoint calls it again after moving the region, so the red map has to be rebuilt after such
// a call.
int readWindow(Detection& d)
{
    DreBufferTable& t = d.context->detection;
    d.window = detectionWindow(d.context);
    readImageRect(d.layout, d.image, d.window.x0, d.window.y0, d.window.width, d.window.height, d.planes,
                  d.window.width, d.window.height, 0, 0);
    for (int m = 1; m <= 4; ++m)
    {
        // Map m lives in entry kEyeMap1 + m - 1, so the four map entries of the table must stay
        // consecutive.
        const int code =
            mapInitInBlock(t.buffers[kEyeMap1 + m - 1], d.window.width, d.window.height, &d.maps[m]);
        if (code != DRE_OK)
            return code;
    }
    return DRE_OK;
}

// The blob borrows the eye parameters and the window planes by pointer. The planes pointer holds
// only during this stage; redEyeDetect clears it at the end.
DreBlob freshBlob(const Detection& d)
{
    DreBlob blob{};
    blob.params = &d.context->eye;
    blob.planes = d.planes;
    blob.redLow = static_cast<std::int16_t>(d.redness.redLow);
    blob.redHigh = static_cast<std::int16_t>(d.redness.redHigh);
    blob.windowWidth = d.window.width;
    blob.windowHeight = d.window.height;
    // Comparing x alone is enough, because setRegion refuses a region that is a single pixel in
    // just one direction.
    blob.regionMode = d.context->region.x0 == d.context->region.x1 ? 0 : 1;
    return blob;
}

// First growth from (x, y), then the refined growth from its best pixel into result.
int growFirstAndRefined(Detection& d, DreBlob* blob, int x, int y, DreBitMap* first, DreBitMap* refined,
                        double* firstScore)
{
    const int weight = d.context->eye.centreWeight;
    int code = growBlob(blob, d.redness, first, d.maps[1], d.maps[4], x, y, false, 0.0);
    if (code != DRE_OK)
        return code;
    finishBlob(blob, weight);
    *firstScore = blob->weightedScore;
    // listBlobs passes no refined map: it needs only the score, and refineBlobs does the second
    // growth later for the blobs that stayed listed.
    if (!refined)
        return DRE_OK;
    const int bx = blob->bestX;
    const int by = blob->bestY;
    // This growth draws on the first growth instead of the red map, starts at the best pixel found
    // there and is given the first score.
    code = growBlob(blob, d.redness, refined, first, d.maps[4], bx, by, true, *firstScore);
    finishBlob(blob, weight);
    return code;
}

// Grows one blob from the chosen point. If the point is not red, the nearest red pixel takes its
// place and the context's region is moved there too, so later stages see the moved point.
int detectPoint(Detection& d)
{
    DreRegion& region = d.context->region;
    int px = region.x0 - d.window.x0;
    int py = region.y0 - d.window.y0;
    if (!mapGet(d.maps[1], px, py))
    {
        // nx stays -1 when the search finds nothing, which is what the test below relies on.
        int nx = -1, ny = -1;
        mapNearestSet(d.maps[1], px, py, d.context->eye.halfSize, &nx, &ny);
        if (nx < 0)
            return DRE_OK; // no red pixel near the point: nothing to repair
        // Back from window to image coordinates: with the window origin at (100, 50) and a hit at
        // (20, 33), both corners become (120, 83).
        region = {d.window.x0 + nx, d.window.y0 + ny, d.window.x0 + nx, d.window.y0 + ny};
        const int code = readWindow(d);
        if (code != DRE_OK)
            return code;
        // The window was read anew, so its red map must be too. The redness level is kept from the
        // first window.
        rednessMap(d.planes, d.window.width, d.window.height, d.redness, d.maps[1]);
        px = region.x0 - d.window.x0;
        py = region.y0 - d.window.y0;
    }
    d.blobs[0] = freshBlob(d);
    double firstScore = 0.0;
    return growFirstAndRefined(d, &d.blobs[0], px, py, d.maps[2], d.maps[3], &firstScore);
}

// Step 2: one first growth per untaken red pixel; the 25 best stay listed.
int listBlobs(Detection& d, int* listed)
{
    *listed = 0;
    // The walk resumes after the last start pixel and ends when x comes back negative. maps[2] is
    // not cleared between growths, since refineBlobs grows from it afterwards.
    int x = 0, y = 0;
    for (mapNextPixel(d.maps[1], 1, 0, 0, &x, &y); x >= 0; mapNextPixel(d.maps[1], 1, x, y, &x, &y))
    {
        DreBlob blob = freshBlob(d);
        double score = 0.0;
        const int code = growFirstAndRefined(d, &blob, x, y, d.maps[2], nullptr, &score);
        if (code != DRE_OK)
            return code;
        // While there is room the next free slot is used; once the list is full, the search below
        // finds the weakest entry to challenge.
        int slot = *listed < kBlobListEntries ? *listed : 0;
        if (*listed == kBlobListEntries)
            for (int i = 1; i < kBlobListEntries; ++i)
                if (d.blobs[i].weightedScore < d.blobs[slot].weightedScore)
                    slot = i;
        // A free slot counts as 0, so a blob without a positive score is never listed. In a full
        // list whose weakest score is 3.0, a blob of 2.5 or 3.0 is dropped and one of 4.0 replaces
        // that entry.
        const double held = slot < *listed ? d.blobs[slot].weightedScore : 0.0;
        if (blob.weightedScore > held)
        {
            d.blobs[slot] = blob;
            if (slot == *listed)
                ++*listed;
        }
    }
    return DRE_OK;
}

// Step 3: refined growths; blobs of a bad shape leave the list. Answers the
// index of the blob of the best first-growth score, -1 when none is left.
int refineBlobs(Detection& d, int* listed, double firstScores[kBlobListEntries], int* best)
{
    const bool keepAll = d.context->eye.keepAll != 0;
    // The red pixels are no longer needed once the blobs are listed, so maps[1] now gathers the
    // accepted refined growths.
    mapFill(d.maps[1], 0);
    for (int i = 0; i < *listed; ++i)
        firstScores[i] = d.blobs[i].weightedScore;
    *best = -1;
    int i = 0;
    while (i < *listed)
    {
        // maps[3] must hold this blob alone, or the growth of a rejected one would slip into the
        // union.
        mapFill(d.maps[3], 0);
        DreBlob& blob = d.blobs[i];
        const int code = growBlob(&blob, d.redness, d.maps[3], d.maps[2], d.maps[4], blob.bestX, blob.bestY,
                                  true, firstScores[i]);
        if (code != DRE_OK)
            return code;
        finishBlob(&blob, d.context->eye.centreWeight);
        if (keepAll || blobShapeOk(blob))
        {
            mapLogical(d.maps[1], d.maps[1], d.maps[3], MAP_OR);
            // First scores are compared because finishBlob has by now renewed weightedScore. On a
            // tie the earlier blob stays best.
            if (*best < 0 || firstScores[i] > firstScores[*best])
                *best = i;
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved blob is tested next: with 5
        // listed and blob 1 rejected, blob 4 moves to slot 1 and 4 remain. best points below i, so
        // it is never disturbed.
        const int last = --*listed;
        d.blobs[i] = d.blobs[last];
        firstScores[i] = firstScores[last];
        d.blobs[last] = DreBlob{};
    }
    return DRE_OK;
}

// Step 4: the best blob first, then the best-scored others that sit beside
// it (within 45 degrees of horizontal), up to the blob count.
int orderBlobs(Detection& d, int listed, int best)
{
    const DreEyeParams& p = d.context->eye;
    const DreBlob& lead = d.blobs[best];
    const double c = lead.count;
    for (int j = 0; j < listed; ++j)
    {
        if (j == best || p.keepAll)
            continue;
        DreBlob& other = d.blobs[j];
        // The absolute angle runs from 0 (right of the lead) to pi (left). An offset of (40, 10)
        // gives about 14 degrees and passes; (10, 40) gives about 76 and scores 0.
        const double angle =
            std::fabs(std::atan2(other.centreY - lead.centreY, other.centreX - lead.centreX));
        const bool beside = angle <= std::numbers::pi / 4 || angle >= 3 * std::numbers::pi / 4;
        // The lead's count sets the corners: for 200 they are 100, 200, 200 and 300, which favours
        // a partner of similar size.
        other.weightedScore =
            beside ? other.weightedScore * trapezoid(other.count, 0.5 * c, c, c, 1.5 * c) : 0.0;
    }
    // Picks are gathered in a copy, because lead and the candidates still refer to d.blobs until
    // the choice is done.
    DreBlob ordered[kBlobListEntries] = {};
    bool taken[kBlobListEntries] = {};
    ordered[0] = lead;
    taken[best] = true;
    int kept = 1;
    while (kept < p.blobCount)
    {
        int pick = -1;
        for (int j = 0; j < listed; ++j)
            if (!taken[j] && (pick < 0 || d.blobs[j].weightedScore > d.blobs[pick].weightedScore))
                pick = j;
        // Blobs zeroed above are not used to make up the count, so fewer than blobCount may be
        // kept.
        if (pick < 0 || d.blobs[pick].weightedScore <= 0.0)
            break;
        taken[pick] = true;
        ordered[kept++] = d.blobs[pick];
    }
    for (int j = 0; j < kBlobListEntries; ++j)
        d.blobs[j] = j < kept ? ordered[j] : DreBlob{};
    return kept;
}

int detectRegion(Detection& d)
{
    int listed = 0;
    int code = listBlobs(d, &listed);
    double firstScores[kBlobListEntries] = {};
    int best = -1;
    if (code == DRE_OK)
        code = refineBlobs(d, &listed, firstScores, &best);
    if (code != DRE_OK)
        return code;
    // Still holds the last refined growth. It is cleared before the early return so that a region
    // without an accepted blob yields an empty defect map.
    mapFill(d.maps[3], 0);
    if (best < 0)
        return DRE_OK;
    const int kept = orderBlobs(d, listed, best);
    for (int i = 0; i < kept; ++i)
    {
        // Regrows from each kept blob's best pixel within the union of accepted blobs, which
        // leaves the blobs not chosen out of the defect map.
        code = mapGrowRegion(d.maps[3], 1, d.maps[1], 1, d.maps[4], d.blobs[i].bestX, d.blobs[i].bestY,
                             nullptr, nullptr, true);
        if (code != DRE_OK)
            return code;
    }
    return DRE_OK;
}

} // namespace

int redEyeDetect(DreContext* context, const void* image)
{
    DreBufferTable& t = context->detection;
    Detection d{};
    d.context = context;
    d.image = image;
    d.layout = eyeLayout(context->source);
    d.planes = static_cast<Sample*>(t.buffers[kEyePlanes]);
    d.blobs = static_cast<DreBlob*>(t.buffers[kEyeBlobs]);
    // The point path fills only entry 0 and may fill none, so old entries must be cleared first.
    for (int i = 0; i < kBlobListEntries; ++i)
        d.blobs[i] = DreBlob{};
    int code = readWindow(d);
    if (code != DRE_OK)
        return code;
    const DreEyeParams& p = context->eye;
    // The level is measured on the window's pixels, so the window has to be read before this.
    d.redness = {workingLevel(d.planes, d.window.width, d.window.height, p.ratio, p.sensitivity),
                 d.layout.clip[0].low, d.layout.clip[0].high};
    context->eye.level = static_cast<float>(d.redness.level);
    rednessMap(d.planes, d.window.width, d.window.height, d.redness, d.maps[1]);

    const bool point = context->region.x0 == context->region.x1 && context->region.y0 == context->region.y1;
    code = point ? detectPoint(d) : detectRegion(d);
    if (code != DRE_OK)
        return code;
    // The blob list outlasts the planes, whose block is marked for release below.
    for (int i = 0; i < kBlobListEntries; ++i)
        d.blobs[i].planes = nullptr; // the window planes go with this stage
    // The defect map lies in the third map's block, which is therefore not among those released.
    context->defectMap = d.maps[3];
    t.release[kEyePlanes] = 1;
    t.release[kEyeMap1] = 1;
    t.release[kEyeMap2] = 1;
    return DRE_OK;
}

} // namespace dre
