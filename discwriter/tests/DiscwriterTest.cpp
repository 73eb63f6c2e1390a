/*
 * Tests the library's exported functions and the burners they return. The fixture installs a
 * MoteurDouble, whose drives and disc a test sets before calling the functions and whose selection
 * it can read afterwards. The export test instead reads the symbol table of the library itself.
 */
#include "MoteurDouble.h"

#include "discwriter/Discwriter.h"
#include "discwriter/Graveur.h"

#include "burntest/Exports.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The plain names of the library's functions that carry "Discwriter_".
std::set<std::string> discwriter_functions(const std::string& library)
{
    // The search matches anywhere in a symbol, so the External_ names are kept, and a C++-mangled
    // name would be too and would fail the comparison.
    std::set<std::string> names;
    for (const std::string& name : burntest::defined_dynamic_symbols(library))
        if (name.find("Discwriter_") != std::string::npos)
            names.insert(name);
    return names;
}

TEST(DiscwriterExportsTest, ExportsTheSixFunctionsByTheirPlainNames)
{
    // The address of one exported function leads to the library that holds it.
    const std::string library =
        burntest::library_of(reinterpret_cast<const void*>(&Discwriter_SelectCDWriter));
    ASSERT_FALSE(library.empty());
    EXPECT_EQ(
        discwriter_functions(library),
        (std::set<std::string>{"Discwriter_SelectCDWriter", "Discwriter_UnInit", "Discwriter_IsDvdDevice",
                               "Discwriter_GetCDCapacity", "External_Discwriter_GetCDCapacity",
                               "External_Discwriter_IsDvdDevice"}));
}

class DiscwriterTest : public ::testing::Test
{
  protected:
    // Declared before installe, so the engine exists when it is installed and is destroyed after
    // the installation ends.
    MoteurDouble moteur;
    MoteurDoubleInstalle installe{moteur};
};

class TypeTest : public DiscwriterTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TypeTest, TypesOneAndThreeToSevenGiveABurnerOfThatType)
{
    const int type = GetParam();
    CGraveur* graveur = Discwriter_SelectCDWriter(0, type, true, "LAB");
    const bool attendu = type == 1 || (type >= 3 && type <= 7);
    ASSERT_EQ(graveur != nullptr, attendu);
    if (graveur)
    {
        EXPECT_EQ(graveur->Donne_TypeCD(), type);
        EXPECT_EQ(graveur->Donne_Speed(), 4);
        EXPECT_TRUE(graveur->Donne_bTest());
        EXPECT_TRUE(graveur->EstValide());
    }
    // Also run with a null burner, for the types that give none.
    Discwriter_UnInit(graveur);
}

// The end is exclusive, so types -1 to 9 run: the accepted ones, the gap at 2, and values beyond
// both ends.
INSTANTIATE_TEST_SUITE_P(Types, TypeTest, ::testing::Range(-1, 10));

TEST_F(DiscwriterTest, WithoutARecorderTheBurnerIsNotValidAndTheQueriesSayNo)
{
    moteur.peripheriques = {MoteurDouble::Peripherique{false, true, 8, 8}};
    CGraveur* graveur = Discwriter_SelectCDWriter(0, 7, false, "");
    ASSERT_NE(graveur, nullptr);
    EXPECT_FALSE(graveur->EstValide());
    Discwriter_UnInit(graveur);
    EXPECT_FALSE(Discwriter_IsDvdDevice());
    // Starts away from zero, so the 0 expected below must have been written by the call.
    unsigned long libre = 99;
    bool ajoutable = true;
    EXPECT_FALSE(Discwriter_GetCDCapacity(0, &libre, &ajoutable));
    EXPECT_EQ(libre, 0u);
    EXPECT_EQ(moteur.selection, -1) << "no device stays selected";
    EXPECT_FALSE(Discwriter_GetCDCapacity(0, nullptr, &ajoutable));
}

TEST_F(DiscwriterTest, TheFirstRecorderThatCanWriteAnswersForDVDs)
{
    moteur.peripheriques = {MoteurDouble::Peripherique{false, true, 8, 8},
                            MoteurDouble::Peripherique{true, true, 8, 8}};
    EXPECT_TRUE(Discwriter_IsDvdDevice());
    EXPECT_TRUE(External_Discwriter_IsDvdDevice());
    EXPECT_EQ(moteur.selection, 1);
    // The same drive without DVD support turns the answer to no, so finding a recorder is not
    // enough.
    moteur.peripheriques[1].dvd = false;
    EXPECT_FALSE(Discwriter_IsDvdDevice());
}

