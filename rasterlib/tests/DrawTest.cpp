/*
 * Checks what leaves or enters a CDib through drawing: display on a surface, drawing between
 * BeginDrawGDI and EndDrawGDI, text, inlay of another bitmap and the clipboard. Drawing goes
 * through the context returned by Donne_pDC, which exists only between the two calls, and reaches
 * the pixels when EndDrawGDI runs. Results are read back from the top row down, as on the device.
 * Text is judged by where its ink lies and not by exact pixels, since glyph shapes depend on the
 * font.
 */
#include "TestImages.h"

#include "rasterlib/DibDC.h"

#include "platform/drawing_surface.h"
#include "platform/gdi_constants.h"
#include "platform/memory_clipboard.h"
#include "platform/memory_surface.h"
#include "platform/scoped_install.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace test_images;

namespace
{

// Reads three bytes, so it suits 24-bit bitmaps only, and turns their blue, green, red order into
// a COLORREF.
COLORREF couleurTopLeft(const CDib& dib, int x, int y)
{
    const unsigned char* p = dib.PixelPtrTopLeft(x, y);
    return RGB(p[2], p[1], p[0]);
}

// Rows (from the top) of a 24-bit bitmap holding a pixel other than the background.
std::vector<int> lignesEncrees(const CDib& dib, COLORREF fond)
{
    std::vector<int> lignes;
    for (int y = 0; y < dib.Height(); ++y)
    {
        for (int x = 0; x < dib.Width(); ++x)
        {
            if (couleurTopLeft(dib, x, y) != fond)
            {
                lignes.push_back(y);
                // One differing pixel is enough; leaving the row here keeps each row listed once,
                // in rising order, so front() and back() are the first and last inked rows.
                break;
            }
        }
    }
    return lignes;
}

} // namespace

TEST(DibDisplay, DrawsTheTopRowAtTheTopOfTheDevice)
{
    DossierTemporaire dossier;
    auto dib = codee24(4, 3);
    platform::MemorySurface surface(10, 10);
    // The rectangle is 4 by 3, the size of the bitmap, so pixels map one to one. Right and bottom
    // are exclusive: the last pixel lands on (5, 3).
    CRect destination(2, 1, 6, 4);
    ASSERT_TRUE(dib->Display(&surface, &destination));
    EXPECT_EQ(surface.getPixel(2, 1), couleurTopLeft(*dib, 0, 0));
    EXPECT_EQ(surface.getPixel(5, 3), couleurTopLeft(*dib, 3, 2));
    EXPECT_EQ(surface.getPixel(0, 0), RGB(255, 255, 255));
    EXPECT_FALSE(dib->Display(nullptr, &destination));
    CDib vide;
    EXPECT_FALSE(vide.Display(&surface, &destination));
}

TEST(DibDessin, OpeningAndClosingKeepsThePicture)
{
    DossierTemporaire dossier;
    auto dib = codee24(7, 5);
    const CDib avant(*dib);
    dib->BeginDrawGDI();
    ASSERT_NE(dib->Donne_pDC(), nullptr);
    dib->EndDrawGDI();
    EXPECT_EQ(dib->Donne_pDC(), nullptr);
    EXPECT_TRUE(memesPixels(*dib, avant));
    auto huit = codee8(7, 5);
    const CDib huitAvant(*huit);
    huit->BeginDrawGDI();
    huit->EndDrawGDI();
    // Indexes survive the trip through the drawing surface because each grey in the default
    // palette is distinct and so finds its own entry again.
    EXPECT_TRUE(memesPixels(*huit, huitAvant));
}

