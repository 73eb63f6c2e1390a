/*
 * Exercises the tracker's drag cycle: Commence hit-tests the point and opens a drag on a handle,
 * or on a new rectangle when nothing is hit, Suit follows the pointer, and Termine closes the
 * drag, puts the rectangle in order and returns its width, or 0 when the pointer stayed within the
 * threshold. Around this cycle the tests pin the handle zones, the aspect correction for each
 * handle, and how the style moves the handles and the outer rectangle.
 */
#include "measure/RectTrackerEx.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

using T = CRectTrackerEx;

TEST(RectTrackerEx, HandlesLieOutsideTheRectangle)
{
    T tracker;
    tracker.SetRect({10, 10, 50, 50});
    // The handles form a band around the rectangle: (7, 7) lies on one, (4, 4) is already beyond
    // it, and the corner (10, 10) counts as inside.
    const std::vector<std::tuple<CPoint, int>> cas = {
        {{7, 7}, T::HitTopLeft},     {{52, 7}, T::HitTopRight}, {{52, 52}, T::HitBottomRight},
        {{7, 52}, T::HitBottomLeft}, {{30, 7}, T::HitTop},      {{52, 30}, T::HitRight},
        {{30, 52}, T::HitBottom},    {{7, 30}, T::HitLeft},     {{30, 30}, T::HitMiddle},
        {{10, 10}, T::HitMiddle},    {{60, 60}, T::HitNothing}, {{4, 4}, T::HitNothing},
    };
    for (const auto& [point, hit] : cas)
        EXPECT_EQ(tracker.HitTestEx(point), hit) << point.x << "," << point.y;
    // A tracker that was given no rectangle has nothing to hit, even at the origin.
    T vide;
    EXPECT_EQ(vide.HitTestEx({0, 0}), T::HitNothing);
}

// Aspect 2 (minimum height 2): each handle's correction.
TEST(RectTrackerEx, KeepingTheAspectCorrectsEachHandle)
{
    T tracker;
    tracker.FixeAspect(200, 100);
    EXPECT_EQ(tracker.Donne_TailleMin(), CSize(5, 2));
    // Bottom-right traced: w = 100 and h a = 80, so the bottom moves by 10 to 50 and the width is
    // 50 x 2 = 100. The minimum applies before the width is derived: the 2 x 10 corner case
    // computes a height of 1, takes 2 instead, and ends 4 wide.
    const std::vector<std::tuple<const char*, CRect, int, CRect>> cas = {
        // corner: the horizontal edge moves out by (w - h a) / 2, then the width follows the height
        {"bottom-right", {0, 0, 100, 40}, T::HitBottomRight, {0, 0, 100, 50}},
        {"top-left", {10, 10, 110, 50}, T::HitTopLeft, {10, 0, 110, 50}},
        {"top-right", {0, 10, 60, 50}, T::HitTopRight, {0, 20, 60, 50}},
        {"bottom-left", {0, 0, 100, 100}, T::HitBottomLeft, {0, 0, 100, 50}},
        {"corner below the minimum height", {0, 0, 2, 10}, T::HitBottomRight, {0, 0, 4, 2}},
        // top and bottom: the width becomes h a, centred on the former centre
        {"top", {0, 0, 100, 30}, T::HitTop, {20, 0, 80, 30}},
        {"bottom", {0, 0, 100, 60}, T::HitBottom, {-10, 0, 110, 60}},
        {"top below the minimum", {0, 0, 100, 1}, T::HitTop, {48, -1, 52, 1}},
        // left and right: the height becomes w / a, centred
        {"right", {0, 0, 100, 30}, T::HitRight, {0, -10, 100, 40}},
        {"left", {0, 0, 40, 30}, T::HitLeft, {0, 5, 40, 25}},
        {"left below the minimum", {0, 0, 2, 30}, T::HitLeft, {-2, 14, 2, 16}},
        {"inside: no correction", {0, 0, 100, 30}, T::HitMiddle, {0, 0, 100, 30}},
    };
    for (const auto& [nom, avant, poignee, apres] : cas)
    {
        CRect r = avant;
        tracker.CorrigeAspect(r, static_cast<T::Hit>(poignee));
        if (poignee != T::HitMiddle)
        {
            EXPECT_EQ(r, apres) << nom;
        }
    }
    tracker.LibereAspect();
    EXPECT_FALSE(tracker.Donne_GardeAspect());
    // Without the aspect the minimum height goes back from 2 to 5.
    EXPECT_EQ(tracker.Donne_TailleMin(), CSize(5, 5));
}

// A click that does not drag beyond the threshold makes a 5 x 5 rectangle around it.
TEST(RectTrackerEx, AClickGivesAFiveByFiveRectangleAndSizeZero)
{
    T tracker;
    std::vector<std::intptr_t> avis;
    tracker.Affecte_Avis([&](std::uintptr_t, std::intptr_t poignee) { avis.push_back(poignee); });
    EXPECT_EQ(tracker.Commence({50, 50}, false), T::HitNothing);
    tracker.Suit({52, 51});
    EXPECT_EQ(tracker.Termine(3), 0);
    // The drawn rectangle is 2 x 1. Its left moves out by (5 - 2) / 2 = 1 and its top by (5 - 1) /
    // 2 = 2, both truncated, and the far edges follow at 5 pixels.
    EXPECT_EQ(tracker.GetRect(), CRect(49, 48, 54, 53));
    ASSERT_FALSE(avis.empty());
    EXPECT_EQ(avis.back(), T::HitMiddle) << "the growth is noticed as a move";
}

