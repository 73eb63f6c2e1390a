/*
 * Keeps several groups of scanner settings in memory and in an INI file, with one record for each
 * pair of scan configuration and film type. A table per record type ties each INI key to a struct
 * member and a default, and the template code walks that table to fill, read and write the
 * records, so no group needs its own parsing code. The derived classes supply the table and the
 * section pattern; two of them also store values that sit outside the grid. With an empty file
 * name, loading and saving skip the file and the values stay in memory.
 */
#include "pages/RupParametres.h"

#include "platform/profile.h"
#include "toolbase/Ini.h"
#include "toolbase/TexteNombre.h"

#include <algorithm>
#include <cstdio>

namespace
{

using A = eAffichageChamp;

// The key is the link to values already stored: renaming one detaches them, while moving a row
// only changes the order in which the keys are written. The member pointer decides how a value is
// parsed, and the last column does not affect storage.
const SChampRup<GainsADC> CHAMPS_ADC[] = {
    {"GAIN_R", &GainsADC::dwGainR, 0, 1128, "Gain R", A::Decimal},
    {"GAIN_G", &GainsADC::dwGainG, 0, 1129, "Gain G", A::Decimal},
    {"GAIN_B", &GainsADC::dwGainB, 0, 1130, "Gain B", A::Decimal},
    {"OFFSET_R", &GainsADC::dwOffsetR, 0, 1131, "Offset R", A::Decimal},
    {"OFFSET_G", &GainsADC::dwOffsetG, 0, 1132, "Offset G", A::Decimal},
    {"OFFSET_B", &GainsADC::dwOffsetB, 0, 1133, "Offset B", A::Decimal},
};

const SChampRup<ParamDMA> CHAMPS_DMA[] = {
    {"NB_BLOCS", &ParamDMA::dwNbBlocs, 1, 1176, "Nombre de blocs", A::Hexa},
    {"TAILLE", &ParamDMA::dwTaille, 32768, 1175, "Taille des blocks", A::Hexa},
    {"DMA_READY", &ParamDMA::dwDmaReady, 0, 1153, "DMA READY", A::Case},
};

const SChampRup<TimingsCCD> CHAMPS_TIMINGS[] = {
    {"LEND", &TimingsCCD::dwLenD, 0, 1072, "LenD :", A::Decimal},
    {"LENF", &TimingsCCD::dwLenF, 0, 1073, "LenF :", A::Decimal},
    {"HBD", &TimingsCCD::dwHBlankD, 0, 1074, "HBlankD :", A::Decimal},
    {"HBF", &TimingsCCD::dwHBlankF, 0, 1075, "HBlankF :", A::Decimal},
    {"LOGR", &TimingsCCD::dwLogR, 0, 1081, "LogR :", A::Decimal},
    {"LOGG", &TimingsCCD::dwLogG, 0, 1082, "LogG :", A::Decimal},
    {"LOGB", &TimingsCCD::dwLogB, 0, 1083, "LogB :", A::Decimal},
    {"TG1D", &TimingsCCD::dwTgD, 0, 1084, "Tg1D :", A::Decimal},
    {"TG1F", &TimingsCCD::dwTgF, 0, 1097, "Tg1F :", A::Decimal},
};

const SChampRup<STaillePrescan> CHAMPS_TAILLE[] = {
    {"TAILLE_MO", &STaillePrescan::dwLigneFinale, 1, 1201, "Ligne finale", A::Decimal},
    {"DECLENCHEMENT", &STaillePrescan::dwDeclenchement, 1, 1202, "Déclanchement", A::Hexa},
};

// Integers and doubles share this table. A default such as 0.3 is used as it stands for a double
// member, while an integer member gets its default through a cast.
const SChampRup<ParamDecoup> CHAMPS_DECOUPAGE[] = {
    {"TAILLE_CONVOLUTION", &ParamDecoup::dwTailleConvolution, 10, 1128, "Taille convolution", A::Decimal},
    {"FRONT_CONVOLUTION", &ParamDecoup::dwFrontConvolution, 5, 1129, "Front convolution", A::Decimal},
    {"NB_MOYENNES", &ParamDecoup::dwNbMoyennes, 1, 1130, "Nombre de moyennes", A::Decimal},
    {"MOYENNE_MIN_X", &ParamDecoup::fMoyenneMinX, 10.0, 1131, "Moyenne min X", A::Reel},
    {"MOYENNE_MAX_X", &ParamDecoup::fMoyenneMaxX, 90.0, 1132, "Moyenne max X", A::Reel},
    {"TAILLE_PHOTO", &ParamDecoup::dwTaillePhoto, 504, 1133, "Taille photo", A::Decimal},
    {"TAILLE_INTERVUE", &ParamDecoup::dwTailleIntervue, 21, 1134, "Taille intervue", A::Decimal},
    {"COEF_FRONT", &ParamDecoup::fCoefFront, 1.0, 1135, "Coef front", A::Reel},
    {"COEF_LONGUEUR", &ParamDecoup::fCoefLongueur, 0.5, 1136, "Coef longueur", A::Reel},
    {"COEF_INTER", &ParamDecoup::fCoefInter, 0.3, 1137, "Coef inter", A::Reel},
};

const SChampRup<ConsignesPV> CHAMPS_MOTEUR[] = {
    {"PWM_INIT", &ConsignesPV::dwPWMInit, 0, 1159, "PWM Initial", A::Decimal},
    {"DIRECTION", &ConsignesPV::dwDirection, 0, 1153, "Direction", A::Case},
    {"CONSIGNE", &ConsignesPV::dwConsigne, 100, 1128, "Valeur numérique", A::Consigne},
    {"KI", &ConsignesPV::dwKI, 0, 1130, "KI", A::Decimal},
    {"KP", &ConsignesPV::dwKP, 0, 1131, "KP", A::Decimal},
    {"KD", &ConsignesPV::dwKD, 0, 1132, "KD", A::Decimal},
    {"DEBUT_IT", &ConsignesPV::dwDebutIT, 0, 1129, "Debut IT", A::Decimal},
};

const SChampRup<IntMaxPrnu> CHAMPS_INTMAX[] = {
    {"INTMAX_R", &IntMaxPrnu::dwR, 2000, 1261, "dwIntMaxR", A::Decimal},
    {"INTMAX_G", &IntMaxPrnu::dwG, 3000, 1262, "dwIntMaxG", A::Decimal},
    {"INTMAX_B", &IntMaxPrnu::dwB, 4000, 1263, "dwIntMaxB", A::Decimal},
};

const SChampRup<SCcdIr> CHAMPS_CCDIR[] = {
    {"LOG_IR", &SCcdIr::nLogIR, 0, 1302, "Log IR", A::Decimal},
};

// One number only, with no film type: this section holds a value shared by all film types of a
// configuration, beside the "SCAN_MOTEUR_%d_%d" sections of the grid.
constexpr const char* SECTION_MOTEUR = "SCAN_MOTEUR_%d";
constexpr const char* CLE_DELTA_MOTEUR = "DELTA_MOTEUR";
// Used both to fill the array in the constructor and as the fallback handed to the INI reader, so
// the two agree.
constexpr int DELTA_MOTEUR_DEFAUT = -20;
constexpr const char* SECTION_CCDIR = "SCAN_CCDIR";
constexpr const char* CLE_DISTANCE = "DISTANCE_CCD_IR";

// A pattern with a single %d ignores the second argument, which is why b can default to 0. The
// result is cut at 95 characters, so longer section names would lose their end.
std::string Formate(const char* patron, int a, int b = 0)
{
    char texte[96];
    std::snprintf(texte, sizeof(texte), patron, a, b);
    return texte;
}

// Reads one field of one record. Visiting the member pointer gives the field's type at compile
// time, and that type selects the branch and so the reader overload.
template <class E> void Lit(CIni& ini, E& e, const SChampRup<E>& champ, const std::string& section)
{
    std::visit(
        [&](auto membre)
        {
            using V = std::remove_reference_t<decltype(e.*membre)>;
            if constexpr (std::is_same_v<V, double>)
                ini.Donne(&(e.*membre), champ.cle, champ.defaut, section.c_str());
            else if constexpr (std::is_same_v<V, std::uint32_t>)
            {
                // The value passes through a local because std::uint32_t need not be the same type
                // as unsigned long, so the member's address may not fit the reader. It is then
                // narrowed to 32 bits.
                unsigned long valeur = 0;
                ini.Donne(&valeur, champ.cle, static_cast<long>(champ.defaut), section.c_str());
                e.*membre = static_cast<std::uint32_t>(valeur);
            }
            else
            {
                int valeur = 0;
                ini.Donne(&valeur, champ.cle, static_cast<int>(champ.defaut), section.c_str());
                e.*membre = valeur;
            }
        },
        champ.membre);
}

// The record's fields as stored texts, in the table's order.
template <class E> platform::ProfilePairs Textes(const E& e, std::span<const SChampRup<E>> champs)
{
    platform::ProfilePairs paires;
    for (const SChampRup<E>& champ : champs)
        std::visit(
            [&](auto membre)
            {
                using V = std::remove_cv_t<std::remove_reference_t<decltype(e.*membre)>>;
                // The same test on double as in Lit, so a field is written as the kind of number
                // it will be read back as.
                if constexpr (std::is_same_v<V, double>)
                    paires.emplace_back(champ.cle, texte_nombre::FormatFlottant(e.*membre));
                else
                    paires.emplace_back(champ.cle, std::to_string(e.*membre));
            },
            champ.membre);
    return paires;
}

} // namespace

