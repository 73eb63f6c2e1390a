/*
 * Gives each prescan photo a frame number and half-frame flag, starting from the film record of
 * the edge pass. NumeroteVues picks the method from the carrier type and the presence of a DX
 * position: plain order, APS, or 135. For 135 the mark is moved to the first photo, then the
 * distances between photo centres are counted in half frames, and the whole strip is tried again
 * in the other direction when the numbers go too far out. GestionCodeBarre2 collects the photo
 * rows, calls NumeroteVues and copies the result back to the documents and the scanner.
 */
#include "acquisition/GestionCodeBarre2.h"

#include <algorithm>
#include <cmath>

#include "acquisition/DonneesPhotoPrescan.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "carriers/PasseVue.h"
#include "runtime/Tracer.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"

namespace
{
constexpr const char* ORIGINE = "ScanTq4400";

constexpr std::int64_t DEMI_VUE = 264; // rows between two successive marks
constexpr std::int64_t DECALAGE_MARQUE = 40;
// One half frame either side of the 40-row offset: 264 - 40 = 224 and 264 + 40 = 304. All three
// must change together with DEMI_VUE.
constexpr std::int64_t DECALAGE_VOISIN_AVANT = 224;
constexpr std::int64_t DECALAGE_VOISIN_APRES = 304;
constexpr std::int64_t VISEE_GAUCHE = 200; // the first photo is aimed before its end from the left
constexpr std::int64_t VISEE_DROITE = 150; // and after its begin from the right
constexpr std::int64_t CONFIANCE_MAX = 100;
// Two ranges with different effects: a number outside -2..40 makes the numbering invalid, while
// one outside -7..50 also makes the strip be numbered again in the other direction. A 43 is
// therefore invalid without a new attempt.
constexpr int NUMERO_MIN_VALIDE = -2;
constexpr int NUMERO_MAX_VALIDE = 40;
constexpr int NUMERO_MIN_PLAUSIBLE = -7;
constexpr int NUMERO_MAX_PLAUSIBLE = 50;
constexpr int NB_ESSAIS = 3;
constexpr int PAS_DE_SECOND_NUMERO = 255;

constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;
constexpr int MEDIA_NEGATIF = 1;

// The mark's number and half-frame flag at one row of the strip.
struct SMarque
{
    std::int64_t x = 0;
    int n = 0;
    bool h = false;
};

// Distance from row y to the nearer edge of the photo, held within 0..100; a row outside gives 0.
// For a photo on rows 1000 to 1500, row 1040 gives 40, row 1250 gives 100 and row 990 gives 0.
std::int64_t Profondeur(std::int64_t y, const SCadreVue& cadre)
{
    const std::int64_t dedans = std::min<std::int64_t>(cadre.nFin - y, y - cadre.nDebut);
    return std::min(CONFIANCE_MAX, std::max<std::int64_t>(0, dedans));
}

// How well the expected mark row falls inside the photo, and the neighbouring number it may carry.
void Score(DxCode& code, std::int64_t x, const SCadreVue& cadre)
{
    const bool gauche = code.bBeginLeft != 0;
    const std::int64_t confiance = Profondeur(gauche ? x + DECALAGE_MARQUE : x - DECALAGE_MARQUE, cadre);
    const std::int64_t s2 = Profondeur(gauche ? x - DECALAGE_VOISIN_AVANT : x + DECALAGE_VOISIN_AVANT, cadre);
    const std::int64_t s3 = Profondeur(gauche ? x + DECALAGE_VOISIN_APRES : x - DECALAGE_VOISIN_APRES, cadre);
    const int n = code.nFrameNumber;
    const bool demi = code.bSemiFrame != 0;
    code.nFrameConfidence = static_cast<std::int32_t>(confiance);
    // The second number is that of the mark one half frame before or after, whichever lies deeper
    // in the photo; a tie takes the s3 side. From a full frame 5 these are 4 and 5 (marks 4A and
    // 5A), from 5A they are 5 and 6. The same sums hold for both directions because the offsets
    // change sign with gauche.
    if (s2 > s3)
    {
        code.nSecondFrameNumber = demi ? n : n - 1;
        code.nSecondFrameConfidence = static_cast<std::int32_t>(s2);
    }
    else
    {
        code.nSecondFrameNumber = demi ? n + 1 : n;
        code.nSecondFrameConfidence = static_cast<std::int32_t>(s3);
    }
}

// One half frame toward the start of the strip. Numbers fall that way when the film begins on the
// left (5, 4A, 4) and rise otherwise (5, 5A, 6). The number is settled on the old half flag, so
// the flag must be flipped last.
void PasArriere(SMarque& m, bool gauche)
{
    m.x -= DEMI_VUE;
    if (gauche && !m.h)
        --m.n;
    else if (!gauche && m.h)
        ++m.n;
    m.h = !m.h;
}

// The reverse of PasArriere: 5, 5A, 6 when the film begins on the left, 5, 4A, 4 otherwise.
void PasAvant(SMarque& m, bool gauche)
{
    m.x += DEMI_VUE;
    if (gauche && m.h)
        ++m.n;
    else if (!gauche && !m.h)
        --m.n;
    m.h = !m.h;
}

// The mark brought to the first photo: at most one step short of the aimed row.
SMarque AligneSurPremiereVue(const DxCode& film, const SCadreVue& premiere)
{
    const bool gauche = film.bBeginLeft != 0;
    const std::int64_t ref = gauche ? std::int64_t{film.DxPosition.nBegin} - DECALAGE_MARQUE
                                    : std::int64_t{film.DxPosition.nEnd} + DECALAGE_MARQUE;
    SMarque m{ref, film.nFrameNumber, film.bSemiFrame != 0};
    if (gauche)
    {
        // The mark ends at most 264 rows before the aimed row. With a mark beginning at 1440 and a
        // first photo ending at 1000, ref is 1400 and t is 800: the steps 1136, 872, 608 take
        // number 5 to 4A, 4 and 3A.
        const std::int64_t t = std::int64_t{premiere.nFin} - VISEE_GAUCHE;
        if (t < ref)
            while (m.x > t)
                PasArriere(m, gauche);
        else
            while (m.x + DEMI_VUE < t)
                PasAvant(m, gauche);
    }
    else
    {
        // Mirror case: the mark ends on the aimed row or up to 264 rows after it.
        const std::int64_t t = std::int64_t{premiere.nDebut} + VISEE_DROITE;
        if (t < ref)
            while (m.x - DEMI_VUE > t)
                PasArriere(m, gauche);
        else
            while (m.x < t)
                PasAvant(m, gauche);
    }
    return m;
}

// A step in half frames, a fraction beyond one half rounding away from zero and exactly one half
// toward it.
int ArrondiPas(float pas)
{
    const float a = std::fabs(pas);
    const float entier = std::floor(a);
    // A gap of 396 rows is exactly 1.5 and gives 1, one of 397 rows gives 2. Working on the
    // absolute value makes -396 give -1.
    const int r = static_cast<int>(entier) + (a - entier > 0.5f ? 1 : 0);
    return pas < 0 ? -r : r;
}

// The number of the photo G half frames on from the first one, and the row of its mark.
SMarque MarqueApres(const SMarque& premiere, int G, bool gauche)
{
    // Two half frames make one number, so G / 2 moves the number and an odd G adds one half step.
    // From 3A with G = 3, film beginning on the left: 3 + 1 = 4, still A, then the half step gives
    // 5.
    SMarque m{0, gauche ? premiere.n + G / 2 : premiere.n - G / 2, premiere.h};
    if (G % 2 != 0)
    {
        if (gauche && m.h)
            ++m.n;
        else if (!gauche && !m.h)
            --m.n;
        m.h = !m.h;
    }
    // Ranks count half frames, 2n plus 1 for an A, so the row is derived from the number and the
    // two cannot disagree. From 3A (rank 7) to 5 (rank 10) the mark moves 3 x 264 = 792 rows.
    const std::int64_t rangPremiere = 2 * std::int64_t{premiere.n} + (premiere.h ? 1 : 0);
    const std::int64_t rang = 2 * std::int64_t{m.n} + (m.h ? 1 : 0);
    m.x = (gauche ? rang - rangPremiere : rangPremiere - rang) * DEMI_VUE + premiere.x;
    return m;
}

// Copy of the film record carrying a number that comes from order alone: zero confidence and 255
// in place of a second number. The other film data pass to the photo unchanged.
DxCode AvecNumero(DxCode code, int numero)
{
    code.nFrameNumber = numero;
    code.nFrameConfidence = 0;
    code.nSecondFrameNumber = PAS_DE_SECOND_NUMERO;
    code.nSecondFrameConfidence = 0;
    return code;
}

// Numbers the photos 1, 2, 3 without using any mark, and fills in the film record as a film
// beginning on the left at full frame 1. Product class and film specifier are zeroed unless their
// flags say they were read.
SNumerotationVues NumeroteDansLOrdre(DxCode film, int typePasseVue, int media, std::size_t nbVues)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "----------------------- GestionCodeBarre2() NOT FOUND / 120 --------");
    film.dwFlags |= DxCode::FLAG_FRAME_NUMBER | DxCode::FLAG_SEMI_FRAME | DxCode::FLAG_BEGIN_LEFT |
                    DxCode::FLAG_BEGIN_TOP;
    film.bBeginLeft = 1;
    film.bBeginTop = 0;
    film.bSemiFrame = 0;
    film.nFrameNumber = 1;
    if (!(film.dwFlags & DxCode::FLAG_PRODUCT_CLASS))
        film.nProductClass = 0;
    if (!(film.dwFlags & DxCode::FLAG_FILM_SPECIFIER))
        film.nFilmSpecifier = 0;

    SNumerotationVues resultat;
    for (std::size_t i = 0; i < nbVues; ++i)
        resultat.codes.push_back(AvecNumero(film, static_cast<int>(i) + 1));
    resultat.bBarCodeInfo = true;
    resultat.barCodeInfo = SBarCodeInfo{0, film};
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "----------------------- GestionCodeBarre2() NOT FOUND / 120 Fin ----");
    // Order is accepted as a valid numbering for 120 and slides, and for 135 unless it is
    // negative. Other types, APS without a mark included, keep bValide false although their codes
    // are filled.
    if (typePasseVue == TYPE_120 || typePasseVue == TYPE_DIAPO)
        resultat.bValide = true;
    else if (typePasseVue == TYPE_135)
        resultat.bValide = media != MEDIA_NEGATIF;
    return resultat;
}

