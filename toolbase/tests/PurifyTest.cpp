/*
 * Damages a memory guard's marker, canary bytes and length by hand, then checks what Check returns
 * and which line it appends to WARNING_Purify.Log. Garde opens the protected members for this, and
 * the fixture provides a temporary data root with the Logs folder the guard writes to. The
 * destructor runs the same check and owns the canary, so a test that alters a guard puts it back
 * in order before the guard leaves scope, unless the destructor's report is what it wants to see.
 */
#include "toolbase/Purify.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Exposes the guard's protected parts so tests can damage and inspect it.
class Garde : public CPurify
{
  public:
    using CPurify::Check;
    using CPurify::m_Marqueur;
    using CPurify::m_NbOctetsAlloc;
    using CPurify::m_pOctetsAlloc;
    // Declaring the copy constructor suppresses the implicit default one, so it is asked for
    // again. The copy operations only forward to those of CPurify, which are the ones under test.
    Garde() = default;
    Garde(const Garde&) = default;
    Garde& operator=(const Garde&) = default;
};

class PurifyTest : public ::testing::Test
{
  protected:
    // The guard does not create this folder itself; without it the lines would be lost.
    void SetUp() override { m_dataRoot.folder("Logs"); }
    std::string journal() const { return testsupport::read_file(m_root / "Logs" / "WARNING_Purify.Log"); }
    // Builds the address as the journal prints it, in sixteen upper-case digits: 0x1f becomes
    // 0x000000000000001F.
    static std::string adresse(const void* p)
    {
        char b[32];
        std::snprintf(b, sizeof b, "0x%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
        return b;
    }

    testsupport::TempRoot m_dataRoot{"purify"};
    fs::path m_root = m_dataRoot.path();
};

TEST_F(PurifyTest, FreshGuardIsLiveAndWritesNothing)
{
    Garde g;
    EXPECT_EQ(g.m_Marqueur, 0xAA55AA55u);
    ASSERT_NE(g.m_pOctetsAlloc, nullptr);
    EXPECT_GE(g.m_NbOctetsAlloc, 1);
    EXPECT_LE(g.m_NbOctetsAlloc, 12);
    for (int i = 0; i < g.m_NbOctetsAlloc; ++i)
        EXPECT_EQ(g.m_pOctetsAlloc[i], 0xA5);
    EXPECT_TRUE(g.Check("a.cpp", 1));
    EXPECT_EQ(journal(), "");
}

TEST_F(PurifyTest, CanaryLengthVariesWithinRange)
{
    // Thirteen slots make length 12 a valid index; slot 0 stays unused.
    bool vus[13] = {};
    for (int i = 0; i < 2000; ++i)
    {
        Garde g;
        ASSERT_GE(g.m_NbOctetsAlloc, 1);
        ASSERT_LE(g.m_NbOctetsAlloc, 12);
        vus[g.m_NbOctetsAlloc] = true;
    }
    int differents = 0;
    for (bool v : vus)
        differents += v;
    // At least seven of the twelve possible lengths must turn up in 2000 guards.
    EXPECT_GT(differents, 6);
}

TEST_F(PurifyTest, DeletedGuardReportsAlreadyDeletedOnce)
{
    // The state the destructor leaves behind.
    Garde g;
    // Checking a destroyed object would be undefined behaviour, so its final state is copied onto
    // a live one. The real values are kept to be put back at the end.
    const std::uint32_t marqueur = g.m_Marqueur;
    unsigned char* canari = g.m_pOctetsAlloc;
    const int longueur = g.m_NbOctetsAlloc;
    g.m_Marqueur = 0xCC33CC33u;
    g.m_pOctetsAlloc = nullptr;
    g.m_NbOctetsAlloc = 0;
    EXPECT_FALSE(g.Check("fichier.cpp", 42));
    const std::string attendu =
        adresse(static_cast<CPurify*>(&g)) +
        "-CPurify::Check failed from file:fichier.cpp line:42 Donnee Membre=0xCC33CC33 "
        "Object already deleted\r\n";
    const std::string texte = journal();
    // Without this check the unsigned subtraction below would wrap on a short journal. Only the
    // tail is compared because the line starts with a changing date and time.
    ASSERT_GE(texte.size(), attendu.size());
    EXPECT_EQ(texte.substr(texte.size() - attendu.size()), attendu);
    EXPECT_EQ(texte.find('\n'), texte.size() - 1) << "exactly one line";
    g.m_Marqueur = marqueur;
    g.m_pOctetsAlloc = canari;
    g.m_NbOctetsAlloc = longueur;
}

TEST_F(PurifyTest, DestructorChecksWithItsOwnLocation)
{
    {
        Garde g;
        // Left damaged on purpose: the inner scope ends before the journal is read, so the
        // destructor has already reported it.
        g.m_Marqueur = 0x5u;
    }
    EXPECT_NE(journal().find("-CPurify::Check failed from file:.\\Purify line:92 Donnee Membre=0x00000005 "
                             "Object patched\r\n"),
              std::string::npos)
        << journal();
}

TEST_F(PurifyTest, DestructorOfHealthyGuardWritesNothing)
{
    {
        Garde g;
    }
    EXPECT_EQ(journal(), "");
}

TEST_F(PurifyTest, PatchedMarkerIsReportedWithItsValue)
{
    Garde g;
    g.m_Marqueur = 0x12345678u;
    EXPECT_FALSE(g.Check("x.cpp", 7));
    EXPECT_NE(journal().find("line:7 Donnee Membre=0x12345678 Object patched\r\n"), std::string::npos);
    g.m_Marqueur = 0xAA55AA55u;
}

TEST_F(PurifyTest, DamagedCanaryListsEveryByte)
{
    Garde g;
    // A canary of known size makes the dump predictable. It comes from new[] like the one it
    // replaces, since the guard will release it.
    delete[] g.m_pOctetsAlloc;
    g.m_pOctetsAlloc = new unsigned char[3]{0xA5, 0x00, 0xA5};
    g.m_NbOctetsAlloc = 3;
    EXPECT_FALSE(g.Check("c.cpp", 3));
    // The expression must match the whole journal, so a second line would fail the test. Each byte
    // is in lower case and followed by a space, even the last.
    const std::regex ligne(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d 0x[0-9A-F]{16}-CPurify::Check failed from )"
                           R"(file:c\.cpp line:3 Dynamic Allocation=0xa5 0x00 0xa5 \r\n$)");
    EXPECT_TRUE(std::regex_match(journal(), ligne)) << journal();
    g.m_pOctetsAlloc[1] = 0xA5;
}