// The scan slots are numbered backwards in the file: slot 0 gives 3, slot 1 gives 2, slot 3 gives
// 0. The tests slot keeps its own number. Changing this mapping would make existing files load
// into the wrong slots.
int NumeroSectionScan(int configuration)
{
    return configuration == CONFIGURATION_TESTS ? CONFIGURATION_TESTS : 3 - configuration;
}

// Slot 0 gives 4 and slot 3 gives 1. No two slots share a number, so the tests slot needs no
// special case here.
int NumeroSectionDecoupage(int configuration)
{
    return 4 - configuration;
}

// Gives every record its table defaults before any file is read, so an object without a file name
// still holds defined values. The pattern and the table are kept by reference, not copied, so they
// must outlive the object; the string literals and file-level tables passed below do.
template <class E>
CRupParametres<E>::CRupParametres(std::string fichierIni, unsigned modele, const char* titre,
                                  const char* patron, std::span<const Champ> champs,
                                  int (*numeroSection)(int))
    : m_FichierIni(std::move(fichierIni)), m_nModele(modele), m_pTitre(titre), m_pPatron(patron),
      m_Champs(champs), m_pNumeroSection(numeroSection)
{
    for (auto& types : m_Enregistrements)
        for (E& e : types)
            for (const Champ& champ : m_Champs)
                std::visit(
                    [&](auto membre)
                    { e.*membre = static_cast<std::remove_reference_t<decltype(e.*membre)>>(champ.defaut); },
                    champ.membre);
}

