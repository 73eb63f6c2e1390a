/*
 * Checks the settings a client gives the scanner object: image name patterns, resolution codes,
 * photo sizes and the limits that the film carrier puts on them. Each test opens its own simulated
 * scanner, changes one setting through a setter or swaps the carrier in the simulator, then reads
 * the result back through the object's getters. Refusals and forced changes are also looked up in
 * the trace. Since the object keeps its settings between calls, the table-driven tests set the
 * input again at each row before they read.
 */
#include "ScannerObjetTestSupport.h"

#include "scanner/GestionDonnees.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

TEST(ReglagesScanner, ImageNamesFollowTheHostsPatternWithOneNumberOnly)
{
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    struct Cas
    {
        const char* motif;
        int premier;
        int index;
        const char* attendu;
    };
    // The number written is the first number plus the index: 10 and 2 give 12, which %03d writes
    // as 012. A pattern that ends in a folder gets "scan" and four digits, a bare name gets "./"
    // in front, and %s and %n stay as plain text because only the integer conversion is filled in.
    for (const Cas& c : {Cas{"C:\\Images\\film_%03d.jpg", 10, 2, "C:/Images/film_012.jpg"},
                         Cas{"D:\\out\\", 0, 3, "D:/out/scan0003"}, Cas{"photo%d.jpg", 1, 1, "./photo2.jpg"},
                         Cas{"/tmp/%s_%n_%d.jpg", 0, 5, "/tmp/%s_%n_5.jpg"}})
    {
        scanner.Affecte_FormatNomImage(true, c.motif);
        scanner.Affecte_IndexPremierDocument(c.premier);
        EXPECT_STREQ(scanner.Donne_CheminImageScannee(c.index), c.attendu) << c.motif;
    }
    // An empty or null pattern changes nothing while the first argument is true, so the last row's
    // pattern and its first number 0 still answer. With false the object gives an empty path
    // instead of a name.
    scanner.Affecte_FormatNomImage(true, "");
    scanner.Affecte_FormatNomImage(true, nullptr);
    EXPECT_STREQ(scanner.Donne_CheminImageScannee(5), "/tmp/%s_%n_5.jpg");
    scanner.Affecte_FormatNomImage(false, nullptr);
    EXPECT_STREQ(scanner.Donne_CheminImageScannee(5), "");
}

