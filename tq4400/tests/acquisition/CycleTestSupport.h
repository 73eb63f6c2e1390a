#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScannerThread.h"
#include "carriers/PasseVue.h"
#include "link/GoldenTraffic.h"
#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"
#include "runtime/ModeDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ParametresTestSupport.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTestSupport.h"
#include "scanner/ScannerTq4400.h"

// What the stand-in photos of a cycle share with the test: hooks, a treatment delay and a record of
// what the threads did.
struct SEssaiPhotos
{
    static constexpr std::uint32_t LECTURE_MAX = 1024 * 1024;

    int nbDocumentsPrescan = 7;
    std::vector<int> selection = {0, 2, 4, 6};
    DWORD delaiTraitementMs = 0;
    // A scan photo ends once it has read this many bytes, its block's sweep still running (0: it reads
    // until the block is swept).
    std::uint32_t octetsParPhoto = 0;
    std::function<void()> surReInitialise;
    // Called by the worker as it hands a scan photo over for treatment, with the photo's index.
    std::function<void(int)> surRemise;

    void Note(const std::string& evenement)
    {
        std::lock_guard<std::mutex> verrou(mutex);
        evenements.push_back(evenement + " @" + std::to_string(GetTickCount64()));
    }
    std::vector<std::string> Evenements()
    {
        std::lock_guard<std::mutex> verrou(mutex);
        return evenements;
    }

    std::mutex mutex;
    std::vector<std::string> evenements;
};

// A stand-in for the photo classes of a prescan or scan: its window is set from its document index,
// it reads the colour channel until the scanner has swept its block, and scan photos go through the
// treatment and save threads.
class CPhotoEssai : public CDonneesPhoto
{
  public:
    CPhotoEssai(CScannerTq4400& scanner, CManagerDonneesPhoto& manager, const SPhotoDemandee& demande,
                SEssaiPhotos& essai)
        : CDonneesPhoto(&scanner, &manager), m_Essai(essai), m_bScan(demande.type == eTypePhoto::Scan),
          m_bPrePrescan(demande.type == eTypePhoto::PrePrescan)
    {
    }

    bool Initialise() override
    {
        const int masque = m_pScanner->Donne_MasqueResolution();
        const int type = m_pScanner->Donne_PasseVueCourante()->Donne_Type();
        const CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
        m_ParamPhoto.nIndexPhoto = m_nIndex;
        m_ParamPhoto.nMasqueResolution = masque;
        m_ParamPhoto.bAcquisitionBande = m_bScan ? 0 : 1;
        m_ParamPhoto.m_TimingsCCD = gestion.Donne_TimingsCCD(masque, type);
        m_ParamPhoto.m_GainsADC = gestion.Donne_GainsADC(masque, type);
        m_ParamPhoto.m_ConsignesPV = gestion.Donne_ConsignesPV(masque, type);
        if (m_bScan)
            m_ParamPhoto.Fenetre[CANAL_RGB] = {m_nIndex * 2000 + 1000, m_nIndex * 2000 + 1600, 0};
        else
            m_ParamPhoto.Fenetre[CANAL_RGB] = {0, gestion.Donne_NbLignes(masque, type), 0};
        m_nPixelsParLigne = m_pScanner->GEN_Donne_NbPixelsParLigne(m_ParamPhoto.m_TimingsCCD, masque);
        m_nLu = 0;
        m_bFlagTermine = false;
        return true;
    }
    bool ReInitialise() override
    {
        m_Essai.Note("relance " + std::to_string(m_nIndex));
        if (m_Essai.surReInitialise)
            m_Essai.surReInitialise();
        m_nLu = 0;
        m_bFlagTermine = false;
        return true;
    }
    bool EnvoieParametresSCSI() override { return true; }
    bool InitPhotoAvantLecture() override { return true; }
    void EtatDonnees(::EtatDonnees& etat) override
    {
        if (m_bScan && m_Essai.octetsParPhoto != 0 && m_nLu >= m_Essai.octetsParPhoto)
        {
            m_bFlagTermine = true;
            return;
        }
        std::uint32_t libre = 0;
        std::uint32_t lecture = 0;
        std::uint32_t pret = 0;
        if (!m_pScanner->GEN_Status_ScanPhoto(0, &libre) ||
            !m_pScanner->GEN_Status_EtatLectureDataScan(0, &lecture) ||
            !m_pScanner->GEN_Status_TailleDataScan(0, &pret))
        {
            etat.dwErreur = 0xC002;
            return;
        }
        if (lecture == 3)
            etat.dwErreur = 0xC003;
        else if (libre == 0)
            etat.dwErreur = 0x8001; // the scanner memory overflowed
        else if (lecture == 2 && pret == 0)
            m_bFlagTermine = true; // the block is swept and read
        else if (m_bScan && m_Essai.octetsParPhoto != 0)
            etat.dwTailleTransfert =
                std::min({pret, SEssaiPhotos::LECTURE_MAX, m_Essai.octetsParPhoto - m_nLu});
        else
            etat.dwTailleTransfert = std::min(pret, SEssaiPhotos::LECTURE_MAX);
    }
    void LectureDonnees(::EtatDonnees& etat) override
    {
        std::vector<std::uint8_t> tampon(etat.dwTailleTransfert);
        const DWORD debut = GetTickCount();
        if (!m_pScanner->GEN_Status_LectureDataScan(tampon.data(), etat.dwTailleTransfert, 0))
        {
            etat.dwErreur = 0xC002;
            return;
        }
        m_nLu += etat.dwTailleTransfert;
        m_pScanner->PostMessageClient(0x8007, etat.dwTailleTransfert / 1024, GetTickCount() - debut);
        if (m_bScan)
            m_pScanProcess->AjouteLu(static_cast<std::int32_t>(etat.dwTailleTransfert));
    }
    bool TraitementDonnees() override
    {
        if (m_bScan)
        {
            m_pManager->AjoutePhotoATraiter(this);
            if (m_Essai.surRemise)
                m_Essai.surRemise(m_nIndex);
            return true;
        }
        if (m_bPrePrescan)
        {
            m_pManager->Affecte_DemandeDx(true); // the edge code was read: the DX pass follows
            return true;
        }
        auto& documents = m_pScanner->Donne_vPhotosPrescan();
        for (int i = 0; i < m_Essai.nbDocumentsPrescan; ++i)
            documents.push_back(std::make_unique<CPhotoPrescan>());
        for (int i : m_Essai.selection)
            m_pScanner->Affecte_EtatSelection(i, true);
        return true;
    }
    bool TraitementDonneesDefere(bool) override
    {
        Sleep(m_Essai.delaiTraitementMs);
        m_Essai.Note("traitee " + std::to_string(m_nIndex));
        return true;
    }
    bool SauvegardeDonneesDefere() override
    {
        m_Essai.Note("sauvee " + std::to_string(m_nIndex));
        return true;
    }

