/*
 * Checks how renderer settings are read from an INI file, converted to and from the engine's
 * record, and validated against the regions and contrasts the engine offers. Entries enter a
 * CListeReglagesOrbel either through Charger or through Ajouter, and tests identify them by
 * position, so list order is part of what is checked. The source and logging tests work inside a
 * temporary root, where the log is read back after the calls that write it. The last two tests
 * cover error names and the unpacking of packed pixel words.
 */
#include "BancOrbel.h"

#include "ConversionOrbel.h"
#include "NomsErreursOrbel.h"
#include "ReglagesOrbel.h"
#include "SourceParametresOrbel.h"

#include <gtest/gtest.h>

namespace
{

// Holds all fourteen keys a section needs to count as complete; dropping a single one makes the
// loader skip the section.
const char* const COMPLET = "ToneScale=1\nLockBeam=0\nDyeFade=1\nUnderExposure=0\nDensity=0.5\nCyan=0\n"
                            "Magenta=0\nYellow=-0.5\nNoiseReduction=1\nRedEye=0\nNegativeRegionID=10\n"
                            "NegativeContrastID=101\nReversalRegionID=20\nReversalContrastID=201\n";

// The extra text follows the keys directly, so flags such as ReadOnlySetting=1 belong to the same
// section.
std::string section(const std::string& name, const std::string& extra = "", const char* keys = COMPLET)
{
    return "[" + name + "]\n" + keys + extra;
}

std::vector<std::string> noms(const CListeReglagesOrbel& liste)
{
    std::vector<std::string> n;
    for (int i = 0; i < liste.DonneNombre(); ++i)
        n.push_back(liste.DonneEntree(i)->Nom);
    return n;
}

TEST(ReglagesOrbel, TheFileGivesOneEntryPerCompleteDistinctlyNamedSection)
{
    testsupport::TempFolder dossier("orbel");
    std::string sansCyan = COMPLET;
    // Seven characters cover "Cyan=0" and its newline, so the neighbouring lines stay intact.
    sansCyan.erase(sansCyan.find("Cyan=0\n"), 7);
    // Each section tests one loading rule. MONREGLAGE is marked as selected but is a duplicate, so
    // its mark must not move the selection to index 1. Apres is complete yet must be absent,
    // because the unnamed RendererSettings2 before it ends the reading.
    const std::string fichier = dossier.write(
        "OrbelSettings.ini", "[GeneralSettings]\nPartnerFolder=/x\n" + section("Client standard") +
                                 section("Sans Cyan", "", sansCyan.c_str()) + section("Mon Reglage") +
                                 section("MONREGLAGE", "CurrentUserSelected=1\n") +
                                 section("Choisi", "CurrentUserSelected=1\nReadOnlySetting=1\n") +
                                 section("Aussi", "CurrentUserSelected=1\n") +
                                 section("RendererSettings1", "UserSettingsID=Nomme\n") +
                                 section("RendererSettings2") + section("Apres"));
    CListeReglagesOrbel liste;
    ASSERT_TRUE(liste.Charger(fichier));
    EXPECT_EQ(noms(liste),
              (std::vector<std::string>{"Client standard", "Mon Reglage", "Choisi", "Aussi", "Nomme"}))
        << "no cyan: skipped; same name but for spaces and case: the first; a renderer section without a "
           "name "
           "ends the file";
    // Choisi at index 2 and Aussi at index 3 both carry CurrentUserSelected=1, and the lower index
    // wins.
    EXPECT_EQ(liste.DonneIndexSelection(), 2) << "the first selected";
    EXPECT_TRUE(liste.DonneEntree(2)->bLectureSeule);
    // The lookup ignores case and spaces as the duplicate check does, so "monreglage" finds "Mon
    // Reglage".
    EXPECT_EQ(liste.DonneIndexNom("monreglage"), 1);
    EXPECT_EQ(liste.DonneIndexNom(""), -1);
    EXPECT_FLOAT_EQ(liste.DonneReglages(0)->Yellow, -0.5f);
    EXPECT_TRUE(liste.SontComplets());

    // An empty path is a failure, while a path to an absent file succeeds and clears the five
    // entries loaded before.
    EXPECT_FALSE(liste.Charger(""));
    ASSERT_TRUE(liste.Charger(dossier.file("missing.ini")));
    EXPECT_EQ(liste.DonneNombre(), 0) << "no file: an empty list";
}

TEST(ReglagesOrbel, SettingsGoToTheEngineWithSwitchesAsBytesAndToneScaleAtLeastOne)
{
    SReglagesOrbel r;
    EXPECT_FALSE(r.EstComplet());
    // Values follow the field order: ToneScale 0, LockBeam 5, DyeFade 0, UnderExposure -3, then
    // the four offsets, NoiseReduction 2, RedEye 0 and the four ids. The odd numbers are
    // deliberate inputs for the normalisation checked below.
    r = SReglagesOrbel{0, 5, 0, -3, 0.25f, 1.0f, -1.0f, 5.0f, 2, 0, 10, 101, 20, 201};
    EXPECT_TRUE(r.EstComplet());
    const SParametresOrbel p = r.VersMoteur();
    EXPECT_EQ(p.EchelleTons, 1);
    EXPECT_EQ(p.bLockBeam, 1);
    EXPECT_EQ(p.bDyeFade, 0);
    // Any non-zero switch becomes 1, even a negative one: UnderExposure was -3.
    EXPECT_EQ(p.bSousExposition, 1);
    EXPECT_EQ(p.bReductionBruit, 1);
    EXPECT_EQ(p.bYeuxRouges, 0);
    EXPECT_EQ(p.ContrasteInversible, 201);
    EXPECT_FLOAT_EQ(p.DecalageJaune, 5.0f);
    // The way back keeps the normalised values, so ToneScale returns as 1 and not 0, and LockBeam
    // as 1 and not 5.
    const SReglagesOrbel retour = SReglagesOrbel::DepuisMoteur(p);
    EXPECT_EQ(retour.ToneScale, 1);
    EXPECT_EQ(retour.LockBeam, 1);
    EXPECT_EQ(retour.UnderExposure, 1);
    // Kind 0 selects the negative film ids and kind 1 the reversal ids; kind 2 does not exist, so
    // reading it gives NON_DEFINI.
    EXPECT_EQ(retour.Region(1), 20);
    EXPECT_EQ(retour.Contraste(2), SReglagesOrbel::NON_DEFINI);
    SReglagesOrbel change = retour;
    change.AffecteRegion(2, 7);
    EXPECT_EQ(change, retour) << "another kind writes nothing";
    change.AffecteContraste(0, 102);
    EXPECT_EQ(change.NegativeContrastID, 102);
}

// One validation case. The name also becomes the suffix of the generated test, so it must be
// unique and hold only letters, digits or underscores.
struct ValidationCas
{
    const char* nom;
    std::int32_t negatifRegion, negatifContraste, inversibleRegion, inversibleContraste;
    float decalage;
    bool valide;
};

class ValidationOrbel : public ::testing::TestWithParam<ValidationCas>
{
};

// Against the regions and contrasts the engine offers.
TEST_P(ValidationOrbel, SettingsMustNameOfferedRegionsAndStayWithinFive)
{
    testsupport::TempRoot racine;
    partners_test::Controle controle;
    CSourceParametresOrbel source(platform::library_folder());
    ASSERT_TRUE(source.EstUtilisable());
    // Regions are read before validating, because the ids are judged against what the engine
    // offers.
    ASSERT_TRUE(source.LireRegions());
    const ValidationCas& c = GetParam();
    // The offset under test goes into Cyan, the sixth field; the other offsets stay at 0 and
    // ToneScale at its minimum of 1, so only the case's own values can cause a refusal.
    SReglagesOrbel r{1,
                     0,
                     0,
                     0,
                     0.0f,
                     c.decalage,
                     0.0f,
                     0.0f,
                     0,
                     0,
                     c.negatifRegion,
                     c.negatifContraste,
                     c.inversibleRegion,
                     c.inversibleContraste};
    EXPECT_EQ(source.ValiderReglages(&r), c.valide);
}

// Each refused case differs from an accepted one in a single respect. Contrast 111 is valid under
// region 11 but not under region 10, and 5.01 lies just past the inclusive limit of 5 that both
// signs reach.
INSTANTIATE_TEST_SUITE_P(
    Cas, ValidationOrbel,
    ::testing::Values(ValidationCas{"Offered", 10, 102, 20, 201, 0.0f, true},
                      ValidationCas{"FiveAccepted", 11, 111, 20, 202, 5.0f, true},
                      ValidationCas{"MinusFiveAccepted", 10, 101, 20, 201, -5.0f, true},
                      ValidationCas{"AboveFiveRefused", 10, 101, 20, 201, 5.01f, false},
                      ValidationCas{"ContrastOfAnotherRegion", 10, 111, 20, 201, 0.0f, false},
                      ValidationCas{"UnknownReversalRegion", 10, 101, 21, 201, 0.0f, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ReglagesOrbel, ALaterDefaultReplacesOnlyTheCurrentSetting)
{
    testsupport::TempRoot racine;
    partners_test::Controle controle;
    CSourceParametresOrbel source(platform::library_folder());
    ASSERT_TRUE(source.LireParametres());
    CListeReglagesOrbel liste;
    EXPECT_EQ(source.AjouterReglageDefaut(&liste), "Reglage ORBEL Initial");
    // Taken as a copy, so the comparison at the end does not depend on the list, which changes in
    // between.
    const SReglagesOrbel moteur = *liste.DonneReglages(0);
    SReglagesOrbel autre = moteur;
    // A ToneScale changed to 4 marks the entries added by hand, so a replaced entry can be told
    // from a kept one.
    autre.ToneScale = 4;
    liste.Ajouter(autre, "Reglages ORBEL Courants", false);
    liste.Ajouter(autre, "Client", false);
    // The first call on an empty list created the read-only initial entry. This one drops the old
    // current entry at index 1 and appends a fresh one, which is why Client moves up and the
    // current setting ends at index 2 with the engine's values.
    EXPECT_EQ(source.AjouterReglageDefaut(&liste), "Reglages ORBEL Courants");
    EXPECT_EQ(noms(liste),
              (std::vector<std::string>{"Reglage ORBEL Initial", "Client", "Reglages ORBEL Courants"}));
    EXPECT_TRUE(liste.DonneEntree(0)->bLectureSeule);
    EXPECT_FALSE(liste.DonneEntree(2)->bLectureSeule);
    EXPECT_EQ(*liste.DonneReglages(2), moteur);

    // A default-constructed record is incomplete, and its presence alone makes the next call
    // answer an empty name.
    liste.Ajouter(SReglagesOrbel{}, "Incomplet", false);
    EXPECT_EQ(source.AjouterReglageDefaut(&liste), "") << "an incomplete entry stops it";
    EXPECT_EQ(source.AjouterReglageDefaut(nullptr), "");
}

TEST(NomsErreursOrbel, CodesAreNamedByTheEnginesTable)
{
    testsupport::TempRoot racine;
    // The table has gaps: 1108 and 1110 share a name while 1109 between them is unknown. Code 0
    // has no error name either, since it means success.
    const std::pair<int, const char*> cas[] = {
        {1, "MO_UNEXPECTED_ERROR"},
        {110, "MO_CRT_RENDERER_INST_FAILED"},
        {852, "MO_ERROR_REG_JPEG_DM_INVALID"},
        {1100, "MO_FAILED_TO_CS_DEL_INTER_FILE"},
        {1108, "MO_FAILED_TO_CS_DEL_INTER_FILE"},
        {1110, "MO_FAILED_TO_CS_DEL_INTER_FILE"},
        {1112, "MO_FAILED_TO_CS_DEL_INTER_FILE"},
        {1176, "MO_FAILED_TO_CS_REG_AREA"},
        {901, "UNKNOWN"},
        {-1, "UNKNOWN"},
        {1109, "UNKNOWN"},
        {0, "UNKNOWN"},
    };
    for (const auto& [code, nom] : cas)
        EXPECT_STREQ(NomErreurOrbel(code), nom) << code;
    // These three codes all mean success, so they answer true and must leave no MO_OK line in the
    // log.
    for (int code : {0, 200, 900})
        EXPECT_TRUE(DonneNomErreur(code)) << code;
    // Failures are logged by name: 901 and -5 give UNKNOWN, and 600 gives MO_RENDER_FAILED, the
    // two texts looked for below.
    for (int code : {901, -5, 1, 600})
        EXPECT_FALSE(DonneNomErreur(code)) << code;
    const std::string traces = testsupport::read_file(racine.path() / "Logs/OrbelBridge.log");
    EXPECT_NE(traces.find("*****ERREUR******* Appel ORBEL a renvoyé le code:   UNKNOWN."), std::string::npos);
    EXPECT_NE(traces.find("code:   MO_RENDER_FAILED."), std::string::npos);
    EXPECT_EQ(traces.find("code:   MO_OK"), std::string::npos);
}

TEST(ConversionOrbel, PackedWordsBecomeThreePlanesOfCodesTimesFour)
{
    testsupport::TempRoot racine;
    // Each word packs three codes: the first from bit 22, the second from bit 12 and the third in
    // the low twelve bits. The 4095 shows that the low field keeps all twelve bits, giving 4095 x
    // 4 = 16380.
    const std::uint32_t mots[2] = {(1023u << 22) | (512u << 12) | 4095u, (1u << 22) | (2u << 12) | 3u};
    const auto plans = ConvertirRawFormatOrbelPlanar(mots, 2, 1);
    ASSERT_NE(plans, nullptr);
    // Planes follow one another, two pixels each: 1023 and 1 give 4092 and 4, 512 and 2 give 2048
    // and 8, 4095 and 3 give 16380 and 12.
    EXPECT_EQ(*plans, (std::vector<std::uint16_t>{4092, 4, 2048, 8, 16380, 12}));
    // A null source answers null and also writes the error line searched for next.
    EXPECT_EQ(ConvertirRawFormatOrbelPlanar(nullptr, 2, 1), nullptr);
    EXPECT_NE(testsupport::read_file(racine.path() / "Logs/OrbelBridge.log")
                  .find("ORBEL Toolkit Conversion d'images : ***ERREUR*** ORBEL "
                        "ConvertirRawFormatOrbelPlanar: Buffer "
                        "Source inférieur à la taille spécifiée."),
              std::string::npos);
}

} // namespace
