/*
 * Exercises defect removal through CSpkManager, which loads a library by name and forwards calls
 * to its entry points, and RetireDefautsSpk, which runs the whole sequence on one photo. Two
 * usable libraries go through the same tests; then come libraries that can't be used and no
 * manager at all. Results are checked three ways: the returned code, the colour planes, and the
 * trace texts, which show the code in hexadecimal.
 */
#include "scanner/SpkManager.h"

#include "platform/paths.h"
#include "runtime/TracerTestSupport.h"
#include "scanner/ScannerTestSupport.h"
#include "testsupport/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// A clean photo: flat colour planes and a flat infrared plane, nothing to repair.
struct PhotoPropre
{
    static constexpr int LARGEUR = 64;
    static constexpr int HAUTEUR = 48;
    std::vector<std::uint16_t> plans = std::vector<std::uint16_t>(3 * LARGEUR * HAUTEUR, 30000);
    std::vector<std::uint8_t> infrarouge = std::vector<std::uint8_t>(LARGEUR * HAUTEUR, 200);

    // The result only borrows the two vectors, so the photo must outlive it and the vectors must
    // not be resized meanwhile. The infrared plane has one byte per pixel, hence a line of LARGEUR
    // bytes.
    SImagesSpk Images()
    {
        SImagesSpk images;
        images.pPlans = plans.data();
        images.nLargeur = LARGEUR;
        images.nHauteur = HAUTEUR;
        images.pInfrarouge = infrarouge.data();
        images.nOctetsParLigneIR = LARGEUR;
        return images;
    }
};

} // namespace

class SpkManagerLibraries : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SpkManagerLibraries, BindsTheFifteenEntryPointsByBareNameAndRunsACleanPhoto)
{
    CurrentTestTracer tracer;
    // The trace names the platform's file, not the name asked for, so the expected text is built
    // from the same conversion.
    const std::string fichier = *platform::DynamicLibrary::file_name_for(GetParam());
    {
        // The inner block destroys the manager before the trace is read; otherwise the release
        // text checked last would not be there yet.
        CSpkManager manager(GetParam());
        ASSERT_TRUE(manager.EstCharge());

        PhotoPropre photo;
        // The planes are passed by pointer, so a copy is needed to see whether the treatment
        // changed them.
        const std::vector<std::uint16_t> avant = photo.plans;
        EXPECT_EQ(RetireDefautsSpk(&manager, photo.Images(), SParamSpk{}), 0);
        EXPECT_EQ(photo.plans, avant);
    }
    const auto textes = TextesTrace(tracer);
    EXPECT_TRUE(ContientTrace(textes, "[SPK] - DLL=" + platform::program_folder().string() + "/" + fichier));
    EXPECT_TRUE(ContientTrace(textes, "OK"));
    EXPECT_TRUE(ContientTrace(textes, "SPK / trouvé 0 défauts"));
    EXPECT_TRUE(ContientTrace(textes, "[SPK] - libération de la DLL"));
}

TEST_P(SpkManagerLibraries, ALibraryRefusalEndsTheSequenceWithItsCodeAndKeepsThePlanes)
{
    CurrentTestTracer tracer;
    CSpkManager manager(GetParam());
    ASSERT_TRUE(manager.EstCharge());
    PhotoPropre photo;
    const std::vector<std::uint16_t> avant = photo.plans;
    SParamSpk param;
    param.nTypePasseVue = 7; // no such carrier
    EXPECT_EQ(RetireDefautsSpk(&manager, photo.Images(), param), SPK_ERR_MEDIA_TYPE);
    EXPECT_EQ(photo.plans, avant);
    EXPECT_TRUE(
        ContientTrace(TextesTrace(tracer), "Une erreur ezt survenue pendant le traitement SPK : 80000006"));
}

// Both libraries must pass the same tests, so a change in behaviour for one shows up under its own
// name.
INSTANTIATE_TEST_SUITE_P(SpkEtXspk, SpkManagerLibraries, ::testing::Values("spk.dll", "xspk.dll"));

TEST(SpkManager, UnusableLibrariesLeaveTheDriverWithoutDefectRemoval)
{
    struct Cas
    {
        const char* nom;
        const char* erreur;
    };
    // The first library is found but lacks a function, the second doesn't exist. The last two
    // names contain a folder: they are refused, and the trace repeats them as given instead of in
    // the lib*.so form.
    const Cas cas[] = {
        {"spkincomplet.dll", "Abandon - il manque des fonctions dans"},
        {"absente.dll", "Abandon - impossible d'ouvrir la DLL SPK libabsente.so"},
        {"../spk.dll", "Abandon - impossible d'ouvrir la DLL SPK ../spk.dll"},
        {"/usr/lib/spk.dll", "Abandon - impossible d'ouvrir la DLL SPK /usr/lib/spk.dll"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        CurrentTestTracer tracer;
        CSpkManager manager(c.nom);
        EXPECT_FALSE(manager.EstCharge());
        PhotoPropre photo;
        std::int32_t nb = 0;
        // A manager without a library can still be called: creation gives null and the other calls
        // give -1, which RetireDefautsSpk then returns as ffffffff.
        EXPECT_EQ(manager.SPK_create_context(nullptr, nullptr), nullptr);
        EXPECT_EQ(manager.SPK_get_defect_count(nullptr, &nb), -1);
        EXPECT_EQ(manager.SPK_get_defect_pixels(nullptr, 0, &nb, nullptr), -1);
        EXPECT_EQ(RetireDefautsSpk(&manager, photo.Images(), SParamSpk{}), -1);
        const auto textes = TextesTrace(tracer);
        EXPECT_TRUE(ContientTrace(textes, c.erreur));
        EXPECT_TRUE(ContientTrace(textes, "Une erreur ezt survenue pendant le traitement SPK : ffffffff"));
        // The texts were collected while the manager was still alive, so this covers the failed
        // load and the calls after it, not the destructor.
        EXPECT_FALSE(ContientTrace(textes, "libération"));
    }
}

TEST(SpkManager, NoManagerFailsThePhotoWithTheContextCode)
{
    CurrentTestTracer tracer;
    PhotoPropre photo;
    // A null manager is a case of its own: it gives SPK_ERR_CONTEXT, not the -1 of a manager whose
    // library failed to load.
    EXPECT_EQ(RetireDefautsSpk(nullptr, photo.Images(), SParamSpk{}), SPK_ERR_CONTEXT);
    EXPECT_TRUE(
        ContientTrace(TextesTrace(tracer), "Une erreur ezt survenue pendant le traitement SPK : 80000001"));
}

// The driver's constants folder of the data root, where the settings files of each resolution lie: the
// working folder only when no root is named.
TEST(SpkManager, TheSettingsFolderIsTheDriverConstantsFolderOfTheDataRoot)
{
    {
        // The folder is returned with a closing slash, so a file name can be appended directly.
        testsupport::ScopedEnv racine("TQ4400_ROOT", "/donnees/racine");
        EXPECT_EQ(CSpkManager::DossierConstantes(), "/donnees/racine/Tq4400/Constantes/");
    }
    {
        // nullopt stands for a variable that is not set at all.
        testsupport::ScopedEnv racine("TQ4400_ROOT", std::nullopt);
        EXPECT_EQ(CSpkManager::DossierConstantes(),
                  std::filesystem::current_path().string() + "/Tq4400/Constantes/");
    }
}
