#include "diag/DiagnosticManager.h"

#include "diag/DiagOperator.h"

#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/FichierTexte.h"
#include "shell/ScanBenchApp.h"
#include "toolbase/CauseFichier.h"
#include "toolbase/Fichier.h"

#include "platform/message_box.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace
{

constexpr int CAUSE_ACCES = 5;

void TraceEchecFichier(const std::string& nom, int cause)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "CFileStatus Status failed on %s (%s)",
               nom.c_str(), cause_fichier::Texte(cause));
}

// The read-only attribute: no write permission at all, whoever runs the program.
bool EstLectureSeule(const fs::path& chemin, fs::perms& droits)
{
    std::error_code erreur;
    const fs::file_status etat = fs::status(chemin, erreur);
    if (erreur || !fs::exists(etat))
        return false;
    droits = etat.permissions();
    constexpr fs::perms ecriture = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (droits & ecriture) == fs::perms::none;
}

// "name;version" of a result line, the version without its quote.
std::string CleLigne(const std::string& ligne)
{
    const std::size_t nom = ligne.find(';');
    if (nom == std::string::npos)
        return {};
    std::size_t debutVersion = nom + 1;
    if (debutVersion < ligne.size() && ligne[debutVersion] == '\'')
        ++debutVersion;
    const std::size_t finVersion = ligne.find(';', debutVersion);
    if (finVersion == std::string::npos)
        return {};
    return ligne.substr(0, nom + 1) + ligne.substr(debutVersion, finVersion - debutVersion);
}

using LignesParCle = std::unordered_map<std::string, std::string>;

// One reading of a file's lines by key, the last one of a key winning.
LignesParCle LignesResultats(CFichierTexte& texte)
{
    LignesParCle lignes;
    texte.ParcourtDepuisLeDebut(
        [&](const std::string& ligne)
        {
            const std::string cle = CleLigne(ligne);
            if (!cle.empty())
                lignes[cle] = ligne;
            return false;
        });
    return lignes;
}

LignesParCle LignesResultats(const std::string& contenu, const std::string& nom)
{
    std::stringstream flux(contenu);
    CFichierTexte texte(flux, nom);
    return LignesResultats(texte);
}

std::string CleTest(const CDiagnostic& test)
{
    return test.Donne_Nom() + ";" + test.Donne_Version().Donne_Texte();
}

// The whole file; false when it is not a file, reads short or holds nothing.
bool LitContenu(const std::string& chemin, std::string& contenu)
{
    std::error_code erreur;
    if (!fs::is_regular_file(chemin, erreur))
        return false;
    std::ifstream lecture(chemin, std::ios::binary);
    std::stringstream flux;
    flux << lecture.rdbuf();
    if (!lecture || lecture.bad())
        return false;
    contenu = flux.str();
    return !contenu.empty();
}

// A time as the result lines write it, "%Y-%m-%d_%H:%M:%S", each field within its calendar range: such
// texts, fixed in width, sort as the times they give.
bool EstHeureEcrite(const std::string& texte)
{
    constexpr std::string_view MODELE = "0000-00-00_00:00:00";
    if (texte.size() != MODELE.size())
        return false;
    for (std::size_t i = 0; i < texte.size(); ++i)
        if (MODELE[i] == '0' ? texte[i] < '0' || texte[i] > '9' : texte[i] != MODELE[i])
            return false;
    const auto champ = [&](std::size_t debut, std::size_t longueur)
    { return std::stoi(texte.substr(debut, longueur)); };
    return champ(0, 4) >= 1970 && champ(5, 2) >= 1 && champ(5, 2) <= 12 && champ(8, 2) >= 1 &&
           champ(8, 2) <= 31 && champ(11, 2) <= 23 && champ(14, 2) <= 59 && champ(17, 2) <= 59;
}

// The end time of a result line ("name;'version;state;result;StartTime;start;Endtime;end;..."): empty when
// it has none or one of another shape, which is older than any.
std::string HeureFinLigne(const std::string& ligne)
{
    std::size_t debut = 0;
    for (int champ = 0; champ < 6; ++champ)
    {
        debut = ligne.find(';', debut);
        if (debut == std::string::npos)
            return {};
        ++debut;
    }
    constexpr std::string_view CLE = "Endtime;";
    if (ligne.compare(debut, CLE.size(), CLE) != 0)
        return {};
    debut += CLE.size();
    const std::size_t fin = ligne.find(';', debut);
    const std::string heure = ligne.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
    return EstHeureEcrite(heure) ? heure : std::string();
}

