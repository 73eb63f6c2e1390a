// Hand-edited keys of the driver's settings and constants files: every numeric key is read within
// the range its use needs; a value outside it is refused with a warning naming file and key.
#include "ParametresTestSupport.h"

#include "carriers/PasseVue.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace
{

// Keys that are not numbers to bound: flags read as "1" or not, the debug bit mask, text.
const std::set<std::string> CLES_NON_BORNEES = {"CYCLE_DX",
                                                "NEW_DX_PROCESSING",
                                                "USE_DSNU_CORRECTION",
                                                "CORRECT_ALL",
                                                "USE_BARCODE_POSITIONS",
                                                "LOW_TRACTION",
                                                "CALCUL_PRNU",
                                                "FORCE_120HR",
                                                "USE_SPECIFIC_POSITIVE_VOLTAGE",
                                                "DEBUG",
                                                "VERSION"};

bool EstBornee(const std::string& cle, const std::string& valeur)
{
    static const std::regex nombre("-?[0-9]+(\\.[0-9]+)?");
    return !CLES_NON_BORNEES.count(cle) && cle.rfind("LUT_PRNU_", 0) != 0 && std::regex_match(valeur, nombre);
}

// The file with every numeric key's value replaced; the keys replaced.
std::string Remplace(const std::string& texte, const std::string& absurde, std::set<std::string>& cles)
{
    std::istringstream lignes(texte);
    std::string ligne;
    std::string sortie;
    while (std::getline(lignes, ligne))
    {
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        const auto egal = ligne.find('=');
        if (egal != std::string::npos && ligne[0] != '[' &&
            EstBornee(ligne.substr(0, egal), ligne.substr(egal + 1)))
        {
            cles.insert(ligne.substr(0, egal));
            ligne = ligne.substr(0, egal + 1) + absurde;
        }
        sortie += ligne + "\n";
    }
    return sortie;
}

// Values that overflow what a key's use can take, or are no number at all.
const char* const ABSURDES[] = {"2147483647", "-2147483648", "99999999999999999999", "1e30", "nan", "-1e300"};

class ReglagesBornes : public ::testing::TestWithParam<const char*>
{
  protected:
    // Loads both files; the APS film level is read from the settings at each use.
    std::vector<std::string> Charge()
    {
        m_Params = m_Racine.Nouveau(nullptr, false);
        m_Params->Donne_FilmLevelPercentAps();
        return TextesTrace(m_Tracer);
    }

    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    std::unique_ptr<CGestionDonnees> m_Params;
};

TEST_F(ReglagesBornes, TheShippedFilesLoadWithoutARefusal)
{
    for (const auto& texte : Charge())
        EXPECT_EQ(texte.find("outside the range"), std::string::npos) << texte;
}

TEST_P(ReglagesBornes, EveryNumericKeyRefusesAnAbsurdValueNamingFileAndKey)
{
    for (const std::string& fichier : {m_Racine.Parametres(), m_Racine.Constantes()})
    {
        std::set<std::string> cles;
        RacineDonnees::Ecrit(fichier, Remplace(testsupport::read_file(fichier), GetParam(), cles));
        ASSERT_GT(cles.size(), 20u);
        const auto textes = Charge();
        for (const std::string& cle : cles)
            EXPECT_TRUE(
                ContientTrace(textes, fichier + ": " + cle + "=" + GetParam() + " is outside the range"))
                << cle << "=" << GetParam();
    }
}

// The defaults stand where the absurd values were: the settings saved again hold them, and the
// constants' members read as in a file without the keys.
TEST_P(ReglagesBornes, TheDefaultIsKept)
{
    RacineDonnees sansCles;
    std::set<std::string> cles;
    const std::string constantes = testsupport::read_file(m_Racine.Constantes());
    const std::string parametres = testsupport::read_file(m_Racine.Parametres());
    RacineDonnees::Ecrit(m_Racine.Constantes(), Remplace(constantes, GetParam(), cles));
    RacineDonnees::Ecrit(m_Racine.Parametres(), Remplace(parametres, GetParam(), cles));
    m_Params = m_Racine.Nouveau(nullptr, true);
    auto defauts = sansCles.Nouveau(nullptr, true);

    EXPECT_EQ(m_Params->Donne_CentrageVertical135(), defauts->Donne_CentrageVertical135());
    EXPECT_EQ(m_Params->Donne_CentrageVerticalAps(), 0);
    EXPECT_EQ(m_Params->Donne_QualiteJpeg(), 95);
    EXPECT_EQ(m_Params->Donne_DelaiApresReset(), 8000);
    EXPECT_EQ(m_Params->Donne_MillivoltsNegatif(), 19000);
    EXPECT_DOUBLE_EQ(m_Params->Donne_MaxEcartCoeffs(), 0.4);
    EXPECT_EQ(m_Params->Donne_DensitesSaturationNegatif(), (TripletDouble{0.18, 0.45, 0.6}));
    for (int masque : {1, 2, 4, 8})
        for (int type = 0; type < 4; ++type)
        {
            EXPECT_EQ(m_Params->Donne_ParamDMA(masque, type).dwNbBlocs, 32u);
            EXPECT_EQ(m_Params->Donne_TimingsCCD(masque, type).dwHBlankF,
                      defauts->Donne_TimingsCCD(masque, type).dwHBlankF);
            EXPECT_EQ(m_Params->Donne_NbLignes(masque, type), 0);
            EXPECT_EQ(m_Params->Donne_TaillePhoto(masque, type).dwLongueur, 1500);
            EXPECT_EQ(m_Params->Donne_ParamAcqIntensite(type).NB_IGNORE, 75);
        }
    EXPECT_EQ(m_Params->Donne_ValeurTable40(39, 40), defauts->Donne_ValeurTable40(39, 40));

    m_Params.reset();
    defauts.reset();
    for (const char* cle : {"CENTERING_VERTICAL_OFFSET", "SLOW_SCAN_OFFSET", "DELTA_LED_CCD"})
        EXPECT_EQ(RacineDonnees::Lit(m_Racine.Parametres(), "FILM_CARRIER_APS", cle),
                  RacineDonnees::Lit(sansCles.Parametres(), "FILM_CARRIER_APS", cle))
            << cle;
    EXPECT_EQ(RacineDonnees::Lit(m_Racine.Parametres(), "SCAN_OFFSETS", "FRAME_35"), "120");
}

INSTANTIATE_TEST_SUITE_P(Valeurs, ReglagesBornes, ::testing::ValuesIn(ABSURDES),
                         [](const auto& info) { return "Cas" + std::to_string(info.index); });

} // namespace