// APS photos are numbered by order and the result is valid whatever the count. Here the leading
// word of the film record takes the film's own frame number, where the other methods write 0.
SNumerotationVues NumeroteAps(DxCode film, std::size_t nbVues)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "----------------------- GestionCodeBarre2() APS ----------------------");
    film.bSemiFrame = 0;
    film.bBeginLeft = 1;
    SNumerotationVues resultat;
    for (std::size_t i = 0; i < nbVues; ++i)
        resultat.codes.push_back(AvecNumero(film, static_cast<int>(i) + 1));
    resultat.bBarCodeInfo = true;
    resultat.barCodeInfo = SBarCodeInfo{film.nFrameNumber, film};
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "----------------------- GestionCodeBarre2() Fin ---------------------");
    resultat.bValide = true;
    return resultat;
}

// Result of numbering the whole strip once in one direction. plusBas and plusHaut are the extreme
// numbers met, and aRefaire asks for another attempt in the opposite direction.
struct SEssai
{
    std::vector<DxCode> codes;
    DxCode premier; // W0
    int plusBas = 0;
    int plusHaut = 0;
    bool aRefaire = false;
};

// Numbers the strip in the direction given by film.bBeginLeft. The film is taken by reference
// because an implausible number flips that field for the next attempt; gauche is read once at the
// start, so the current pass keeps its direction to the end.
SEssai Essai135(DxCode& film, int essai, const std::vector<SCadreVue>& cadres)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "----------------------- GestionCodeBarre2() 135 [%03d] ---------------", essai);
    const bool gauche = film.bBeginLeft != 0;
    const SMarque premiere = AligneSurPremiereVue(film, cadres.front());

    SEssai e;
    e.premier = film;
    e.premier.nFrameNumber = premiere.n;
    e.premier.bSemiFrame = premiere.h ? 1 : 0;
    Score(e.premier, premiere.x, cadres.front());
    e.codes.push_back(e.premier);
    e.plusBas = e.plusHaut = premiere.n;

    const std::int64_t cpp = (std::int64_t{cadres.front().nDebut} + cadres.front().nFin) / 2;
    float precedent = 0.0f;
    int G = 0;
    for (std::size_t k = 1; k < cadres.size(); ++k)
    {
        const std::int64_t cp = (std::int64_t{cadres[k].nDebut} + cadres[k].nFin) / 2;
        const float d = static_cast<float>(cp - cpp) / 264.0f;
        // Each gap is rounded by itself and the whole steps are added up, so a small regular
        // excess does not build into a false half frame. Twelve gaps of 540 rows (2.05 each) give
        // 24; rounding the total of 24.55 would give 25.
        const float pas = d - precedent;
        precedent = d;
        G += ArrondiPas(pas);

        const SMarque m = MarqueApres(premiere, G, gauche);
        DxCode code = e.premier;
        code.nFrameNumber = m.n;
        code.bSemiFrame = m.h ? 1 : 0;
        Score(code, m.x, cadres[k]);
        e.codes.push_back(code);

        const int vue = static_cast<int>(k);
        if (m.n < e.plusBas)
        {
            e.plusBas = m.n;
            if (e.plusBas < NUMERO_MIN_VALIDE)
                TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                             "[numvue] Attention : le numéro de la vue %d dépasse -2 (%d)", vue, e.plusBas);
        }
        if (m.n > e.plusHaut)
        {
            e.plusHaut = m.n;
            if (e.plusHaut > NUMERO_MAX_VALIDE)
                TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                             "[numvue] Attention : le numéro de la vue %d dépasse 40 (%d)", vue, e.plusHaut);
        }
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                  "cpp = %d cp = %d | d = %.4f de = %d numero de [%d] = %d%s", static_cast<int>(cpp),
                  static_cast<int>(cp), static_cast<double>(pas), G, vue, m.n, m.h ? "A" : "");

        // Flips the direction once per pass at most; a second flip would bring back the direction
        // that just failed. The loop still goes on, so the codes are complete if this is the last
        // attempt.
        if (!e.aRefaire && (m.n < NUMERO_MIN_PLAUSIBLE || m.n > NUMERO_MAX_PLAUSIBLE))
        {
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "Numérotation probablement invalide");
            if (essai < NB_ESSAIS - 1)
                TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                          "Les numéros de vues seront recalculés avec bBeginLeft = %s",
                          film.bBeginLeft ? "FALSE" : "TRUE");
            else
                TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                             "Les numéros de vues NE seront PAS recalculés");
            film.bBeginLeft = film.bBeginLeft ? 0 : 1;
            e.aRefaire = true;
        }
    }
    return e;
}