TEST(DibDessin, DrawingGoesToTheBitmapWhenClosed)
{
    DossierTemporaire dossier;
    CDib dib(6, 6, 24);
    dib.Fill24Bits(RGB(0, 0, 0));
    dib.BeginDrawGDI();
    // Covers columns 1 and 2 and rows 0 and 1; column 3 is already outside, which the last check
    // relies on.
    dib.Donne_pDC()->fillRect({1, 0, 3, 2}, RGB(10, 20, 30));
    EXPECT_EQ(couleurTopLeft(dib, 1, 0), RGB(0, 0, 0)) << "the picture changes only when drawing ends";
    dib.EndDrawGDI();
    EXPECT_EQ(couleurTopLeft(dib, 1, 0), RGB(10, 20, 30));
    EXPECT_EQ(couleurTopLeft(dib, 2, 1), RGB(10, 20, 30));
    EXPECT_EQ(couleurTopLeft(dib, 3, 1), RGB(0, 0, 0));
}

TEST(DibDessin, PaletteBitmapTakesTheNearestEntry)
{
    DossierTemporaire dossier;
    CDib dib(4, 4, 8);
    std::memset(dib.GetBits(), 0, dib.SizeImage());
    dib.BeginDrawGDI();
    // In the grey ramp, entry 128 is off by 2, 0 and 2; its neighbours 127 and 129 are off by 3,
    // 1, 1 and 1, 1, 3, which is further in total.
    dib.Donne_pDC()->fillRect({0, 0, 2, 1}, RGB(130, 128, 126));
    dib.EndDrawGDI();
    EXPECT_EQ(*dib.PixelPtrTopLeft(1, 0), 128);
    EXPECT_EQ(*dib.PixelPtrTopLeft(2, 0), 0);
}

// Shared setup for the text tests: a black 200 by 120 picture on which white text is drawn, then
// searched for ink. The background must be repainted between two drawings in one test, because the
// search covers the whole picture.
class DibTexte : public ::testing::Test
{
  protected:
    static constexpr COLORREF FOND = RGB(0, 0, 0);
    static constexpr COLORREF ENCRE = RGB(255, 255, 255);

    DibTexte() : m_Dib(200, 120, 24) { m_Dib.Fill24Bits(FOND); }

    void dessiner(const std::string& texte, bool aligner = false, int mode = 0)
    {
        platform::FontSpec police;
        police.height = 20;
        m_Dib.BeginDrawGDI();
        CRect rect(0, 0, 200, 120);
        m_Dib.DrawTextGDI(texte, &rect, &police, true, FOND, ENCRE, aligner, mode);
        // The line height is measured with the font used for the text, and before EndDrawGDI,
        // after which there is no context to ask.
        m_Dib.Donne_pDC()->selectFont(police);
        m_Hauteur = m_Dib.Donne_pDC()->textExtent("A").cy;
        m_Dib.EndDrawGDI();
    }

    int colonneExtreme(bool gauche) const
    {
        // Starts outside the picture on the losing side, so a picture without ink gives 200 for
        // the left edge and -1 for the right.
        int resultat = gauche ? 200 : -1;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                if (couleurTopLeft(m_Dib, x, y) != FOND)
                    resultat = gauche ? std::min(resultat, x) : std::max(resultat, x);
        return resultat;
    }

    DossierTemporaire m_Dossier;
    CDib m_Dib;
    int m_Hauteur = 0;
};

TEST_F(DibTexte, TextIsRenderedWithSmoothEdges)
{
    dessiner("Scan");
    int intermediaires = 0;
    int pleins = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const int r = GetRValue(couleurTopLeft(m_Dib, x, y));
            // Grey levels strictly between background and ink can only come from smoothed edges.
            intermediaires += r > 0 && r < 255;
            pleins += r == 255;
        }
    EXPECT_GT(pleins, 20);
    EXPECT_GT(intermediaires, 10);
}

TEST_F(DibTexte, ThreeLinesAreCentredOnTheMiddleOfTheRectangle)
{
    dessiner("A|B|C");
    const auto lignes = lignesEncrees(m_Dib, FOND);
    ASSERT_FALSE(lignes.empty());
    ASSERT_GT(m_Hauteur, 0);
    // The middle line's box starts half a line above the middle; the block spans three lines.
    const int debutBloc = 60 - m_Hauteur / 2 - m_Hauteur;
    EXPECT_GE(lignes.front(), debutBloc);
    EXPECT_LE(lignes.back(), debutBloc + 3 * m_Hauteur);
    EXPECT_LT(lignes.front(), 60 - m_Hauteur / 2);
    EXPECT_GT(lignes.back(), 60 + m_Hauteur / 2);
}

