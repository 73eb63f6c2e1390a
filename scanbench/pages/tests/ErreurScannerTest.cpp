/*
 * Raises two hardware errors in the simulated scanner, reads each back through the scanner object
 * and checks the page helper's one OK box against the string it hands back.
 */
#include "pages/ErreurScanner.h"

#include "ScanBenchRoot.h"

#include <gtest/gtest.h>

namespace
{

struct ErrorCase
{
    std::uint32_t code;
    std::uint32_t action;
    const char* errorCode; // how the scanner's text starts
};

} // namespace

TEST(ScannerErrorDisplay, ShowsTheScannersTextsOfAnInjectedHardwareErrorAndHandsTheSameText)
{
    for (const ErrorCase& c : {ErrorCase{0x4002, 5, "[0x4002] "}, ErrorCase{0x4777, 0x77, "[0x4777] "}})
    {
        ScanBenchRoot r;
        auto scanner = r.OpenScanner();
        ASSERT_TRUE(scanner->EstOuvert());
        r.Sim().RaiseHardwareError(c.code, c.action);
        int code = 0, action = 0;
        ASSERT_TRUE(scanner->GetScannerError(&code, &action));
        ASSERT_EQ(code, static_cast<int>(c.code));
        // Boxes shown before this point are dropped, so the count of one below belongs to the
        // helper alone.
        r.box.clear();

        // Starts non-empty to show that the helper replaces the string instead of appending to it.
        std::string texte = "left over";
        AfficheErreurScanner(*scanner, texte, code, action);

        EXPECT_EQ(texte,
                  "Erreur:\n" + scanner->GetGS_ErrorText(code) + "\n" + scanner->GetGS_ActionText(action));
        EXPECT_EQ(texte.rfind(std::string("Erreur:\n") + c.errorCode, 0), 0u) << texte;
        const auto shown = r.box.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, texte);
        EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
    }
}
