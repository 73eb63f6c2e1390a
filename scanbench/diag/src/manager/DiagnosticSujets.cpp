#include "diag/DiagnosticManager.h"

#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "shell/LoginManager.h"
#include "shell/SerialNumber.h"
#include "toolbase/Ini.h"

#include "platform/durable_file.h"
#include "platform/message_box.h"
#include "platform/own_file.h"
#include "platform/paths.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace
{

constexpr std::uint32_t ETAT_FLASH_ECRITURE_FINIE = 1;

constexpr const char* SECTIONS_SUJETS[CDiagnosticPageManager::NB_CATEGORIES] = {
    "AUTOTEST", "PRESETTINGS", "SETTINGS", "CHECK", "VAL", "DEBUG"};

// A login name becomes part of a path only when it names one plain file.
bool EstNomSimple(const std::string& nom)
{
    return !nom.empty() && nom != "." && nom != ".." && nom.find_first_of("/\\") == std::string::npos &&
           nom.find('\0') == std::string::npos;
}

} // namespace

void CDiagnosticManager::RestoreAcquisitionSetting(bool pourDiagnostics)
{
    SetApsExtraHeight(pourDiagnostics);
}

std::string CDiagnosticManager::Donne_FichierSujets() const
{
    const CLoginManager* logins = CLoginManager::Donne_Instance();
    const std::string login = logins ? logins->Donne_NomInterne() : std::string();
    if (!EstNomSimple(login))
        return {};
    return platform::join_path(platform::data_root().string(),
                               "Constantes/Logins/" + m_strModele + "-" + login + ".cst");
}

std::vector<int> CDiagnosticManager::TestsSection(const std::string& fichier, int section) const
{
    std::vector<int> tests;
    if (fichier.empty() || section < 0 || section >= NB_CATEGORIES || !std::filesystem::exists(fichier))
        return tests;
    CIni ini(fichier.c_str());
    if (!ini.RechercheChamps(SECTIONS_SUJETS[section], fichier.c_str()))
        return tests;
    for (int n = 0; n < ini.Donne_NbChamps(); ++n)
    {
        const std::string nom = ini.Donne_Champs(n);
        const int id = Donne_IdDiagnostic(nom);
        if (id < 0)
        {
            char texte[2048];
            std::snprintf(texte, sizeof texte, "Unknown %s declared in %s", nom.c_str(), fichier.c_str());
            platform::message_box(texte, "", MB_OK | MB_ICONWARNING);
            continue;
        }
        tests.push_back(id);
    }
    return tests;
}

void CDiagnosticManager::FillTopicTests()
{
    const CLoginManager* logins = CLoginManager::Donne_Instance();
    const bool filtre = logins && logins->Donne_DiagTopicFiltering();
    for (int id : TestsSection(Donne_FichierSujets(), m_nSectionCourante))
    {
        CDiagnostic* test = Donne_Diagnostic(id);
        if (!filtre || test->Donne_Theme() == m_nThemeCourant)
            test->AddToTestList();
    }
}

int CDiagnosticManager::CountTopicTests(int section) const
{
    const std::string fichier = Donne_FichierSujets();
    if (fichier.empty() || !std::filesystem::exists(fichier))
        return 0;
    int filtre = 0;
    CIni::StaticDonne(filtre, "TopicFiltering", 0, "GENERAL", fichier.c_str());
    int nombre = 0;
    for (int id : TestsSection(fichier, section))
        if (filtre == 0 || Donne_Diagnostic(id)->Donne_Theme() == m_nThemeCourant)
            ++nombre;
    return nombre;
}

std::vector<CDiagnosticManager::SFichierCodeur> CDiagnosticManager::Donne_FichiersCodeurs() const
{
    const struct
    {
        int numero;
        int test;
        int composant;
        const char* nom;
    } codeurs[] = {{1, 52, COMPOSANT_PASSEVUE_135, "Cod135.ini"},
                   {2, 80, COMPOSANT_PASSEVUE_APS, "CodAPS.ini"},
                   {3, 104, COMPOSANT_PASSEVUE_120, "Cod120.ini"},
                   {4, 126, COMPOSANT_PASSEVUE_DIAPO, "CodMountedSlide.ini"}};
    std::vector<SFichierCodeur> retenus;
    for (const auto& codeur : codeurs)
    {
        const CSerialNumber* serie = Donne_NumeroSerie(codeur.composant);
        if (Donne_Diagnostic(codeur.test)->IsAccepted() && serie && !serie->EstNul())
            retenus.push_back({codeur.numero, codeur.nom});
    }
    return retenus;
}

