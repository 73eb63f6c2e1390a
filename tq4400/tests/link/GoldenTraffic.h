#pragma once

#include "link/TrafficRecorder.h"

#include "testsupport/GoldenLog.h"
#include "testsupport/InstalledScanners.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A simulator of a named profile (testsupport::sim_profile) installed as the only device, with a
// traffic recorder in front of it: the driver's operations run on the device of local name NOM,
// and Conforme compares what they sent and received with tq4400/tests/golden/<log>.
// autour, when given, wraps the recorder, so a test can alter what the driver sends before it is
// recorded.
class GoldenTraffic
{
  public:
    static constexpr const char* NOM = "TQ4400";

    explicit GoldenTraffic(std::string_view profil, const testsupport::InstalledScanners::Wrap& autour = {})
        : m_Scanners(
              {testsupport::sim_profile(profil)},
              [&](testsupport::InstalledScanners::Backend device) -> testsupport::InstalledScanners::Backend
              {
                  m_Enregistreur = std::make_shared<TrafficRecorder>(std::move(device));
                  return autour ? autour(m_Enregistreur) : m_Enregistreur;
              })
    {
    }

    scannersim::SimScanner& Sim() const { return *m_Scanners.scanner(0); }
    TrafficRecorder& Enregistreur() const { return *m_Enregistreur; }
    std::vector<std::string> Lignes() const { return m_Enregistreur->Lines(); }
    // Forgets the traffic so far, so the log starts with the operation under test.
    void Efface() const { m_Enregistreur->Clear(); }

    ::testing::AssertionResult Conforme(std::string_view log) const
    {
        return testsupport::matches_golden_log(Lignes(), testsupport::golden_path("tq4400", log));
    }

    // A file of the test's own folder, for firmware and other inputs.
    std::string Fichier(const std::string& nom) const { return m_Dossier.file(nom); }

  private:
    testsupport::TempFolder m_Dossier{"tq4400_golden"};
    std::shared_ptr<TrafficRecorder> m_Enregistreur;
    testsupport::InstalledScanners m_Scanners;
};
