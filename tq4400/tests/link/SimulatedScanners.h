#pragma once

#include "testsupport/TestName.h"

#include <scannersim/SimScanner.h>
#include <stillimage/SimulatedDevices.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// A folder of simulator profiles named by TQ4400_DEVICES for one test, removed afterwards.
class SimulatedScanners
{
  public:
    struct Profil
    {
        Profil(std::string n, std::string f = "QYX", std::string m = "TQ4400", std::string b = "USB",
               bool d = true, std::string e = {})
            : nom(std::move(n)), fabricant(std::move(f)), modele(std::move(m)), bus(std::move(b)), demarre(d),
              extra(std::move(e))
        {
        }
        std::string nom;
        std::string fabricant;
        std::string modele;
        std::string bus;
        bool demarre;
        std::string extra; // further profile lines
    };

    explicit SimulatedScanners(std::initializer_list<Profil> profils)
    {
        m_Dossier = std::filesystem::temp_directory_path() /
                    ("tq4400_link_" + std::to_string(::getpid()) + "_" + testsupport::current_test_name());
        std::filesystem::remove_all(m_Dossier);
        std::filesystem::create_directories(m_Dossier);
        int n = 0;
        for (const Profil& p : profils)
        {
            ++n;
            std::ofstream f(m_Dossier / ("dev" + std::to_string(n) + ".ini"));
            f << "[Device]\nName=" << p.nom << "\nVendor=" << p.fabricant << "\nModel=" << p.modele
              << "\nInternalName=SIM\\" << n << "_" << ::getpid() << "\nBus=" << p.bus
              << "\nBooted=" << (p.demarre ? 1 : 0) << "\n"
              << p.extra;
        }
        ::setenv("TQ4400_DEVICES", m_Dossier.c_str(), 1);
        stillimage::SimulatedDevices::Instance().Reload();
    }

    ~SimulatedScanners()
    {
        ::unsetenv("TQ4400_DEVICES");
        std::error_code ec;
        std::filesystem::remove_all(m_Dossier, ec);
    }

    SimulatedScanners(const SimulatedScanners&) = delete;
    SimulatedScanners& operator=(const SimulatedScanners&) = delete;

    std::shared_ptr<scannersim::SimScanner> Scanner(std::size_t index) const
    {
        return stillimage::SimulatedDevices::Instance().ScannerAt(index);
    }

    const std::filesystem::path& Dossier() const { return m_Dossier; }

  private:
    std::filesystem::path m_Dossier;
};