// Reading and writing both take the section name from here, which keeps them in step. With the
// slicing pattern, slot 0 and film type 1 give "SCAN_PARAMDECOUP_4_1".
template <class E> std::string CRupParametres<E>::Donne_Section(int configuration, int typeFilm) const
{
    return Formate(m_pPatron, m_pNumeroSection(configuration), typeFilm);
}

// The checked access throws std::out_of_range for a bad index. A negative number becomes a huge
// std::size_t in the cast and is refused the same way.
template <class E> E& CRupParametres<E>::Donne_Enregistrement(int configuration, int typeFilm)
{
    return m_Enregistrements.at(static_cast<std::size_t>(configuration))
        .at(static_cast<std::size_t>(typeFilm));
}

template <class E> const E& CRupParametres<E>::Donne_Enregistrement(int configuration, int typeFilm) const
{
    return m_Enregistrements.at(static_cast<std::size_t>(configuration))
        .at(static_cast<std::size_t>(typeFilm));
}

// Reloads the whole grid, so unsaved changes to fields listed in the table are replaced. With no
// file name the records keep their present values.
template <class E> void CRupParametres<E>::Lecture_INI()
{
    if (m_FichierIni.empty())
        return;
    CIni ini(m_FichierIni.c_str());
    for (int t = 0; t < NB_TYPES_FILM; ++t)
        for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
            for (const Champ& champ : m_Champs)
                Lit(ini, Donne_Enregistrement(s, t), champ, Donne_Section(s, t));
}

// Stores all records, not just the selected one. Members without a table row, such as dwLogIR in
// TimingsCCD, do not reach the file.
template <class E> void CRupParametres<E>::Sauvegarde_INI()
{
    if (m_FichierIni.empty())
        return;
    // One replacement of the file per section: a key at a time would rewrite the whole file thousands of
    // times.
    for (int t = 0; t < NB_TYPES_FILM; ++t)
        for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
            platform::profile_write_keys(m_FichierIni, Donne_Section(s, t),
                                         Textes(Donne_Enregistrement(s, t), m_Champs));
}

// The template bodies exist only in this source file, so other units that call these methods link
// against the instantiations below. A new record type needs its own line here.
template class CRupParametres<GainsADC>;
template class CRupParametres<ParamDMA>;
template class CRupParametres<TimingsCCD>;
template class CRupParametres<STaillePrescan>;
template class CRupParametres<ParamDecoup>;
template class CRupParametres<ConsignesPV>;
template class CRupParametres<IntMaxPrnu>;
template class CRupParametres<SCcdIr>;

