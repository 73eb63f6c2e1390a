/*
 * Checks how a CDiagnostic gets its definition: name, section, version, instructions and measures
 * follow from the id it is built with and the login given to the bench. A DiagBench is built first
 * and the diagnostic after it. Define and SetMeasureHeader then change an object that already
 * exists, and GetMeasure writes into its measures by name.
 */
#include "DiagBench.h"

#include <gtest/gtest.h>

namespace
{

// The login is part of the key: id 23 has one name for tec and another for rd, with the same
// section for both.
struct CasDefinition
{
    int id;
    const char* login;
    const char* nom;
    const char* section;
    const char* version;
    const char* instructions;
    int nbMesures;
};

TEST(DiagnosticDefineTest, NamesSectionsVersionsAndInstructionsComeFromTheCatalogueAndTheKind)
{
    const CasDefinition cas[] = {
        {31, "tec", "135 Encoder 1", "135 Encoder 1", "1-1-3", "1) Film Carrier 135\n2) No film", 8},
        {150, "tec", "Check 135 Encoder 1", "Check 135 Encoder 1", "1-1-3", "1) Film Carrier 135\n2) No film",
         8},
        {30, "tec", "135 Cal Led", "135 Cal Led", "1-1-3", "1) Film Carrier 135\n2) No film", 1},
        {23, "tec", "135 [Batch 1rst Part]-----------", "135 Batch: 1rst Part", "1-1-1",
         "1) No Condition\n2) No film", 0},
        {23, "rd", "135 [1rst Part]-----------", "135 Batch: 1rst Part", "1-1-1",
         "1) No Condition\n2) No film", 0},
        {13, "tec", "Cal POC adjustment", "Cal POC adjustment", "1-0-0", "1) No Film Carrier\n2) No film", 5},
        {130, "tec", "Cal Save", "Cal Save", "1-1-1", "1) No Condition\n2) No film", 0},
        {5, "tec", "Update Motor Firmware", "Update Motor Firmware", "1-1-1", "1) No Condition\n2) No film",
         0},
        {123, "tec", "Slide Cal Position Autofocus", "Slide Cal Position Autofocus", "1-1-1",
         "1) Slide Carrier\n2) BW calibration slide", 0},
        {35, "tec", "135 Pre-Sharp", "135 Pre-Sharp", "1-1-1", "1) Film Carrier 135\n2) Color Target film",
         6},
        {37, "tec", "135 Ratio RGB/IR", "135 Ratio RGB/IR", "1-1-1",
         "1) Film Carrier 135\n2) BW Focus CoeffG film", 0},
        {202, "tec", "Valid [Batch All]-----------", "Valid Batch: All", "1-1-1",
         "1) No Condition\n2) No film", 0},
        {288, "tec", "Debug CCD Offsets", "Debug CCD Offsets", "1-2-0", "1) No Condition\n2) No film", 0},
    };
    for (const CasDefinition& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.login);
        // The diagnostic is not told the login, yet its name can depend on it, so this row's bench
        // has to exist before the diagnostic is built.
        DiagBench bench(c.login, false);
        CDiagnostic test(c.id, nullptr, nullptr, nullptr);
        EXPECT_EQ(test.Donne_Nom(), c.nom);
        EXPECT_EQ(test.Donne_NomSection(), c.section);
        EXPECT_STREQ(test.Donne_Version().Donne_Texte(), c.version);
        EXPECT_EQ(test.Donne_Instructions(), c.instructions);
        EXPECT_EQ(test.Donne_Mesures().Donne_Nombre(), c.nbMesures);
        EXPECT_EQ(test.IsBatch(), test.Donne_Genre() <= 2);
    }
}

TEST(DiagnosticDefineTest, ASlideTestHasOneFrameAndAKindWithoutRowTakesTheDefaults)
{
    DiagBench bench("tec", false);
    CDiagnostic test(57, nullptr, nullptr, nullptr);
    EXPECT_EQ(test.Donne_Media().Donne_NbVues(), 3);
    // Define works on the object in place and the id survives it: 57 comes back in the default
    // name. The 3 frames checked before make the 1 after it a real change.
    test.Define(0, 4, 70, "", CDiagnostic::CONDITION_PASSE_VUE_DIAPO, 8, 0);
    EXPECT_EQ(test.Donne_Media().Donne_NbVues(), 1);
    EXPECT_EQ(test.Donne_Nom(), "Slide ID=57");
    EXPECT_EQ(test.Donne_Instructions(), "1) Slide Carrier\n2) Color 3 Exposures slide");
    EXPECT_EQ(test.Donne_Manuel(), 1);
    EXPECT_STREQ(test.Donne_Version().Donne_Texte(), "1-1-1");
}

struct CasEntete
{
    const char* entete;
    const char* nomVecteur;
    const char* noms;
    int nombre;
};

TEST(DiagnosticDefineTest, AMeasureHeaderNamesTheVectorAndItsMeasures)
{
    // The text before the first semicolon names the vector and the rest names the measures, each
    // given back with a closing semicolon. "Safety;mOhms" gives "mOhms;" and 1, and the last
    // semicolon of "Power;5v;8v;17v;24v;" adds no empty fifth measure.
    const CasEntete cas[] = {
        {"No Measures", "", "", 0},
        {"Safety;mOhms", "Safety", "mOhms;", 1},
        {"Power;5v;8v;17v;24v;", "Power", "5v;8v;17v;24v;", 4},
        {"Lamp;0v;12v;13v;14v;15v;16v;17v;18v;19v;20v", "Lamp", "0v;12v;13v;14v;15v;16v;17v;18v;19v;20v;",
         10},
    };
    DiagBench bench("tec", false);
    for (const CasEntete& c : cas)
    {
        SCOPED_TRACE(c.entete);
        CDiagnostic test(0, nullptr, nullptr, nullptr);
        test.SetMeasureHeader(c.entete);
        EXPECT_EQ(test.Donne_Mesures().Donne_Nombre(), c.nombre);
        EXPECT_EQ(test.Donne_Mesures().Donne_Nom(), c.nomVecteur);
        EXPECT_EQ(test.Donne_NomsMesures(), c.noms);
    }
}

TEST(DiagnosticDefineTest, MeasuresAreWrittenByNameAndAnUnknownNameWritesNowhere)
{
    DiagBench bench("tec", false);
    CDiagnostic test(8, nullptr, nullptr, nullptr);
    // GetMeasure hands back a reference to the stored value. Writing 17v before 5v shows that the
    // name picks the slot, not the order of the calls: 5v is slot 0, 17v slot 2.
    test.GetMeasure("17v") = 17.5;
    test.GetMeasure("5v") = 5.25;
    EXPECT_EQ(test.Donne_Mesures().Donne_Valeur(0), 5.25);
    EXPECT_EQ(test.Donne_Mesures().Donne_Valeur(2), 17.5);
    EXPECT_TRUE(bench.r.Boxes().empty());

    test.GetMeasure("3v") = 3.0;
    EXPECT_EQ(bench.r.Boxes(), std::vector<std::string>{"Mesure inconnue '3v'"});
    EXPECT_TRUE(bench.r.Traced("#ERR SCANBenchD Mesure inconnue '3v'"));
    // 3.0 is written nowhere else, so finding it would mean the unknown name had reached a real
    // measure.
    for (int i = 0; i < test.Donne_Mesures().Donne_Nombre(); ++i)
        EXPECT_NE(test.Donne_Mesures().Donne_Valeur(i), 3.0);
}

} // namespace