TEST_F(DiscwriterTest, AnIdentifierTheBurnerRejectsBecomesNONAME)
{
    // Accepts identifiers of at most five characters; the other overrides do nothing, leaving the
    // identifier rule alone under test. "SHORT" sits exactly on the limit.
    struct Exigeant : CGraveur
    {
        Exigeant() : CGraveur(false, 4) {}
        void AjouteListeRepertoires(CListeObjetsGravure*, CRepertoire*) override {}
        bool LanceGravure() override { return false; }
        bool StoppeGravure() override { return false; }
        void OuvrirChariot() override {}
        void LockMedium() override {}
        void UnlockMedium() override {}
        bool VerifierCD() override { return false; }
        bool VerifierPresenceCD() override { return false; }
        void OpererRepertoiresApresGravure(bool) override {}
        bool EstIdentifiantCDValide(const std::string& identifiant) override
        {
            return identifiant.size() <= 5;
        }
    };
    Exigeant graveur;
    graveur.Affecte_IdentifiantCD("SHORT");
    EXPECT_EQ(graveur.Donne_IdentifiantCD(), "SHORT");
    graveur.Affecte_IdentifiantCD("TOO_LONG_NAME");
    EXPECT_EQ(graveur.Donne_IdentifiantCD(), "NONAME");
    CGraveur* base = Discwriter_SelectCDWriter(0, 7, false, "");
    base->Affecte_IdentifiantCD("TOO_LONG_NAME");
    EXPECT_EQ(base->Donne_IdentifiantCD(), "TOO_LONG_NAME") << "the base accepts every identifier";
    Discwriter_UnInit(base);
}

// One disc as the engine presents it, with the answer expected for it. Free space goes in as
// blocks of 2 KiB and comes out in KiB: 333000 blocks give 666000.
struct CasCapacite
{
    bool pret;
    unsigned char genre;
    bool inscriptible;
    unsigned char sessions;
    unsigned long libres; // blocks
    unsigned long total;
    bool resultat;
    unsigned long libreKo;
    bool ajoutable; // before: true
};

class CapaciteTest : public DiscwriterTest, public ::testing::WithParamInterface<CasCapacite>
{
};

TEST_P(CapaciteTest, FreeSpaceInKiBAndWhetherASessionCanBeAdded)
{
    const CasCapacite& cas = GetParam();
    moteur.pret = cas.pret;
    moteur.PresenteDisque(cas.genre, cas.inscriptible, cas.sessions, cas.libres, cas.total);
    // Neither start value is neutral: 1 shows that a free space of 0 was written, and true shows
    // whether the flag was cleared. A row expecting true cannot tell a flag set from one left
    // alone.
    unsigned long libre = 1;
    bool ajoutable = true;
    EXPECT_EQ(External_Discwriter_GetCDCapacity(&libre, &ajoutable, 0), cas.resultat);
    EXPECT_EQ(libre, cas.libreKo);
    EXPECT_EQ(ajoutable, cas.ajoutable);
}

// Kinds 9 and 7 expect 190000 KiB more than their free blocks hold: 2200000 blocks are 4400000 KiB
// but 4590000 is expected, and 1000 blocks give 2000 + 190000 = 192000. Kind 11 has the same block
// count as kind 9 and gets no such addition. The first row, a drive that is not ready, expects
// failure, zero space and an untouched flag.
INSTANTIATE_TEST_SUITE_P(
    Disques, CapaciteTest,
    ::testing::Values(
        // ready, kind, writable, sessions, free, total -> result, free KiB, appendable
        CasCapacite{false, 2, true, 0, 333000, 333000, false, 0, true},
        CasCapacite{true, 2, true, 0, 333000, 333000, true, 666000, false},
        CasCapacite{true, 3, true, 1, 300000, 333000, true, 600000, true},
        CasCapacite{true, 2, false, 1, 0, 333000, true, 0, true}, // closed disc: left as it was
        CasCapacite{true, 9, true, 0, 2200000, 2200000, true, 4590000, false},
        CasCapacite{true, 7, true, 1, 1000, 2200000, true, 2000 + 4590000 - 4400000, true},
        CasCapacite{true, 11, true, 0, 2200000, 2200000, true, 4400000, false}));

} // namespace
