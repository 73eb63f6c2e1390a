/*
 * Turns short profiles written in a test into simulated scanners that stay installed while the
 * object lives. The constructor converts the profiles, hands them to the installer member, and
 * Scanner then gives access to each one for injecting faults.
 */
#pragma once

#include "testsupport/InstalledScanners.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Simulated scanners built in code and installed as the still image service's devices for one test,
// with a folder of the test's own for the files it writes.
class SimulatedScanners
{
  public:
    struct Profil
    {
        // Just the name is required: {"Trace"} gives a started USB scanner, model TQ4400.
        Profil(std::string n, std::string f = "QYX", std::string m = "TQ4400", std::string b = "USB",
               bool d = true)
            : nom(std::move(n)), fabricant(std::move(f)), modele(std::move(m)), bus(std::move(b)), demarre(d)
        {
        }
        std::string nom;
        std::string fabricant;
        std::string modele;
        std::string bus;
        bool demarre;
    };

    explicit SimulatedScanners(std::initializer_list<Profil> profils) : m_Scanners(Profils(profils)) {}

    std::shared_ptr<scannersim::SimScanner> Scanner(std::size_t index) const
    {
        return m_Scanners.scanner(index);
    }

    const std::filesystem::path& Dossier() const { return m_Dossier.path(); }

  private:
    // Static because it runs in the constructor's initialiser list, before m_Scanners exists.
    static std::vector<scannersim::SimProfile> Profils(std::initializer_list<Profil> profils)
    {
        std::vector<scannersim::SimProfile> resultat;
        for (const Profil& p : profils)
        {
            scannersim::SimProfile profil;
            profil.name = p.nom;
            profil.vendor = p.fabricant;
            profil.model = p.modele;
            // Taken before the push, so the names count from 1 while Scanner is called with
            // indexes from 0.
            profil.internalName = "SIM\\" + std::to_string(resultat.size() + 1);
            // Any text other than exactly "SCSI" selects USB.
            profil.bus = p.bus == "SCSI" ? scannersim::SimBus::Scsi : scannersim::SimBus::Usb;
            profil.booted = p.demarre;
            resultat.push_back(std::move(profil));
        }
        return resultat;
    }

    testsupport::TempFolder m_Dossier{"tq4400_link"};
    testsupport::InstalledScanners m_Scanners;
};