TEST(ReglagesScanner, AHostsPatternIsTakenOnlyWhenEveryPhotoItCouldNameHasAFileNameTheReasonTracedOtherwise)
{
    testsupport::TempFolder sortie("motifs_refuses");
    const std::string dossier = sortie.path().string();
    // With this folder present, "%d/../scan.jpg" leads to a real place for number 0. The pattern
    // must still be refused, because another number would name another folder.
    std::filesystem::create_directories(sortie.path() / "0");
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    // This accepted pattern is the witness for the whole table: a refusal must leave it in place.
    ASSERT_TRUE(scanner.AccepteFormatNomImage((dossier + "/garde%04d.jpg").c_str()));
    std::string profond = dossier;
    // Twenty names of 200 letters, each with its slash, add 4020 characters. Each folder name
    // stays under 255, so the refusal has to come from the length of the whole path.
    for (int i = 0; i < 20; ++i)
        profond += "/" + std::string(200, 'p');
    struct Cas
    {
        const char* quoi;
        std::string motif;
        std::string raison;
    };
    // Names are checked with the widest number a scan can give (4294967293, ten digits); a name takes 255
    // characters with the temporary's suffix (".XXXXXX") on Linux's file systems.
    for (const Cas& c : {
             // The limit of 248 is 255 less the 7 characters of the suffix. "scan", 255 digits and
             // ".jpg" make 263; 239 letters and ten digits make 249, one too many. A folder gets
             // no suffix, so its limit is 255 and 256 is the first length refused. "%.0d" writes
             // nothing for 0, which leaves a path ending in a slash.
             Cas{"no number", dossier + "/scan.jpg", "pas un numéro entier qu'un nom tienne"},
             Cas{"a number wider than a name", dossier + "/scan%0255d.jpg",
                 "nom de 263 caractères, 248 au plus : "},
             Cas{"a name too long once its number is the widest",
                 dossier + "/" + std::string(239, 'n') + "%d",
                 "nom de 249 caractères, 248 au plus : " + std::string(239, 'n') + "4294967293"},
             Cas{"a number in a folder", dossier + "/lot%d/scan.jpg",
                 "numéro dans le dossier : " + dossier + "/lot%d/"},
             Cas{"a number in a folder left by ..", dossier + "/%d/../scan.jpg", "numéro dans le dossier : "},
             Cas{"a folder name too long", dossier + "/" + std::string(256, 'd') + "/scan%d.jpg",
                 "dossier de 256 caractères, 255 au plus : "},
             Cas{"a path too long", profond + "/scan%d.jpg", "chemin de 4"},
             Cas{"no name for number 0", dossier + "/%.0d", "pas un nom de fichier : " + dossier + "/"},
         })
    {
        SCOPED_TRACE(c.quoi);
        EXPECT_FALSE(scanner.AccepteFormatNomImage(c.motif.c_str()));
        EXPECT_EQ(scanner.CheminImageScannee(3), dossier + "/garde0003.jpg");
        // The expected text has no closing parenthesis, so a reason matches by its beginning. This
        // lets "chemin de 4" stand for a length that depends on where the temporary folder is.
        EXPECT_TRUE(
            ContientTrace(s.Textes(), "#ERR ScanTq4400 Affecte_FormatNomImage / motif refusé (" + c.raison))
            << ::testing::PrintToString(s.Textes());
    }
}

TEST(ReglagesScanner, MasksFollowTheResolutionCodes)
{
    ScannerSimule s;
    struct Cas
    {
        int code;
        int masque;
        int acquisition;
    };
    // Codes 1 to 4 give the bits 1, 2, 4 and 8. Code 3 is acquired with the mask of code 4, so its
    // two masks differ, and the unknown code 7 gets the masks of code 1.
    for (const Cas& c : {Cas{1, 1, 1}, Cas{2, 2, 2}, Cas{3, 4, 8}, Cas{4, 8, 8}, Cas{7, 1, 1}})
    {
        s.Scanner().Affecte_Resolution(c.code);
        EXPECT_EQ(s.Scanner().Donne_MasqueResolution(), c.masque) << c.code;
        EXPECT_EQ(s.Scanner().Donne_MasqueResolutionAcquisition(), c.acquisition) << c.code;
    }
}

TEST(ReglagesScanner, A120FilmOnAStandardScannerIsScannedInMiddleResolution)
{
    ScannerSimule s;
    s.Sim().InsertCarrier(scannersim::SimCarrier::Film120);
    struct Cas
    {
        int avant;
        int apres;
    };
    for (const Cas& c : {Cas{1, 2}, Cas{3, 4}, Cas{2, 2}, Cas{4, 4}})
    {
        s.Scanner().Affecte_Resolution(c.avant);
        // The check works on the resolution already set and replaces it in the object, so it has
        // to follow the setter. With 120 film, 1 becomes 2 and 3 becomes 4, while 2 and 4 stay as
        // they are.
        s.Scanner().VerifieResolution120();
        EXPECT_EQ(s.Scanner().Donne_Resolution(), c.apres) << c.avant;
    }
    EXPECT_TRUE(ContientTrace(s.Textes(),
                              "#WRN ScanTq4400 Le format 120 est incompatible avec le HR: passage en MR"));
    // The second argument is a mask, not a code: 8 belongs to code 4 and passes on 120, 1 belongs
    // to code 1 and does not. A value such as 3, which is no single mask, is refused too.
    EXPECT_FALSE(s.Scanner().EstResolutionSupportee(2, 1));
    EXPECT_TRUE(s.Scanner().EstResolutionSupportee(2, 8));
    EXPECT_FALSE(s.Scanner().EstResolutionSupportee(4, 2));
    EXPECT_FALSE(s.Scanner().EstResolutionSupportee(0, 3));
}

