#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScannerTestSupport.h"
#include "link/ScannerDeTest.h"
#include "platform/profile.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"

// A data root of the test's own with an empty "Tq4400/Constantes" folder, or the shipped files.
class RacineDonnees
{
  public:
    explicit RacineDonnees(bool fichiersLivres = false)
    {
        std::filesystem::create_directories(m_Racine.path() / "Tq4400" / "Constantes");
        if (fichiersLivres)
            std::filesystem::copy(DossierDonneesLivrees(), m_Racine.path() / "Tq4400",
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
    }

    // Paths under this root, whatever TQ4400_ROOT says later (a test tracer has a root of its own).
    std::string Fichier(const std::string& nom) const { return (m_Racine.path() / "Tq4400" / nom).string(); }
    std::string Constantes() const { return Fichier("Constantes/tq4400data.cst"); }
    std::string Parametres() const { return Fichier("tq4400data.ini"); }

    std::unique_ptr<CGestionDonnees> Nouveau(IServicesPasseVue* services = nullptr, bool sauve = true) const
    {
        return std::make_unique<CGestionDonnees>(services, Constantes(), Parametres(), sauve);
    }

    static void Ecrit(const std::string& chemin, const std::string& texte)
    {
        platform::profile_flush(chemin);
        std::ofstream(chemin, std::ios::binary) << texte;
    }

    static std::string Lit(const std::string& chemin, const char* section, const char* cle)
    {
        return platform::profile_read(chemin, section, cle).value_or("<absent>");
    }

  private:
    testsupport::TempRoot m_Racine{"tq_scanner"};
};

// A command set that only counts the calibrations asked for (no device behind it).
class CScannerCalibrationDeTest : public CScannerDeTest
{
  public:
    CScannerCalibrationDeTest() : CScannerDeTest(nullptr, "aucun") {}
    bool ForceCalibration(bool force) override
    {
        nbCalibrations += force ? 1 : 0;
        return true;
    }
    int nbCalibrations = 0;
};