// An overwritten length must not make the guard read past its own canary.
TEST_F(PurifyTest, OverwrittenLengthIsReportedWithoutOverrun)
{
    Garde g;
    const int longueur = g.m_NbOctetsAlloc;
    g.m_NbOctetsAlloc = 0x41414141;
    EXPECT_FALSE(g.Check("o.cpp", 5));
    // Twelve bytes are expected whatever length the guard drew, so a guard of length 4 must still
    // have twelve filled bytes to show. Twelve is the greatest length and the limit of the dump.
    const std::regex ligne(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d 0x[0-9A-F]{16}-CPurify::Check failed from )"
                           R"(file:o\.cpp line:5 Dynamic Allocation=(0xa5 ){12}\r\n$)");
    EXPECT_TRUE(std::regex_match(journal(), ligne)) << journal();
    g.m_NbOctetsAlloc = longueur;
    EXPECT_TRUE(g.Check("o.cpp", 6));
}

TEST_F(PurifyTest, ZeroLengthWithCanaryIsReported)
{
    Garde g;
    const int longueur = g.m_NbOctetsAlloc;
    g.m_NbOctetsAlloc = 0;
    // The marker and the pointer are still good here, so the length alone must trigger the report.
    EXPECT_FALSE(g.Check("z.cpp", 9));
    EXPECT_NE(journal().find("line:9 Dynamic Allocation=Object already deleted - m_NbOctetsAlloc == 0\r\n"),
              std::string::npos);
    g.m_NbOctetsAlloc = longueur;
}

TEST_F(PurifyTest, CopyGetsItsOwnCanary)
{
    Garde a;
    Garde b(a);
    EXPECT_EQ(b.m_Marqueur, 0xAA55AA55u);
    // Each guard releases its own canary; a shared one would be released twice.
    EXPECT_NE(b.m_pOctetsAlloc, a.m_pOctetsAlloc);
    EXPECT_TRUE(a.Check("t", 1));
    EXPECT_TRUE(b.Check("t", 2));
}

TEST_F(PurifyTest, AssignmentRenewsTargetCanary)
{
    Garde a;
    Garde b;
    // The target is damaged first. Assignment must repair the marker and, as the empty journal
    // shows, do so without reporting the old damage.
    b.m_Marqueur = 0x1u;
    b = a;
    EXPECT_EQ(b.m_Marqueur, 0xAA55AA55u);
    EXPECT_NE(b.m_pOctetsAlloc, a.m_pOctetsAlloc);
    EXPECT_TRUE(b.Check("t", 1));
    EXPECT_EQ(journal(), "");
}

TEST_F(PurifyTest, MissingLogFolderLosesLinesSilently)
{
    fs::remove_all(m_root / "Logs");
    Garde g;
    g.m_Marqueur = 0x2u;
    // The result must still be false when the line cannot be written, and the folder must not be
    // created on the way.
    EXPECT_FALSE(g.Check("m", 1));
    EXPECT_FALSE(fs::exists(m_root / "Logs"));
    g.m_Marqueur = 0xAA55AA55u;
}

} // namespace