CRupADC::CRupADC(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 160, "Paramètres AD982x", "SCAN_GAINSADC_%d_%d", CHAMPS_ADC)
{
    Lecture_INI();
}

CRupDma::CRupDma(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 153, "DMA", "SCAN_PARAMDMA_%d_%d", CHAMPS_DMA)
{
    Lecture_INI();
}

CRupTimingsCCD::CRupTimingsCCD(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 152, "Timings CCD", "SCAN_TIMINGSCCD_%d_%d", CHAMPS_TIMINGS)
{
    Lecture_INI();
}

CRupTaillePrescan::CRupTaillePrescan(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 157, "Taille Prescan", "SCAN_TAILLESCAN_%d_%d", CHAMPS_TAILLE)
{
    Lecture_INI();
}

// Passes its own slot numbering, so for the same scan slot its section number is one higher than
// the one NumeroSectionScan gives.
CRupDecoupage::CRupDecoupage(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 156, "Découpage Prescan", "SCAN_PARAMDECOUP_%d_%d",
                     CHAMPS_DECOUPAGE, NumeroSectionDecoupage)
{
    Lecture_INI();
}

// Only defaults are set here. The stored motor values arrive with the first call to Lecture_INI,
// which the owner has to make.
CRupMoteur::CRupMoteur(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 159, "Paramètres moteur", "SCAN_MOTEUR_%d_%d", CHAMPS_MOTEUR)
{
    m_DeltaMoteur.fill(DELTA_MOTEUR_DEFAUT);
}

// Limits the record returned by Courant() and leaves the others as they are. The reference
// matters: the clamped value is written back into the record itself.
void CRupMoteur::BorneConsigne()
{
    std::int32_t& consigne = Courant().dwConsigne;
    consigne = std::clamp(consigne, CONSIGNE_MIN, CONSIGNE_MAX);
}

// Loads the grid first, then one delta per configuration; slot 0 reads it from "SCAN_MOTEUR_3".
// The clamp comes last so that it acts on the loaded value, and it runs even without a file.
void CRupMoteur::Lecture_INI()
{
    CRupParametres::Lecture_INI();
    if (!Donne_FichierIni().empty())
    {
        CIni ini(Donne_FichierIni().c_str());
        for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
            ini.Donne(&DeltaMoteur(s), CLE_DELTA_MOTEUR, DELTA_MOTEUR_DEFAUT,
                      Formate(SECTION_MOTEUR, NumeroSectionScan(s)).c_str());
    }
    BorneConsigne();
}

// The clamp comes first so that the current setpoint is within its limits when it is written. The
// deltas go to their own sections after the grid.
void CRupMoteur::Sauvegarde_INI()
{
    BorneConsigne();
    CRupParametres::Sauvegarde_INI();
    if (Donne_FichierIni().empty())
        return;
    CIni ini(Donne_FichierIni().c_str());
    for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
        ini.Affecte(DeltaMoteur(s), CLE_DELTA_MOTEUR, Formate(SECTION_MOTEUR, NumeroSectionScan(s)).c_str());
}

CRupIntMax::CRupIntMax(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 167, "Integration max PRNU", "SCAN_INTMAX_%d_%d", CHAMPS_INTMAX)
{
    Lecture_INI();
}

CRupCcdIr::CRupCcdIr(std::string fichierIni)
    : CRupParametres(std::move(fichierIni), 174, "Gestion CCD IR", "SCAN_CCDIR_%d_%d", CHAMPS_CCDIR)
{
    // Inside the constructor this call resolves to this class's own version, so the distance is
    // loaded along with the records.
    Lecture_INI();
}

// Adds a single distance, common to all configurations and film types, to what the base class
// loads. The explicit base call is needed because this method hides the base one; without it the
// records would keep their defaults.
void CRupCcdIr::Lecture_INI()
{
    CRupParametres::Lecture_INI();
    if (!Donne_FichierIni().empty())
        CIni(Donne_FichierIni().c_str()).Donne(&m_nDistanceCcdIR, CLE_DISTANCE, 0, SECTION_CCDIR);
}

void CRupCcdIr::Sauvegarde_INI()
{
    CRupParametres::Sauvegarde_INI();
    if (!Donne_FichierIni().empty())
        CIni(Donne_FichierIni().c_str()).Affecte(m_nDistanceCcdIR, CLE_DISTANCE, SECTION_CCDIR);
}
