/*
 * Builds the rows of limits that a test's help page shows: a label in English and French, the
 * limit as text, and the keys of the constants file it depends on. LimitesAide chooses a helper by
 * the test's kind, and the helper appends its rows to one vector in display order. Values come
 * from fixed text, from the tables of limites_procedures, from the ideal CCD curves, or from the
 * test's section of the constants file with a default behind each key. A batch, or a kind that is
 * not in the chain, gives an empty vector.
 */
#include "diag/LimitesAide.h"

#include "diag/AnalyseCcd.h"
#include "diag/Diagnostic.h"
#include "diag/LimitesProcedures.h"

#include "toolbase/FonctionsChaines.h"
#include "toolbase/IniLecture.h"

#include <array>

namespace limites_aide
{
namespace
{

// The procedure kinds that judge against limits.
constexpr int GENRE_ALIMENTATION = 6;
constexpr int GENRE_SECURITE_ELECTRIQUE = 7;
constexpr int GENRE_LAMPE = 10;
constexpr int GENRE_FILTRE = 11;
constexpr int GENRE_POC = 12;
constexpr int GENRE_LOG_ROUGE_NEGA = 18;
constexpr int GENRE_LOG_ROUGE_120 = 19;
constexpr int GENRE_CCD_IR = 20;
constexpr int GENRE_INTENSITE_MOTEUR = 23;
constexpr int GENRE_INTENSITE_MOTEUR_PRO = 24;
constexpr int GENRE_RATIO_RGB_IR = 33;
constexpr int GENRE_FLARES = 46;
constexpr int GENRE_PISTE_MAGNETIQUE = 58;

// Kinds 18 and 19 fall between the two parts of this test because they are judged on the red log
// value and go to LogRouge. Widening the range to 14-20 would send them to Ccd.
bool EstGenreCcdJuge(int genre)
{
    return (genre >= 14 && genre <= 17) || genre == GENRE_CCD_IR;
}

// The test's section of the constants file, read as the procedures read it: a missing key gives the
// procedure's default.
class CSection
{
  public:
    // LimitesAide builds one section per call and lends it by reference to the helpers that read
    // keys.
    CSection(const std::string& fichier, const std::string& section) : m_Ini(fichier.c_str(), section.c_str())
    {
    }
    double Reel(const char* cle, double defaut)
    {
        // Starting from the default keeps the returned number defined even if the read leaves the
        // variable untouched.
        double valeur = defaut;
        m_Ini.Donne(&valeur, cle, defaut);
        return valeur;
    }
    int Entier(const char* cle, int defaut)
    {
        // The type of the pointer selects the integer read here, as the double one does in Reel.
        int valeur = defaut;
        m_Ini.Donne(&valeur, cle, defaut);
        return valeur;
    }

