#pragma once

#include "discwriter/InfosGravure.h"

#include "burntest/DiscImage.h"

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Deterministic bytes of a given size, so that every file read back compares byte for byte.
std::string Motif(std::size_t taille, unsigned graine);

// The burner of a disc set on the real engine, burning onto a pseudo-drive's image file the way its burn
// thread does, with the operator's answers scripted.
class GraveurPseudoDisqueTest : public ::testing::Test
{
  protected:
    struct Gravure
    {
        bool succes = false;
        std::vector<CInfosGravure> rapports;
        // The last report with the error flag, if any.
        bool erreur = false;
        std::string messageErreur;
        std::vector<int> questions; // status codes asked about
    };

    GraveurPseudoDisqueTest();
    ~GraveurPseudoDisqueTest() override;

    // The pseudo-drive's options after its file ("" a CD-R): the drive named by the setting from here on.
    void UtiliseDisque(const std::string& options);
    // Burns the folders as disc set type as the burn thread would: disc check, image, disc check with its
    // room, burn; the session is continued (unless multiSession is false: the disc is closed).
    Gravure Grave(const std::vector<std::string>& dossiers, int type = 7,
                  const std::string& volume = "TQ4400", bool multiSession = true);

    // The sessions the engine sees on the pseudo-drive's disc.
    static int SessionsSurDisque();

    // The operator's answer to a question; by default goes on unless the disc is unusable or too small.
    std::function<eComportementSouhaite(const CInfosGravure&)> reponse;

    testsupport::TempFolder dossier{"burner"};
    std::string image = dossier.file("disc.iso");
    std::unique_ptr<testsupport::ScopedEnv> lecteurs;

  private:
    static void Recoit(CInfosGravure* infos);
    static GraveurPseudoDisqueTest* s_courant;
    Gravure* m_pGravure = nullptr;
};