TEST_F(DibTexte, EmptyPiecesAreSkippedButCounted)
{
    dessiner("A||B");
    const auto lignes = lignesEncrees(m_Dib, FOND);
    // With a line height of 20, ink must end above row 70, where the third place would start.
    ASSERT_FALSE(lignes.empty());
    // n = 3, two lines drawn in the places of the first two: nothing in the third.
    EXPECT_LT(lignes.back(), 60 + m_Hauteur / 2);
}

TEST_F(DibTexte, AlignModesPlaceTheLineAgainstEachSide)
{
    dessiner("Gauche", true, -1);
    EXPECT_LE(colonneExtreme(true), 3);
    m_Dib.Fill24Bits(FOND);
    dessiner("Droite", true, 1);
    EXPECT_GE(colonneExtreme(false), 190);
    EXPECT_LE(colonneExtreme(false), 198);
    m_Dib.Fill24Bits(FOND);
    dessiner("Centre");
    // The middle between the two extreme columns should sit near 100; the margin allows for uneven
    // space beside the glyphs.
    EXPECT_NEAR((colonneExtreme(true) + colonneExtreme(false)) / 2.0, 100.0, 3.0);
}

TEST(DibDessin, InlayStretchesAnotherBitmapWithTheRasterOperation)
{
    DossierTemporaire dossier;
    CDib dib(6, 6, 24);
    dib.Fill24Bits(RGB(0, 0, 0));
    auto autre = codee24(2, 2);
    const CDib autreAvant(*autre);
    dib.BeginDrawGDI();
    // Each source pixel covers a 2 by 2 block, so (3, 3) shows source (1, 1) and (4, 4) keeps the
    // background.
    CRect destination(0, 0, 4, 4);
    dib.IncrustationGDI(autre.get(), destination, SRCCOPY);
    dib.EndDrawGDI();
    EXPECT_EQ(couleurTopLeft(dib, 0, 0), couleurTopLeft(*autre, 0, 0));
    EXPECT_EQ(couleurTopLeft(dib, 3, 3), couleurTopLeft(*autre, 1, 1));
    EXPECT_EQ(couleurTopLeft(dib, 4, 4), RGB(0, 0, 0));
    EXPECT_TRUE(memesPixels(*autre, autreAvant));
    // The inlaid bitmap must not be left in drawing mode, or its own next drawing would start from
    // a context nobody closed.
    EXPECT_EQ(autre->Donne_pDC(), nullptr);
}

TEST(DibPressePapiers, CopiedBitmapComesBackFromThePackedBlock)
{
    DossierTemporaire dossier;
    platform::MemoryClipboard pressePapiers;
    // The fake clipboard is declared first, so it is still alive when the installation is undone
    // at the end of the test.
    platform::ScopedInstall<platform::Clipboard, platform::install_clipboard> installe(&pressePapiers);
    auto dib = codee8(9, 4);
    dib->GetInfo()->bmiColors[5] = {1, 2, 3, 0};
    dib->CopyToClipboard();
    const auto bloc = pressePapiers.dib();
    ASSERT_TRUE(bloc);
    // Header, 256 palette entries of 4 bytes and the pixels, without the guard zone: 40 + 1024 + 4
    // * 12 = 1112 bytes.
    ASSERT_EQ(bloc->size(), 40u + 1024u + dib->SizeImage());
    CDib relu(bloc->data(), bloc->size());
    ASSERT_TRUE(relu.IsOK());
    EXPECT_TRUE(memesPixels(relu, *dib));
    EXPECT_EQ(relu.GetInfo()->bmiColors[5].rgbGreen, 2);
}
