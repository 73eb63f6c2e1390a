#pragma once

// Small value types that name an analysis, a document and a media. Each holds one
// int; stepping goes to the next value and stays at the last one.
template <typename Sorte, int Dernier, int ParDefaut> class CValeurAnalyse
{
  public:
    constexpr CValeurAnalyse() : m_Valeur(ParDefaut) {}
    constexpr CValeurAnalyse(int value) : m_Valeur(value) {}

    constexpr operator int() const { return m_Valeur; }
    constexpr int Valeur() const { return m_Valeur; }
    constexpr bool operator==(const CValeurAnalyse& other) const = default;
    constexpr bool operator==(int other) const { return m_Valeur == other; }

    CValeurAnalyse& operator++()
    {
        if (m_Valeur < Dernier)
            ++m_Valeur;
        return *this;
    }

  private:
    int m_Valeur;
};

struct SorteAnalyse;
struct SorteDocument;
struct SorteMedia;

// 0 film exposure, 1 EyeTech, 2 Orbel, 3 none.
using eAnalysisType = CValeurAnalyse<SorteAnalyse, 3, 3>;
// 0 135 film, 1 APS film, 2 120 film, 3 mounted slide, 4 none.
using eDocumentType = CValeurAnalyse<SorteDocument, 4, 4>;
// 0 colour negative, 1 positive, 2 black and white, 3 none.
using eMediaType = CValeurAnalyse<SorteMedia, 3, 3>;

namespace analyse
{
inline constexpr int FILM_EXPOSURE = 0;
inline constexpr int EYETECH = 1;
inline constexpr int ORBEL = 2;
inline constexpr int AUCUNE = 3;
inline constexpr int NB_TYPES = 3;

inline constexpr int DOC_135 = 0;
inline constexpr int DOC_APS = 1;
inline constexpr int DOC_120 = 2;
inline constexpr int DOC_DIAPO = 3;
inline constexpr int NB_DOCUMENTS = 4;

inline constexpr int MEDIA_NEGATIF = 0;
inline constexpr int MEDIA_POSITIF = 1;
inline constexpr int MEDIA_NOIR_BLANC = 2;
inline constexpr int NB_MEDIAS = 3;
} // namespace analyse

// The two kinds of settings panel a module may offer; 2 is refused.
enum eTypeUISettings : int
{
    eTypeUISettings0 = 0,
    eTypeUISettings1 = 1,
    eTypeUISettingsInvalide = 2,
};

namespace analyse
{
// 135 and 120 with every media, APS with colour negative and black and white,
// mounted slides with positive only: nine combinations.
constexpr bool EstCombinaisonValide(int document, int media)
{
    switch (document)
    {
    case DOC_135:
    case DOC_120:
        return media >= 0 && media < NB_MEDIAS;
    case DOC_APS:
        return media == MEDIA_NEGATIF || media == MEDIA_NOIR_BLANC;
    case DOC_DIAPO:
        return media == MEDIA_POSITIF;
    default:
        return false;
    }
}
} // namespace analyse