  private:
    CIniLecture m_Ini;
};

// Gives one row per rail of the shared table, so a rail added there shows up without a change
// here. A raw reading becomes volts as reading * full scale / 255: with a 10 V full scale, a
// reading of 51 shows as 2.00 V. The empty last field means no key of the constants file takes
// part.
void Alimentation(std::vector<SLimiteAide>& limites)
{
    for (const limites_procedures::SRailAlimentation& rail : limites_procedures::RAILS_ALIMENTATION)
    {
        const int haut = rail.haut();
        const int bas = rail.bas();
        limites.push_back({FormateTexte("%s output, raw reading", rail.tension),
                           FormateTexte("Sortie %s, lecture brute", rail.tension),
                           FormateTexte("%d - %d (%.2f V - %.2f V)", bas, haut,
                                        bas * rail.pleineEchelle / 255, haut * rail.pleineEchelle / 255),
                           ""});
    }
}

// Fixed text: the section is not passed in, so the constants file cannot alter these rows. The
// second row expects the word OK, not a number.
void SecuriteElectrique(std::vector<SLimiteAide>& limites)
{
    limites.push_back({"Ground continuity", "Continuité de la terre", "<= 100 mOhms", ""});
    limites.push_back({"Electric rigidity", "Rigidité diélectrique", "OK", ""});
}

// The lamp's two pattern curves: at each of three set-points (volts), the voltage the lamp must reach
// at least (Min) or at most (Max); straight lines between them.
void Lampe(CSection& section, std::vector<SLimiteAide>& limites)
{
    struct SPatron
    {
        const char* prefixe;
        const char* en;
        const char* fr;
        // Three pairs laid flat, set-point first: point 1 has its set-point at index 2 and its
        // voltage at index 3. It is a reference, so the table must outlive the row.
        const std::array<double, 6>& defauts;
    };
    const SPatron patrons[] = {
        {"MIN", "Lowest lamp voltage", "Tension minimale de la lampe", limites_procedures::PATRON_LAMPE_MIN},
        {"MAX", "Highest lamp voltage", "Tension maximale de la lampe", limites_procedures::PATRON_LAMPE_MAX},
    };
    // Gives the three points of the low curve, then the three of the high one.
    for (const SPatron& patron : patrons)
        for (int point = 0; point < 3; ++point)
        {
            // The prefix and the point make both keys: MIN and 0 give MIN_CURVE_POINT0_CONSIGNE
            // and MIN_CURVE_POINT0_MESURE. They must match the constants file, since a key that is
            // not found quietly gives the default.
            const std::string cleConsigne = FormateTexte("%s_CURVE_POINT%d_CONSIGNE", patron.prefixe, point);
            const std::string cleMesure = FormateTexte("%s_CURVE_POINT%d_MESURE", patron.prefixe, point);
            // The two keys fall back separately, so a section that sets one of them is completed
            // by the default of the other. A set-point of 12.7 is shown as 12, while the voltage
            // keeps its decimals.
            const double consigne = section.Reel(cleConsigne.c_str(), patron.defauts[2 * point]);
            const double mesure = section.Reel(cleMesure.c_str(), patron.defauts[2 * point + 1]);
            // The set-point is a point index: the procedure truncates it.
            limites.push_back(
                {FormateTexte("%s at the %d V set-point", patron.en, static_cast<int>(consigne)),
                 FormateTexte("%s à la consigne de %d V", patron.fr, static_cast<int>(consigne)),
                 FormateTexte("%g V", mesure), cleConsigne + ", " + cleMesure});
        }
}

// The bounds are written out as text and tied to no constant, so a limit changed in the procedure
// has to be changed here by hand.
void Filtre(std::vector<SLimiteAide>& limites)
{
    limites.push_back({"CLOSED minimum", "Minimum en position fermée (CLOSED)", ">= 30", ""});
    limites.push_back(
        {"Ratio NEGATIVE/120 (120 filter)", "Rapport NEGATIVE/120 (filtre 120)", "0.5 - 1.2", ""});
    limites.push_back(
        {"Ratio NEGATIVE/CHROME (120 filter)", "Rapport NEGATIVE/CHROME (filtre 120)", "0.7 - 1.5", ""});
}

// The CCD line's criteria, from the ideal band the run builds for the test's category.
void Ccd(const CDiagnostic& test, bool infrarouge, bool moyenneSeule, std::vector<SLimiteAide>& limites)
{
    // This is a local copy, so the cropping below alters nothing outside this call. In infrared
    // the three curves are cropped before a figure is taken from them; cropping later would let
    // the edge points into the averages and extremes shown.
    ccd::SIdeal ideal = ccd::CourbesIdeales(infrarouge, test.Donne_Categorie());
    if (infrarouge)
    {
        ccd::CoupeBords(ideal.ideal);
        ccd::CoupeBords(ideal.min);
        ccd::CoupeBords(ideal.max);
    }
    // The format rounds to a whole number: an average of 12.6 shows as 13.
    limites.push_back({"Average of the profile (score)", "Moyenne du profil (score)",
                       FormateTexte("%.f - %.f", ideal.min.Donne_Moyenne(), ideal.max.Donne_Moyenne()), ""});
    // Kind 12 stops here, with the average as its single row.
    if (moyenneSeule)
        return;
    // The limit is the pair of curves, point by point; the numbers give just their overall span,
    // from the lowest point of the low curve to the highest of the high one. The value contains
    // words, so the last field carries its French form.
    limites.push_back({"Every point of the profile", "Chaque point du profil",
                       FormateTexte("Ideal Min - Ideal Max (%.f - %.f)", ideal.min.Donne_Minimum(),
                                    ideal.max.Donne_Maximum()),
                       "",
                       FormateTexte("entre les courbes idéales basse et haute (%.f - %.f)",
                                    ideal.min.Donne_Minimum(), ideal.max.Donne_Maximum())});
    limites.push_back({"Minimum of the profile", "Minimum du profil",
                       FormateTexte(">= %.f", ideal.min.Donne_Minimum()), ""});
    limites.push_back({"Maximum of the profile", "Maximum du profil",
                       FormateTexte("<= %.f", ideal.max.Donne_Maximum()), ""});
    // Allows the ideal curve's own ratio plus 20 %: an ideal running from 100 to 200 gives 2.0 *
    // 1.2, shown as "<= 2.40".
    limites.push_back(
        {"Dynamic (Max / Min)", "Dynamique (Max / Min)",
         FormateTexte("<= %.2f", ideal.ideal.Donne_Maximum() / ideal.ideal.Donne_Minimum() * 1.2), ""});
    limites.push_back({"Noise", "Bruit", infrarouge ? "<= 5" : "<= 20", ""});
    limites.push_back({"Dusts", "Poussières", "0", ""});
    limites.push_back({"Waves", "Ondulations", "0", ""});
}

// Serves kinds 18 and 19 alike, with the same fixed bound at both resolutions.
void LogRouge(std::vector<SLimiteAide>& limites)
{
    limites.push_back({"Red log value, middle resolution (MR Log Red)",
                       "Valeur log du rouge, résolution moyenne (MR Log Red)", "> 40", ""});
    limites.push_back({"Red log value, high resolution (HR Log Red)",
                       "Valeur log du rouge, haute résolution (HR Log Red)", "> 40", ""});
}

void IntensiteMoteur(CSection& section, std::vector<SLimiteAide>& limites)
{
    // The four defaults are 0, so an empty section shows "0 - 0" and "+/- 0 %".
    const double ideal = section.Reel("AVG_IDEAL", 0.0);
    const double idealMin = section.Reel("AVG_IDEAL_MIN", 0.0);
    const double tolerance = section.Reel("AVG_TOLERANCE", 0.0);
    const double ecartMax = section.Reel("ECART_MAX", 0.0);
    // The low bound is a key of its own, while the high one is the ideal raised by the tolerance,
    // a fraction. With AVG_IDEAL 2, AVG_IDEAL_MIN 1.5 and AVG_TOLERANCE 0.1 the row reads "1.5 -
    // 2.2".
    limites.push_back({"Average motor current", "Courant moyen du moteur",
                       FormateTexte("%g - %g", idealMin, (1.0 + tolerance) * ideal),
                       "AVG_IDEAL_MIN, AVG_IDEAL, AVG_TOLERANCE"});
    // ECART_MAX is a fraction too: 0.05 shows as "+/- 5 %".
    limites.push_back({"Lowest and highest current around the average",
                       "Courant le plus bas et le plus haut autour de la moyenne",
                       FormateTexte("+/- %g %%", ecartMax * 100), "ECART_MAX"});
    limites.push_back({"Average for peak detection", "Moyenne pour la détection des pics", "< 4", ""});
    limites.push_back({"Peaks", "Pics", "< 20", ""});
}

// Each bound has its own default, so a section may set one and leave the other to the procedure's
// constant.
void RatioRgbIr(CSection& section, std::vector<SLimiteAide>& limites)
{
    limites.push_back(
        {"Magnification ratio RGB/IR", "Rapport de grandissement RGB/IR",
         FormateTexte("%g - %g", section.Reel("RATIO_MIN", limites_procedures::RATIO_RGB_IR_MIN),
                      section.Reel("RATIO_MAX", limites_procedures::RATIO_RGB_IR_MAX)),
         "RATIO_MIN, RATIO_MAX"});
}

// The gate window the green line shows, against the scan width and the window the anti-flare mask leaves.
void Flares(CSection& section, std::vector<SLimiteAide>& limites)
{
    const int theorique = section.Entier("THEORIC_SIZE", limites_procedures::TAILLE_THEORIQUE_FLARES);
    // This bound depends on the scanner, so the row describes it in words, in both languages, and
    // gives no number.
    limites.push_back({"Gate window, at least", "Fenêtre du couloir, au moins",
                       "the scan width (the scanner's CCD timings)", "",
                       "la largeur numérisée (les temps du CCD du scanner)"});
    // The number comes from ccd::TailleAntiFlare; the brackets merely spell out its formula, and
    // must be reworded if that function changes.
    limites.push_back(
        {"Gate window, at most (anti-flare mask)", "Fenêtre du couloir, au plus (masque anti-reflets)",
         FormateTexte("%d (THEORIC_SIZE %d / 2 + 5 %%)", ccd::TailleAntiFlare(theorique), theorique),
         "THEORIC_SIZE"});
}

// The magnetic track's counts of frames by the number of their tracks read, and read good.
void PisteMagnetique(CSection& section, std::vector<SLimiteAide>& limites)
{
    // The labels of the thresholds, in their table's order.
    struct SLibelle
    {
        // The comparison sign printed before the threshold: ">=" for a count that must be reached,
        // "<=" for one that must not be passed.
        const char* mot;
        const char* en;
        const char* fr;
    };
    constexpr SLibelle libelles[] = {
        {">=", "Frames with 3 tracks read", "Vues aux 3 pistes lues"},
        {"<=", "Frames with 2 tracks read", "Vues à 2 pistes lues"},
        {"<=", "Frames with 1 track read", "Vues à 1 piste lue"},
        {"<=", "Frames with no track read", "Vues sans piste lue"},
        {">=", "Frames with 3 good tracks", "Vues aux 3 pistes bonnes"},
        {"<=", "Frames with 2 good tracks", "Vues à 2 pistes bonnes"},
        {"<=", "Frames with 1 good track", "Vues à 1 piste bonne"},
        {"<=", "Frames with no good track", "Vues sans piste bonne"},
    };
    // Catches a threshold added or removed on one side only. It cannot see a changed order, which
    // would put labels beside the wrong keys.
    static_assert(std::size(libelles) == limites_procedures::SEUILS_PISTES_MAGNETIQUES.size());
    for (std::size_t i = 0; i < std::size(libelles); ++i)
    {
        const limites_procedures::SSeuilPiste& seuil = limites_procedures::SEUILS_PISTES_MAGNETIQUES[i];
        // A threshold of 5 with the sign ">=" is shown as ">= 5".
        limites.push_back({libelles[i].en, libelles[i].fr,
                           FormateTexte("%s %d", libelles[i].mot, section.Entier(seuil.cle, seuil.defaut)),
                           seuil.cle});
    }
}

} // namespace
} // namespace limites_aide

