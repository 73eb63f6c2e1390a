#pragma once

#include "link/GoldenTraffic.h"
#include "scanner/ScannerObjetTestSupport.h"

#include "calibration/ScannerTq4400Calibration.h"
#include "scanner/GestionDonnees.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Traffic lines with repeated cycles of commands folded: a cycle is up to eight lines whose commands
// (direction, number, param1) come back in the same order; each run of two or more cycles becomes
// one line naming the cycle's commands, the count and a digest of every line of the run. Look-up
// table uploads, polls and sum reads stay reviewable while every byte still counts.
inline std::vector<std::string> TraficResume(const std::vector<std::string>& lignes)
{
    std::vector<std::string> cles;
    for (const auto& ligne : lignes)
    {
        const auto fin = ligne.find(" p2=");
        cles.push_back(fin == std::string::npos ? ligne.substr(0, ligne.find(" len="))
                                                : ligne.substr(0, fin));
    }
    auto meme = [&](std::size_t a, std::size_t b, std::size_t n)
    {
        for (std::size_t k = 0; k < n; ++k)
            if (b + k >= cles.size() || cles[a + k] != cles[b + k])
                return false;
        return true;
    };
    std::vector<std::string> resume;
    for (std::size_t i = 0; i < lignes.size();)
    {
        std::size_t periode = 0;
        std::size_t cycles = 0;
        for (std::size_t k = 1; k <= 8 && periode == 0; ++k)
        {
            std::size_t n = 1;
            while (meme(i, i + n * k, k))
                ++n;
            if (n >= 2)
            {
                periode = k;
                cycles = n;
            }
        }
        if (periode == 0)
        {
            resume.push_back(lignes[i++]);
            continue;
        }
        std::uint32_t digest = 2166136261u;
        std::string nom;
        for (std::size_t k = 0; k < periode * cycles; ++k)
        {
            for (unsigned char c : lignes[i + k])
                digest = (digest ^ c) * 16777619u;
            if (k < periode)
                nom += (k ? " | " : "") + cles[i + k];
        }
        char queue[48];
        std::snprintf(queue, sizeof queue, " x%zu #%08x", cycles, digest);
        resume.push_back("(" + nom + ")" + queue);
        i += periode * cycles;
    }
    return resume;
}

// The photo height the tests give the 135 carrier, in CCD pixels, and the line windows of its four
// resolutions just as wide, so the calibrated windows stay on the CCD line.
constexpr int HAUTEUR_PHOTO = 2400;

inline void PrepareCarrier135(CGestionDonnees& g)
{
    for (int masque : {1, 2, 4, 8})
    {
        TimingsCCD t = g.Donne_TimingsCCD(masque, 0);
        t.dwHBlankD = 400;
        t.dwHBlankF = 400 + HAUTEUR_PHOTO;
        t.dwLenF = t.dwHBlankF + 8;
        g.Affecte_TimingsCCD(masque, 0, t);
    }
    TaillePhoto taille = g.Donne_TaillePhoto(1, 0);
    taille.dwHauteur = HAUTEUR_PHOTO;
    g.Affecte_TaillePhoto(1, 0, taille);
}

// A simulated scanner with a 135 carrier and negative film, opened with the shipped driver files.
class CalibrationSimulee
{
  public:
    explicit CalibrationSimulee(scannersim::SimProfile profil = testsupport::sim_profile("running"))
        : m_Scanner(std::move(profil))
    {
        PrepareCarrier135(Gestion());
        Scanner().Affecte_Media(1);
    }

    CScannerTq4400& Scanner() const { return m_Scanner.Scanner(); }
    CGestionDonnees& Gestion() const { return *m_Scanner.Scanner().Donne_GestionDonnees(); }
    scannersim::SimScanner& Sim() const { return m_Scanner.Sim(); }
    const scannersim::CcdModel& Ccd() const { return m_Scanner.Sim().Ccd(); }
    std::vector<std::string> Textes() { return m_Scanner.Textes(); }
    const RacineDonnees& Racine() const { return m_Scanner.Racine(); }

    // A key of the constants file's calibration section changed, and the files read again.
    void Constante(const char* cle, const char* valeur)
    {
        platform::profile_write(Racine().Constantes(), "CALIBRATION", cle, valeur);
        Gestion().Echange_INI(true);
        PrepareCarrier135(Gestion());
    }

  private:
    ScannerSimule m_Scanner;
};

// The same scanner opened on a traffic recorder, for the known-good logs.
class CalibrationEnregistree
{
  public:
    CalibrationEnregistree() : m_Trafic("running")
    {
        m_pScanner = std::make_unique<CScannerTq4400>(nullptr, GoldenTraffic::NOM);
        PrepareCarrier135(*m_pScanner->Donne_GestionDonnees());
        m_pScanner->Affecte_Media(1);
        m_Trafic.Efface();
    }

    CScannerTq4400& Scanner() { return *m_pScanner; }
    GoldenTraffic& Trafic() { return m_Trafic; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }

  private:
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic;
    std::unique_ptr<CScannerTq4400> m_pScanner;
};
