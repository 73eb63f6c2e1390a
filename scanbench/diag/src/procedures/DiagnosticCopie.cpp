#include "diag/Diagnostic.h"

#include "diag/CopieFileManager.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "scanner/CheminsDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ScanBenchApp.h"
#include "toolbase/InfosSupport.h"

#include "platform/message_box.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace
{

// The flash's write state once a write has ended; 3 while one runs.
constexpr std::uint32_t ETAT_FLASH_ECRITURE_FINIE = 1;

bool EstFat(std::string systeme)
{
    std::transform(systeme.begin(), systeme.end(), systeme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return systeme.find("FAT") != std::string::npos;
}

} // namespace

int CDiagnostic::Sauvegarde(HWND)
{
    // Only the program's situation refuses it: the scanner gets no verdict of it.
    if (!m_pManager->PeutSauverResultats())
    {
        m_pManager->RendLigneEnregistree(*this);
        return 0;
    }
    if (!m_pManager->EstValide())
    {
        m_strResultat = resultats::IDENTITE_MANQUANTE;
        SetStateRejected(true);
        return 1;
    }
    m_pManager->UpdateIniFiles();
    if (m_pScanner && m_pScanner->Flash_EtatEcritureOk())
        return SauvegardeFlash();
    return CopieDisquette();
}

int CDiagnostic::SauvegardeFlash()
{
    // A write still running (state 3): the driver's own check lets it through, the flash copy refuses it
    // before its first line. The technician is told, and the save is offered again.
    std::uint32_t etat = 0;
    if (m_pScanner->Flash_Fichier_EtatEcriture(&etat) && etat != ETAT_FLASH_ECRITURE_FINIE)
    {
        m_strResultat = resultats::sauvegarde::FLASH_OCCUPEE;
        LogWithColour(COULEUR_ECHEC, m_strResultat, __FILE__, __LINE__);
        SetStateRejected(true);
        return 0;
    }
    // The verdict first, as on the medium: the state file going into the flash carries this success.
    SetStateAccepted(false);
    if (m_pManager->SaveDiagnosticFile() && m_pManager->SaveFilesToFlash(m_pInterface))
        return 0;
    // The local file tells the failure; the changed flag stays set, so the exit offers the save again.
    SetStateRejected(true);
    return 0;
}

int CDiagnostic::CopieDisquette()
{
    // Accepted first: the diagnostic file going onto the medium already carries this success.
    SetStateAccepted(true);
    const CScanBenchApp* application = CScanBenchApp::Donne_Instance();
    CCopieFileManager copie(
        CCopieFileManager::Donne_SupportCopie(application ? application->Donne_FichierIni() : std::string()));
    SInfosSupport info;
    std::uint64_t libre = 0;
    std::uint64_t total = 0;
    const bool lu = copie.Donne_InfoSupportExhaustif(&info) && copie.Donne_EspaceLibre(libre) &&
                    copie.Donne_EspaceTotal(total);
    // A FAT medium's root folder takes room of its own on most media: an empty root counts as empty too.
    if (!lu || !EstFat(info.m_NomSystemeFichiers) || (libre != total && !copie.EstVide()))
    {
        platform::message_box("No Disk or Not an empty Disk !", "", MB_OK | MB_ICONERROR);
        SetStateRejected(true);
        return 1;
    }

    std::vector<std::string> fichiers;
    for (const CDiagnosticManager::SFichierCodeur& codeur : m_pManager->Donne_FichiersCodeurs())
        fichiers.push_back(CheminDonneesDriver(codeur.nom));
    fichiers.push_back(CheminDonneesDriver("tq4400data.ini"));
    fichiers.push_back(CheminDonneesDriver("Tq4400Install.exe"));
    fichiers.push_back(m_pManager->Donne_FichierDiagnostic());
    bool possible = true;
    for (const std::string& fichier : fichiers)
    {
        std::string erreur;
        if (!copie.AjouteFichier(fichier, erreur))
        {
            Log(erreur, __FILE__, __LINE__);
            possible = false;
        }
    }
    if (!possible)
    {
        SetStateRejected(true);
        return 1;
    }

    while (copie.EstLectureSeule())
        if (platform::message_box("Unprotect média please.", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        {
            SetStateRejected(true);
            return 0;
        }

    for (int i = 0; i < copie.Donne_NbFichiers(); ++i)
    {
        const std::string nom = copie.Donne_NomFichier(i);
        Log("Copying file " + nom + "...", __FILE__, __LINE__);
        if (!copie.CopieFichier(i))
        {
            Log("Error on " + nom + " !", __FILE__, __LINE__);
            SetStateRejected(true);
            return 0;
        }
        Log("File " + nom + " OK !", __FILE__, __LINE__);
    }
    SetStateAccepted(true);
    m_pManager->Affecte_EtatChange(false);
    return 0;
}