// The last verdict a file records.
std::string DerniereHeureFin(const LignesParCle& lignes)
{
    std::string derniere;
    for (const auto& [cle, ligne] : lignes)
        derniere = std::max(derniere, HeureFinLigne(ligne));
    return derniere;
}

} // namespace

std::string CDiagnosticManager::ContenuFichierDiagnostic()
{
    std::stringstream identite;
    CFichierTexte bloc(identite, "identity");
    Sauvegarde(bloc);
    std::string contenu = std::string("Scanbench_version;") + CScanBenchApp::VERSION + "\n";
    contenu += identite.str();
    contenu += "Operator;" + m_strOperateur + "\n";
    for (const auto& test : m_Tests)
        contenu += test->FormatResultLine();
    return contenu;
}

bool CDiagnosticManager::EcritFichierDiagnostic(const std::string& chemin)
{
    fs::perms droits = fs::perms::none;
    const bool existe = fs::exists(chemin);
    if (EstLectureSeule(chemin, droits))
    {
        TraceEchecFichier(chemin, CAUSE_ACCES);
        return false;
    }
    const std::string contenu = ContenuFichierDiagnostic();
    // Written beside the file and renamed over it: a save that stops half-way never leaves a cut file.
    const std::string temporaire = chemin + ".tmp";
    bool ecrit = false;
    {
        errno = 0;
        std::fstream flux(temporaire, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!flux)
        {
            TraceEchecFichier(chemin, cause_fichier::DepuisErrno(errno != 0 ? errno : EACCES));
            return false;
        }
        CFichierTexte fichier(flux, chemin);
        ecrit = fichier.Ecrit(contenu);
    }
    std::error_code erreur;
    if (ecrit && existe)
        fs::permissions(temporaire, droits, erreur);
    if (ecrit)
    {
        fs::rename(temporaire, chemin, erreur);
        if (erreur)
        {
            TraceEchecFichier(chemin, cause_fichier::DepuisErrno(erreur.value()));
            ecrit = false;
        }
    }
    if (!ecrit)
        fs::remove(temporaire, erreur);
    return ecrit;
}

void CDiagnosticManager::CopieReglages(const std::string& de, const std::string& vers)
{
    for (const char* nom : FICHIERS_DRIVER)
    {
        CFichier source(platform::join_path(de, nom));
        CFichier cible(platform::join_path(vers, nom));
        if (!source.CopieFichier(cible))
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Copy of %s to %s failed",
                       source.Donne_NomComplet().c_str(), cible.Donne_NomComplet().c_str());
    }
}

bool CDiagnosticManager::SaveDiagnosticFile()
{
    if (!EstValide())
    {
        platform::message_box("Scanner Identity is not OK !", "", MB_OK);
        return false;
    }
    const std::string dossier = m_Tests[0]->GetResultFolder();
    std::error_code erreur;
    fs::create_directories(dossier, erreur);
    if (!EcritFichierDiagnostic(Donne_FichierDiagnostic()))
        return false;

    if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        donnees->Echange_INI(false);
    else
        platform::message_box("Scanner off !!!", "", MB_OK);
    CopieReglages(DossierDonneesDriver(), dossier);
    m_bEtatChange = true;
    return true;
}