// Returns the rows whether or not the verdict rests on them; the page chooses its heading from the
// verdict's source.
std::vector<SLimiteAide> LimitesAide(const CDiagnostic& test, const std::string& fichierConstantes)
{
    using namespace limites_aide;
    std::vector<SLimiteAide> limites;
    // A batch is judged through its sub-tests, so it leaves before its section is opened.
    if (test.IsBatch())
        return limites;
    CSection section(fichierConstantes, test.Donne_NomSection());
    // A kind absent from this chain leaves the vector empty, and the page then shows no table of
    // limits. A new kind judged against limits needs a branch here.
    const int genre = test.Donne_Genre();
    if (genre == GENRE_ALIMENTATION)
        Alimentation(limites);
    else if (genre == GENRE_SECURITE_ELECTRIQUE)
        SecuriteElectrique(limites);
    else if (genre == GENRE_LAMPE)
        Lampe(section, limites);
    else if (genre == GENRE_FILTRE)
        Filtre(limites);
    else if (genre == GENRE_POC)
        Ccd(test, true, true, limites);
    else if (EstGenreCcdJuge(genre))
        Ccd(test, genre == GENRE_CCD_IR, false, limites);
    else if (genre == GENRE_LOG_ROUGE_NEGA || genre == GENRE_LOG_ROUGE_120)
        LogRouge(limites);
    else if (genre == GENRE_INTENSITE_MOTEUR || genre == GENRE_INTENSITE_MOTEUR_PRO)
        IntensiteMoteur(section, limites);
    else if (genre == GENRE_RATIO_RGB_IR)
        RatioRgbIr(section, limites);
    else if (genre == GENRE_FLARES)
        Flares(section, limites);
    else if (genre == GENRE_PISTE_MAGNETIQUE)
        PisteMagnetique(section, limites);
    return limites;
}