// Tries the strip up to three times: the given direction, the opposite one, then the given one
// again. It stops at the first pass without an implausible number, and otherwise keeps the third.
SNumerotationVues Numerote135(DxCode film, const std::vector<SCadreVue>& cadres)
{
    CTracer* tracer = GetTracer();
    SNumerotationVues resultat;
    if (cadres.empty())
    {
        // Nothing to number: the film keeps its edge data, with no valid numbering.
        resultat.bBarCodeInfo = true;
        resultat.barCodeInfo = SBarCodeInfo{0, film};
        return resultat;
    }
    SEssai e;
    for (int essai = 0; essai < NB_ESSAIS; ++essai)
    {
        e = Essai135(film, essai, cadres);
        // Changes the film record alone: the photos' codes were copied from premier before this
        // point and keep the direction of the pass.
        if (e.premier.bBeginLeft == e.premier.bBeginTop)
        {
            e.premier.bBeginLeft = 1;
            e.premier.bBeginTop = 0;
        }
        resultat.barCodeInfo = SBarCodeInfo{0, e.premier};
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                  "----------------------- GestionCodeBarre2() [Fin] ----------------");
        if (!e.aRefaire)
            break;
    }
    resultat.codes = std::move(e.codes);
    resultat.bBarCodeInfo = true;
    resultat.bValide = e.plusBas >= NUMERO_MIN_VALIDE && e.plusHaut <= NUMERO_MAX_VALIDE;
    if (!resultat.bValide)
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                     "[numvue] Attention : on considère la numérotation invalide [%d,%d]", e.plusBas,
                     e.plusHaut);
    return resultat;
}

} // namespace