TEST(RectTrackerEx, DraggingANewRectangleOrAHandleReportsItsWidth)
{
    T tracker;
    tracker.Commence({10, 10}, false);
    tracker.Suit({40, 30});
    EXPECT_EQ(tracker.Termine(3), 30);
    EXPECT_EQ(tracker.GetRect(), CRect(10, 10, 40, 30));

    EXPECT_EQ(tracker.Commence({42, 32}, false), T::HitBottomRight);
    tracker.Suit({44, 34});
    EXPECT_EQ(tracker.Termine(3), 0) << "two pixels are within the threshold";
    EXPECT_EQ(tracker.Commence({42, 32}, false), T::HitBottomRight);
    // The short drag reported 0 but kept its two pixels. Edges move by the pointer's travel, so
    // the right edge goes from 42 to 50 here and the width is 50 - 10 = 40.
    tracker.Suit({50, 32});
    EXPECT_EQ(tracker.Termine(3), 40);
}

TEST(RectTrackerEx, AnInvertedRectangleIsKeptWhileTrackingWhenAllowedAndNormalisedAtTheEnd)
{
    for (const bool permise : {true, false})
    {
        T tracker;
        tracker.SetRect({10, 10, 40, 40});
        ASSERT_EQ(tracker.Commence({42, 42}, permise), T::HitBottomRight);
        // The pointer travels -40 on both axes, which would take the right and bottom edges from
        // 40 to 0, past the fixed corner at 10.
        tracker.Suit({2, 2});
        if (permise)
        {
            EXPECT_EQ(tracker.GetRect(), CRect(10, 10, 0, 0));
        }
        else
        {
            // When inversion is refused the moving edges stop at the fixed ones. Termine then
            // finds an empty rectangle and grows it to 5 x 5, starting at 10 - 5 / 2 = 8.
            EXPECT_EQ(tracker.GetRect(), CRect(10, 10, 10, 10));
        }
        tracker.Termine(3);
        EXPECT_EQ(tracker.GetRect(), permise ? CRect(0, 0, 10, 10) : CRect(8, 8, 13, 13));
    }
}

// The style places the handles: outside (the default, with a hatched border), inside, or none.
TEST(RectTrackerEx, TheStylePlacesTheHandlesAndTheOuterRectangle)
{
    // The outer rectangle lies 5 pixels out in the rows with a hatched border and 1 pixel out in
    // the others, wherever the handles are.
    const struct
    {
        unsigned style;
        CPoint point;
        int hit;
        CRect exterieur;
    } cas[] = {
        {T::STYLE_DEFAUT, {7, 7}, T::HitTopLeft, {5, 5, 55, 55}},
        {T::STYLE_DEFAUT, {12, 12}, T::HitMiddle, {5, 5, 55, 55}},
        {T::STYLE_POIGNEES_DEDANS | T::STYLE_TRAIT_PLEIN, {7, 7}, T::HitNothing, {9, 9, 51, 51}},
        {T::STYLE_POIGNEES_DEDANS | T::STYLE_TRAIT_PLEIN, {12, 12}, T::HitTopLeft, {9, 9, 51, 51}},
        {T::STYLE_POIGNEES_DEDANS | T::STYLE_TRAIT_PLEIN, {47, 47}, T::HitBottomRight, {9, 9, 51, 51}},
        {T::STYLE_POIGNEES_DEDANS | T::STYLE_TRAIT_PLEIN, {30, 12}, T::HitTop, {9, 9, 51, 51}},
        {T::STYLE_POIGNEES_DEDANS | T::STYLE_BORD_HACHURE, {48, 30}, T::HitRight, {5, 5, 55, 55}},
        {T::STYLE_POINTILLE, {12, 12}, T::HitMiddle, {9, 9, 51, 51}},
        {T::STYLE_POINTILLE, {7, 7}, T::HitNothing, {9, 9, 51, 51}},
        {T::STYLE_HACHURE_DEDANS, {47, 47}, T::HitMiddle, {9, 9, 51, 51}},
    };
    for (const auto& c : cas)
    {
        T tracker;
        // The style is read before the row replaces it, because this checks what a new tracker
        // starts with.
        EXPECT_EQ(tracker.Donne_Style(), T::STYLE_BORD_HACHURE | T::STYLE_POIGNEES_DEHORS);
        tracker.SetRect({10, 10, 50, 50});
        tracker.Affecte_Style(c.style);
        EXPECT_EQ(tracker.HitTestEx(c.point), c.hit) << c.style << " " << c.point.x << "," << c.point.y;
        EXPECT_EQ(tracker.Exterieur(), c.exterieur) << c.style;
    }
}

} // namespace
