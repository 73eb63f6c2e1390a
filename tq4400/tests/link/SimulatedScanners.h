#pragma once

#include "testsupport/TestName.h"

#include <scannersim/SimProfile.h>
#include <scannersim/SimScanner.h>
#include <stillimage/DeviceSource.h>
#include <stillimage/SimulatedDevices.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

// Simulated scanners built in code and installed as the still image service's devices for one test,
// with a folder of the test's own for the files it writes.
class SimulatedScanners
{
  public:
    struct Profil
    {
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

    explicit SimulatedScanners(std::initializer_list<Profil> profils)
    {
        m_Dossier = std::filesystem::temp_directory_path() /
                    ("tq4400_link_" + std::to_string(::getpid()) + "_" + testsupport::current_test_name());
        std::filesystem::remove_all(m_Dossier);
        std::filesystem::create_directories(m_Dossier);
        std::vector<stillimage::SourceDevice> devices;
        int n = 0;
        for (const Profil& p : profils)
        {
            scannersim::SimProfile profil;
            profil.name = p.nom;
            profil.vendor = p.fabricant;
            profil.model = p.modele;
            profil.internalName = "SIM\\" + std::to_string(++n);
            profil.bus = p.bus == "SCSI" ? scannersim::SimBus::Scsi : scannersim::SimBus::Usb;
            profil.booted = p.demarre;
            m_Scanners.push_back(std::make_shared<scannersim::SimScanner>(profil));
            devices.push_back(stillimage::SimulatedDevice(m_Scanners.back()));
        }
        m_Liste = std::make_unique<stillimage::DeviceList>(std::move(devices));
        m_Installe = std::make_unique<stillimage::ScopedDeviceSource>(*m_Liste);
    }

    ~SimulatedScanners()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Dossier, ec);
    }

    SimulatedScanners(const SimulatedScanners&) = delete;
    SimulatedScanners& operator=(const SimulatedScanners&) = delete;

    std::shared_ptr<scannersim::SimScanner> Scanner(std::size_t index) const
    {
        return index < m_Scanners.size() ? m_Scanners[index] : nullptr;
    }

    const std::filesystem::path& Dossier() const { return m_Dossier; }

  private:
    std::filesystem::path m_Dossier;
    std::vector<std::shared_ptr<scannersim::SimScanner>> m_Scanners;
    std::unique_ptr<stillimage::DeviceList> m_Liste;
    std::unique_ptr<stillimage::ScopedDeviceSource> m_Installe;
};