bool CDiagnosticManager::SaveFilesToFlash(CDiagnosticInterface* affichage)
{
    // A finished write (state 1) only: the driver's own check also says yes while the flash is busy
    // (state 3), and the erase's reset would then cut that write short. The caller may try again.
    std::uint32_t etat = 0;
    if (!m_pScanner || !m_pScanner->Flash_Fichier_EtatEcriture(&etat) || etat != ETAT_FLASH_ECRITURE_FINIE)
        return false;
    // The flash takes this scanner's own record only: never another program's, nor one kept apart.
    if (!EstRecordDuProgramme())
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                   "Sauvegarde en flash refusee: %s n'est pas a ce programme",
                   Donne_FichierDiagnostic().c_str());
        return false;
    }
    struct SFichier
    {
        int numero;
        std::string chemin;
        // The name the log gives it: the record's copy is read from a file of this program's own.
        std::string nom = std::filesystem::path(chemin).filename().string();
    };
    std::vector<SFichier> fichiers = {{0, CheminDonneesDriver("tq4400data.ini")}};
    for (const SFichierCodeur& codeur : Donne_FichiersCodeurs())
        fichiers.push_back({codeur.numero, CheminDonneesDriver(codeur.nom)});
    // The record goes out as one write of its own, listed in it as copied: a later start or page that meets
    // this copy knows it for one the record holds, whatever its times.
    std::string contenu;
    const bool ecrit = Enregistre({Donne_FichierDiagnostic(),
                                   {},
                                   [this](const SFichierLu& fichier) { PrendDuFichier(fichier); },
                                   {},
                                   {},
                                   &contenu});
    MontreAvis();
    if (!ecrit)
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Sauvegarde en flash: %s non ecrit",
                   Donne_FichierDiagnostic().c_str());
        return false;
    }
    // The bytes as written, in a file of this program's own: the record may be written again meanwhile.
    const platform::OwnFile copie(std::filesystem::temp_directory_path(), "scanbench_flash", ".txt");
    if (!copie.made() || platform::rewrite_file(copie.path(), contenu, false))
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                   "Sauvegarde en flash: copie temporaire impossible");
        return false;
    }
    fichiers.push_back(
        {128, copie.path().string(), std::filesystem::path(Donne_FichierDiagnostic()).filename().string()});

    CProgressInterface* progression = affichage ? affichage->Donne_ProgressCtrl() : nullptr;
    const auto log = [affichage](const std::string& texte)
    {
        if (affichage)
            affichage->AddLogLine(texte.c_str());
    };
    const auto avance = [progression]
    {
        if (progression)
            progression->SetPos(progression->GetPos() + 1);
    };
    const auto echec = [affichage](const std::string& trace)
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", trace.c_str());
        if (affichage)
            affichage->ShowProgress(false);
    };
    if (progression)
    {
        progression->SetRange(0, static_cast<int>(fichiers.size()) + 1);
        affichage->ShowProgress(true);
        progression->SetPos(0);
    }
    log("Erasing flash...");
    // Any failure fails the save, display or not: the changed flag must keep offering it.
    if (!m_pScanner->Flash_EffaceFichiers())
    {
        log("Error while erasing !");
        echec("Flash_EffaceFichiers() failed");
        return false;
    }
    avance();
    log("Erasing OK !");
    for (const SFichier& fichier : fichiers)
    {
        const std::string& nom = fichier.nom;
        log("Copying file " + nom + "...");
        if (!m_pScanner->Flash_EcritFichier(fichier.numero, fichier.chemin))
        {
            log("Error on " + nom + " !");
            echec("Flash_EcritFichier(" + std::to_string(fichier.numero) + ", " + fichier.chemin +
                  ") failed");
            return false;
        }
        avance();
        log("File " + nom + " OK !");
    }
    if (affichage)
        affichage->ShowProgress(false);
    Affecte_EtatChange(false);
    return true;
}