bool CDiagnosticManager::LoadDiagnosticFile(HWND, const std::string& chemin, bool restaureReglages)
{
    std::string fichier = chemin;
    if (fichier.empty())
    {
        const std::optional<std::string> choisi = m_Operateur.ChoisitFichier(
            m_strDossier + "Scanner_*-*-*.txt",
            "Diagnostic files (Scanner_xx-xx-xxxx.txt)|Scanner_*-*-*.txt|All Files (*.*)|*.*||");
        if (!choisi)
            return false;
        fichier = *choisi;
    }
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Reset des diag avant chargement");
    ResetResults();

    errno = 0;
    std::ifstream lecture(fichier, std::ios::binary);
    if (!lecture || fs::is_directory(fichier))
    {
        TraceEchecFichier(fichier, cause_fichier::DepuisErrno(errno != 0 ? errno : ENOENT));
        return false;
    }
    std::stringstream contenu;
    contenu << lecture.rdbuf();
    if (lecture.bad())
    {
        TraceEchecFichier(fichier, cause_fichier::DepuisErrno(errno != 0 ? errno : EIO));
        return false;
    }
    CFichierTexte texte(contenu, fichier);
    if (CScannerIdentity::Lecture_Valeur(texte, "Scanbench_version").empty())
        platform::message_box("this file was generated with Scanbench v2-6-7 (or older) !", "", MB_OK);
    Lecture(texte);
    m_strOperateur = CScannerIdentity::Lecture_Valeur(texte, "Operator");

    // Each test finds its line by key.
    const LignesParCle lignes = LignesResultats(texte);
    for (auto& test : m_Tests)
    {
        const auto trouvee = lignes.find(CleTest(*test));
        if (trouvee != lignes.end())
            test->ReadResultLine(std::vector<std::string>{trouvee->second});
    }

    EffaceSeries();
    Affecte_EtapeSerieObjectif(static_cast<int>(GetLensPosition() * 8 + ETAPES_SERIE_OBJECTIF / 2));

    if (restaureReglages)
    {
        CopieReglages(fs::path(fichier).parent_path().string(), DossierDonneesDriver());
        if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        {
            donnees->Echange_INI(true);
            m_pScanner->ForceCalibration(true);
            platform::message_box(
                "'Reset + Program All' is REQUIRED\n\n(Click 'Reset + Program All' Button in 'Boot' page.)",
                "", MB_OK);
        }
        else
        {
            platform::message_box("Scanner off !!!", "", MB_OK);
        }
    }
    return true;
}

// The page's rebuild or the program's start makes a manager whose tests are all unknown, and its first
// verdict writes the whole file: whatever the file held and this manager did not load would be lost. The
// flash copy alone may be older than the file (only the program's end and the Save test write it) or
// missing.
bool CDiagnosticManager::RestoreScannerState(HWND fenetre, const std::string& copieFlash)
{
    std::string flash;
    const bool avecFlash = !copieFlash.empty() && LitContenu(copieFlash, flash);
    // The scanner's own file: that of the serial number the flash copy names, else of the identity held.
    std::string propre = Donne_FichierDiagnostic();
    if (avecFlash)
    {
        std::stringstream flux(flash);
        CFichierTexte texte(flux, copieFlash);
        CScannerIdentity identite;
        identite.Lecture(texte);
        const std::string nom = identite.Donne_NomScanner();
        propre = m_strDossier + nom + "/" + nom + ".txt";
    }
    std::string local;
    const bool avecPropre = LitContenu(propre, local);
    if (!avecFlash && !avecPropre)
        return false;
    if (!avecFlash || !avecPropre)
        return LoadDiagnosticFile(fenetre, avecFlash ? copieFlash : propre, false);

    const LignesParCle lignesFlash = LignesResultats(flash, copieFlash);
    const LignesParCle lignesPropres = LignesResultats(local, propre);
    const bool flashPlusRecente = DerniereHeureFin(lignesFlash) > DerniereHeureFin(lignesPropres);
    const std::string& base = flashPlusRecente ? copieFlash : propre;
    const std::string& autre = flashPlusRecente ? propre : copieFlash;
    const LignesParCle& lignesBase = flashPlusRecente ? lignesFlash : lignesPropres;
    const LignesParCle& lignesAutre = flashPlusRecente ? lignesPropres : lignesFlash;
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Etat du scanner repris de %s", base.c_str());
    if (!LoadDiagnosticFile(fenetre, base, false))
        return false;
    for (auto& test : m_Tests)
    {
        const std::string cle = CleTest(*test);
        const auto ligne = lignesAutre.find(cle);
        if (ligne == lignesAutre.end())
            continue;
        const auto dansBase = lignesBase.find(cle);
        const std::string heureBase =
            dansBase == lignesBase.end() ? std::string() : HeureFinLigne(dansBase->second);
        if (HeureFinLigne(ligne->second) <= heureBase)
            continue;
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s repris de %s", test->Donne_Nom().c_str(),
                  autre.c_str());
        test->ReadResultLine(std::vector<std::string>{ligne->second});
    }
    UpdateBatchStates();
    return true;
}