SNumerotationVues NumeroteVues(const DxCode& film, int typePasseVue, int media,
                               const std::vector<SCadreVue>& cadres)
{
    // Tested before the types, so any film without a DX position, APS and 135 included, is
    // numbered by order.
    if (!(film.dwFlags & DxCode::FLAG_DX_POSITION) || typePasseVue == TYPE_120)
        return NumeroteDansLOrdre(film, typePasseVue, media, cadres.size());
    if (typePasseVue == TYPE_APS)
        return NumeroteAps(film, cadres.size());
    if (typePasseVue == TYPE_135)
        return Numerote135(film, cadres);
    // A slide or unknown type with a DX position: no codes and no film record, so the caller
    // leaves the documents and the scanner's record as they were.
    return {};
}

bool CDonneesPhotoPrescan::GestionCodeBarre2()
{
    // The manager keeps the last edge pass's record: it is this film's only when this cycle had one.
    const DxCode film = m_pManager && m_pManager->EstDxFait() ? m_pManager->Donne_InfoDx() : DxCode{};
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    std::vector<SCadreVue> cadres;
    for (const auto& document : documents)
        cadres.push_back({document->Cadre.nDebut, document->Cadre.nFin});
    // The frames are listed in document order, which is what lets code i go back to document i.
    // Without a carrier the type is -1, which matches no known type and can never give a valid
    // numbering.
    const SNumerotationVues numerotation =
        NumeroteVues(film, passeVue ? passeVue->Donne_Type() : -1, m_pScanner->Donne_Media(), cadres);
    for (std::size_t i = 0; i < numerotation.codes.size() && i < documents.size(); ++i)
    {
        documents[i]->nIndex = static_cast<std::int32_t>(i);
        documents[i]->CodeBarre = numerotation.codes[i];
    }
    if (numerotation.bBarCodeInfo)
        m_pScanner->Affecte_BarCodeInfo(&numerotation.barCodeInfo);
    return numerotation.bValide;
}