TEST(ReglagesScanner, TheProModelKeepsHighResolutionOn120)
{
    ScannerSimule s(Profil(
        [](scannersim::SimProfile& p)
        {
            p.name = "TQ4400 PRO";
            p.photoMemory = 0x16000000;
            p.carrier = scannersim::SimCarrier::Film120;
        }));
    // The same code 1 that a standard scanner lowers to 2 must come through the check unchanged
    // here, and mask 4, that of code 3, is accepted on 120.
    s.Scanner().Affecte_Resolution(1);
    s.Scanner().VerifieResolution120();
    EXPECT_EQ(s.Scanner().Donne_Resolution(), 1);
    EXPECT_TRUE(s.Scanner().EstResolutionSupportee(2, 4));
}

TEST(ReglagesScanner, TheoreticalSizesComeFromTheCarriersPhotoSize)
{
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    EXPECT_EQ(scanner.Donne_TailleTheoriqueDib(1).cx, 4032); // the 135 frame along the film
    EXPECT_EQ(scanner.Donne_TailleTheoriqueDib(1).cy, 2952); // the 135 line window across the film
    // A resolution code outside 1 to 4 gives a zero size.
    EXPECT_EQ(scanner.Donne_TailleTheoriqueDib(5).cx, 0);
    s.Sim().InsertCarrier(scannersim::SimCarrier::Film120);
    // The width on 120 follows the detected document size, so this has to be set before the size
    // is asked for. The product is 3911.4 and the fraction is dropped. Size 9 is unknown and gives
    // zero both ways.
    scanner.Affecte_TailleDocumentDetectee(4);
    EXPECT_EQ(scanner.Donne_TailleTheoriqueDib(2).cx, 3911); // 3136 x 6.86 / 5.5
    scanner.Affecte_TailleDocumentDetectee(9);
    EXPECT_EQ(scanner.Donne_TailleTheoriqueDib(2).cx, 0);
    EXPECT_EQ(scanner.Donne_TailleTheoriqueDib(2).cy, 0);
}

TEST(ReglagesScanner, PhotosInMemoryCountFromTheScannersFreeMemory)
{
    ScannerSimule s;
    // The division gives about 6.77, cut down to whole photos.
    EXPECT_EQ(s.Scanner().Donne_NbPhotosEnMemoire(1, 0), 6); // 0x10000000 x 1.2 / (4032 x 2952 x 4)
    // A photo of zero width would make the divisor zero; the answer is then one photo.
    TaillePhoto vide{0, 1000};
    s.Scanner().Donne_GestionDonnees()->Affecte_TaillePhoto(1, 0, vide);
    EXPECT_EQ(s.Scanner().Donne_NbPhotosEnMemoire(1, 0), 1);
}

TEST(ReglagesScanner, AResolutionIsAvailableWhenItsCarrierHasADirection)
{
    ScannerSimule s;
    s.Scanner().Affecte_Resolution(1);
    EXPECT_TRUE(s.Scanner().EstResolutionDisponible());
    // Left as constructed, these instructions hold no direction. They replace those of resolution
    // 1 alone, so resolution 2 stays available until the carrier itself is taken out.
    ConsignesPV sansDirection;
    s.Scanner().Donne_GestionDonnees()->Affecte_ConsignesPV(1, 0, sansDirection);
    EXPECT_FALSE(s.Scanner().EstResolutionDisponible());
    s.Scanner().Affecte_Resolution(2);
    EXPECT_TRUE(s.Scanner().EstResolutionDisponible());
    s.Sim().InsertCarrier(scannersim::SimCarrier::None);
    EXPECT_FALSE(s.Scanner().EstResolutionDisponible());
}