  private:
    SEssaiPhotos& m_Essai;
    bool m_bScan;
    bool m_bPrePrescan;
    std::uint32_t m_nLu = 0;
};

inline bool RepondVrai(void*, GIAOpenOrderParam*)
{
    return true;
}

// The scanner object on a simulator under the virtual clock, with the acquisition worker and the
// stand-in photos, a client window and the traffic recorded; autour, when given, wraps the recorder.
class CycleSimule
{
  public:
    explicit CycleSimule(std::string_view profil = "running",
                         const testsupport::InstalledScanners::Wrap& autour = {})
        : m_Trafic(profil, autour)
    {
        SServicesScanner services;
        services.travailleur = [this](CScannerTq4400& scanner)
        {
            auto travailleur = std::make_unique<CScannerTq4400Thread>(
                scanner, [this](CScannerTq4400& s, CManagerDonneesPhoto& m, const SPhotoDemandee& d)
                { return std::unique_ptr<CDonneesPhoto>(std::make_unique<CPhotoEssai>(s, m, d, m_Essai)); });
            m_pTravailleur = travailleur.get();
            return std::unique_ptr<ITravailleurScanner>(std::move(travailleur));
        };
        m_pScanner = std::make_unique<CScannerTq4400>(m_Fenetre, GoldenTraffic::NOM, std::move(services));
        m_Analyse.pContext = this;
        m_Analyse.cbOpenOrder = &RepondVrai;
    }
    ~CycleSimule()
    {
        m_pScanner.reset();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    CScannerTq4400& Scanner() const { return *m_pScanner; }
    CScannerTq4400Thread& Travailleur() const { return *m_pTravailleur; }
    scannersim::SimScanner& Sim() const { return m_Trafic.Sim(); }
    GoldenTraffic& Trafic() { return m_Trafic; }
    SEssaiPhotos& Essai() { return m_Essai; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }

    // Lets the worker run for a while of virtual time.
    static void Attend(DWORD ms) { Sleep(ms); }

    // Waits until the carrier is accepted.
    bool AttendPasseVue()
    {
        for (int i = 0; i < 50 && !m_pScanner->Donne_PasseVueCourante(); ++i)
            Sleep(100);
        Sleep(50); // between two passes of the worker
        return m_pScanner->Donne_PasseVueCourante() != nullptr;
    }

    // The messages posted to the client window until one of the ends arrives.
    std::vector<MSG> MessagesJusquA(std::initializer_list<UINT> fins)
    {
        return MessagesClientJusquA(m_Fenetre, fins);
    }

    bool Prescan() { return m_pScanner->Prescan(&m_Analyse); }
    // Closes the scanner: its worker stops.
    void Ferme() { m_pScanner.reset(); }

    // The traffic of the cycle: up to the scanner's return to standby.
    std::vector<std::string> TraficCycle() const { return TraficJusquAuRepos(m_Trafic.Lignes()); }

  private:
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    // Time stands still while the test itself works, so the worker's idle passes never mix with the
    // commands of a cycle the test starts.
    platform::ClockParticipant m_Participant;
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    GoldenTraffic m_Trafic;
    SEssaiPhotos m_Essai;
    _GIAInterface m_Analyse{};
    CScannerTq4400Thread* m_pTravailleur = nullptr;
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

// The lines that begin with debut.
inline int Compte(const std::vector<std::string>& lignes, const std::string& debut)
{
    return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                          [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
}

// Message numbers in order without the progress messages, a run of transfers folded into one.
inline std::vector<UINT> Suite(const std::vector<MSG>& messages)
{
    std::vector<UINT> suite;
    for (const MSG& m : messages)
        if (m.message != 0x8008 && (suite.empty() || suite.back() != m.message || m.message != 0x8007))
            suite.push_back(m.message);
    return suite;
}
