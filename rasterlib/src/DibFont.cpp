/*
 * Finds a font file through fontconfig, then measures and draws text with FreeType. The
 * constructor does all the loading, and if a step fails the object stays usable but draws nothing
 * and reports zero width. Measuring and drawing decode the text in the same way and add up the
 * same kind of advances, so both skip characters that fail to load.
 */
#include "DibFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace
{

std::string trouverFichierPolice(const std::string& family, bool bold)
{
    std::string chemin;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return chemin;
    FcPattern* motif = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (motif)
    {
        FcPatternAddInteger(motif, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        // Both substitutions have to precede FcFontMatch. The match is the closest font available,
        // so an unknown family can still yield a file.
        FcConfigSubstitute(config, motif, FcMatchPattern);
        FcDefaultSubstitute(motif);
        FcResult resultat = FcResultNoMatch;
        FcPattern* trouve = FcFontMatch(config, motif, &resultat);
        if (trouve)
        {
            FcChar8* fichier = nullptr;
            // The string belongs to the matched pattern and must be copied before that pattern is
            // destroyed.
            if (FcPatternGetString(trouve, FC_FILE, 0, &fichier) == FcResultMatch && fichier)
                chemin = reinterpret_cast<const char*>(fichier);
            FcPatternDestroy(trouve);
        }
        FcPatternDestroy(motif);
    }
    FcConfigDestroy(config);
    return chemin;
}

// UTF-8 to code points; a malformed byte stands for itself.
std::vector<char32_t> decoder(const std::string& texte)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < texte.size();)
    {
        const auto c = static_cast<unsigned char>(texte[i]);
        // The lead byte gives the number of continuation bytes. C3 A9 has one: 0xC3 & 0x1F is 3,
        // and (3 << 6) | 0x29 is 0xE9. A sequence cut off by the end of the text is treated as a
        // single byte.
        int suite = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + suite >= texte.size())
            suite = 0;
        char32_t point = suite == 0 ? c : c & (0x3F >> suite);
        bool valide = true;
        for (int k = 1; k <= suite; ++k)
        {
            const auto o = static_cast<unsigned char>(texte[i + k]);
            valide = valide && (o & 0xC0) == 0x80;
            point = (point << 6) | (o & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are decoded again on their own.
        if (!valide)
        {
            point = c;
            suite = 0;
        }
        points.push_back(point);
        i += suite + 1;
    }
    return points;
}

} // namespace

struct CDibFont::Face
{
    FT_Library bibliotheque = nullptr;
    FT_Face face = nullptr;

    ~Face()
    {
        // The face must go first: FT_Done_FreeType also destroys the library's remaining faces,
        // and releasing one after that would touch freed memory.
        if (face)
            FT_Done_Face(face);
        if (bibliotheque)
            FT_Done_FreeType(bibliotheque);
    }
};

CDibFont::CDibFont(int pixelHeight, const std::string& family, bool bold)
    : m_PixelHeight(pixelHeight > 0 ? pixelHeight : 16)
{
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->bibliotheque) != 0)
        return;
    const std::string fichier = trouverFichierPolice(family, bold);
    if (fichier.empty() || FT_New_Face(face->bibliotheque, fichier.c_str(), 0, &face->face) != 0)
        return;
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(m_PixelHeight)) != 0)
        return;
    // Stored only once everything has succeeded, so a non-null m_pFace means a sized, ready face.
    // On the earlier returns the local object frees whatever was opened.
    m_pFace = std::move(face);
}

CDibFont::~CDibFont() = default;

bool CDibFont::IsOK() const
{
    return m_pFace != nullptr;
}

CSize CDibFont::GetTextExtent(const std::string& text) const
{
    if (!m_pFace)
        return {0, m_PixelHeight};
    FT_Face face = m_pFace->face;
    long largeur = 0;
    for (char32_t point : decoder(text))
    {
        // Advances are in 64ths of a pixel: 640 >> 6 is 10 pixels.
        if (FT_Load_Char(face, point, FT_LOAD_DEFAULT) == 0)
            largeur += face->glyph->advance.x >> 6;
    }
    const int hauteur = static_cast<int>(face->size->metrics.height >> 6);
    return {static_cast<int>(largeur), hauteur > 0 ? hauteur : m_PixelHeight};
}

void CDibFont::Render(const std::string& text, int x, int y,
                      const std::function<void(int, int, std::uint8_t)>& plot) const
{
    if (!m_pFace)
        return;
    FT_Face face = m_pFace->face;
    // y is the top of the line, whereas FreeType places glyphs from the baseline, hence the
    // ascender. bitmap_top is then subtracted because it counts upwards.
    const int ligneDeBase = y + static_cast<int>(face->size->metrics.ascender >> 6);
    int plume = x;
    for (char32_t point : decoder(text))
    {
        if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0)
            continue;
        // The slot is reused by the next FT_Load_Char, so the glyph has to be plotted in full
        // before the loop moves on.
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bitmap = g->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            const unsigned char* ligne = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col)
            {
                if (ligne[col] != 0)
                    plot(plume + g->bitmap_left + static_cast<int>(col),
                         ligneDeBase - g->bitmap_top + static_cast<int>(row), ligne[col]);
            }
        }
        plume += static_cast<int>(g->advance.x >> 6);
    }
}
