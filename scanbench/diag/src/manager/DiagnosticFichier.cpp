#include "diag/DiagnosticManager.h"

#include "diag/DiagOperator.h"
#include "diag/LigneResultat.h"

#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/FichierTexte.h"
#include "shell/ScanBenchApp.h"
#include "shell/SerialNumber.h"
#include "toolbase/CauseFichier.h"
#include "toolbase/Fichier.h"

#include "platform/durable_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

std::string TexteEchecFichier(const std::string& nom, int cause)
{
    return "CFileStatus Status failed on " + nom + " (" + cause_fichier::Texte(cause) + ")";
}

} // namespace

void CDiagnosticManager::TraceEchecFichier(const std::string& nom, int cause)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", TexteEchecFichier(nom, cause).c_str());
}

std::string CDiagnosticManager::CleTest(const CDiagnostic& test)
{
    return test.Donne_Nom() + ";" + test.Donne_Version().Donne_Texte();
}

std::string CDiagnosticManager::DossierResultats(const std::string& dossierDiagnostic,
                                                 CScannerIdentity& identite)
{
    return dossierDiagnostic + identite.Donne_NomScanner() + "/";
}

std::string CDiagnosticPageManager::Donne_DossierResultats()
{
    return CDiagnosticManager::DossierResultats(Donne_DiagnosticFolder(), Donne_Identite());
}

std::string CDiagnosticManager::CheminFichierDiagnostic(const std::string& dossierDiagnostic,
                                                        CScannerIdentity& identite)
{
    return DossierResultats(dossierDiagnostic, identite) + identite.Donne_NomScanner() + ".txt";
}

std::string CDiagnosticManager::ContenuFichierDiagnostic()
{
    std::stringstream identite;
    CFichierTexte bloc(identite, "identity");
    Sauvegarde(bloc);
    std::string contenu = std::string("Scanbench_version;") + CScanBenchApp::VERSION + "\n";
    contenu += identite.str();
    contenu += "Operator;" + m_strOperateur + "\n";
    contenu += m_Histoire.Lignes();
    for (std::size_t id = 0; id < m_Tests.size(); ++id)
        contenu += EstEnCours(*m_Tests[id]) ? m_LignesEnregistrees[id] : m_Tests[id]->FormatResultLine();
    for (const std::string& ligne : m_LignesInconnues)
        contenu += ligne + "\n";
    return contenu;
}

void CDiagnosticManager::SignaleFichierIllisible(const std::string& chemin, int cause)
{
    TraceEchecFichier(chemin, cause);
    if (!m_pSession->ADire(chemin, TexteEchecFichier(chemin, cause)))
        return;
    Avise(TexteEchecFichier(chemin, cause) +
              "\n\nThis diagnostic file is kept as it is: no result is saved over it.",
          MB_OK | MB_ICONERROR);
}

CDiagnosticManager::SFichierLu CDiagnosticManager::LitFichierDiagnostic(const std::string& chemin) const
{
    SFichierLu lu;
    lu.chemin = chemin;
    if (chemin.empty())
        return lu;
    const auto illisible = [&lu](int cause)
    {
        lu.etat = SFichierLu::ILLISIBLE;
        lu.cause = cause;
        return lu;
    };
    std::error_code erreur;
    const fs::file_status etat = fs::status(chemin, erreur);
    if (!fs::exists(etat))
    {
        // A folder on the way that cannot be searched is no proof that the file is not there.
        if (erreur && erreur != std::errc::no_such_file_or_directory)
            return illisible(cause_fichier::DepuisErrno(erreur.value()));
        return lu;
    }
    if (!fs::is_regular_file(etat))
        return illisible(cause_fichier::ACCES_REFUSE);
    if (fs::file_size(chemin, erreur) == 0 && !erreur)
    {
        lu.etat = SFichierLu::VIDE;
        return lu;
    }
    // Read whole or not at all: the lines past a failed read would pass for tests the file holds nothing of.
    if (const int erreurLecture = platform::read_whole_file(chemin, lu.contenu); erreurLecture != 0)
        return illisible(cause_fichier::DepuisErrno(erreurLecture));
    lu.histoire = SHistoireRecord::Lit(lu.contenu);

    std::stringstream copie(lu.contenu);
    CFichierTexte texte(copie, chemin);
    texte.ParcourtDepuisLeDebut(
        [&](const std::string& ligne)
        {
            if (const std::string cle = ligne_resultat::Cle(ligne); !cle.empty())
                lu.lignes[cle] = ligne;
            return false;
        });
    // A power cut may leave a file empty or of zeros: the reading ends before a line of a diagnostic file.
    const bool connu = !CScannerIdentity::Lecture_Valeur(texte, "Scanbench_version").empty() ||
                       std::any_of(m_Tests.begin(), m_Tests.end(),
                                   [&](const auto& test) { return lu.lignes.count(CleTest(*test)); });
    if (!connu)
        return illisible(cause_fichier::FIN_DE_FICHIER);
    lu.etat = SFichierLu::LU;
    return lu;
}

CDiagnosticManager::SFichierLu CDiagnosticManager::LitFichierPropre(const std::string& chemin)
{
    // A record kept apart is not this scanner's: never shown.
    if (m_pSession->Protection(chemin))
        return SFichierLu{SFichierLu::ABSENT, 0, chemin, {}, {}, {}};
    SFichierLu lu = LitFichierDiagnostic(chemin);
    if (lu.etat == SFichierLu::VIDE)
    {
        // It holds no verdict: the next save writes the record over it.
        if (m_pSession->ATracerVide(chemin))
            TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                      "Fichier de diagnostic vide: le prochain enregistrement l'ecrit (%s)", chemin.c_str());
        lu.etat = SFichierLu::ABSENT;
    }
    return lu;
}

CDiagnosticManager::SFichierLu CDiagnosticManager::LitRecord(const std::string& chemin)
{
    SFichierLu lu;
    {
        const platform::ExclusiveFileLock verrou(VerrouResultats(chemin));
        lu = LitFichierPropre(chemin);
    }
    // Said, and never taken for a record that holds nothing.
    if (lu.etat == SFichierLu::ILLISIBLE)
        SignaleFichierIllisible(chemin, lu.cause);
    return lu;
}

std::vector<std::string> CDiagnosticManager::LignesInconnues(const SFichierLu& fichier) const
{
    std::vector<std::string> inconnues;
    if (fichier.etat != SFichierLu::LU)
        return inconnues;
    std::set<std::string> connues;
    for (const auto& test : m_Tests)
        connues.insert(CleTest(*test));
    std::set<std::string> prises;
    std::istringstream lignes(fichier.contenu);
    for (std::string ligne; std::getline(lignes, ligne);)
    {
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.pop_back();
        const std::string cle = ligne_resultat::Cle(ligne);
        // A test's line: its version field opens with a quote. The last line of a key is the one read.
        const std::size_t nom = ligne.find(';');
        if (cle.empty() || ligne.compare(nom, 2, ";'") != 0 || connues.count(cle) != 0 ||
            fichier.lignes.count(cle) == 0 || !prises.insert(cle).second)
            continue;
        inconnues.push_back(fichier.lignes.at(cle));
    }
    return inconnues;
}

std::string CDiagnosticManager::LigneDe(const SFichierLu& fichier, const CDiagnostic& test)
{
    if (fichier.etat != SFichierLu::LU)
        return {};
    const auto trouvee = fichier.lignes.find(CleTest(test));
    return trouvee == fichier.lignes.end() ? std::string() : trouvee->second + "\n";
}

void CDiagnosticManager::LitResultats(const SFichierLu& fichier)
{
    for (auto& test : m_Tests)
        if (const std::string ligne = LigneDe(fichier, *test); !ligne.empty())
            test->ReprendLigne(ligne);
}

void CDiagnosticManager::LitIdentiteEtOperateur(const SFichierLu& fichier, bool effaceAutreScanner)
{
    std::stringstream flux(fichier.contenu);
    CFichierTexte texte(flux, fichier.chemin);
    const std::string serieAvant = Donne_NumeroSerieScanner();
    Lecture(texte);
    // Another scanner's file: a test it has no line for, or a line cut short, keeps none of the figures
    // measured on the scanner before.
    if (effaceAutreScanner && Donne_NumeroSerieScanner() != serieAvant)
        for (auto& test : m_Tests)
            test->EffaceMesures();
    m_strOperateur = CScannerIdentity::Lecture_Valeur(texte, "Operator");
}

void CDiagnosticManager::OuvreRecord(const SFichierLu& fichier)
{
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Reset des diag avant chargement");
    ResetResults();
    LitIdentiteEtOperateur(fichier);
    LitResultats(fichier);
    EffaceSeries();
    Affecte_EtapeSerieObjectif(static_cast<int>(GetLensPosition() * 8 + ETAPES_SERIE_OBJECTIF / 2));
    RetientRecord();
}

bool CDiagnosticManager::SauveAvantAutreRecord(const std::string& refus, const std::string& ensuite)
{
    const bool aSauver =
        std::any_of(m_Tests.begin(), m_Tests.end(),
                    [this](const auto& test)
                    { return !EstEnCours(*test) && (EstChange(*test) || EstCopieEnAttente(*test)); });
    if (!aSauver || SaveDiagnosticFile())
        return true;
    platform::message_box(refus + ": the results of scanner " + Donne_NumeroSerieScanner() +
                              " that are not saved yet would be lost.\n\nThey show \"(not saved)\"; " +
                              ensuite + " once they are saved.",
                          "", MB_OK | MB_ICONWARNING);
    return false;
}

bool CDiagnosticManager::LoadDiagnosticFile(HWND, const std::string& chemin, bool restaureReglages)
{
    std::string nom = chemin;
    if (nom.empty())
    {
        const std::optional<std::string> choisi = m_Operateur.ChoisitFichier(
            m_strDossier + "Scanner_*-*-*.txt",
            "Diagnostic files (Scanner_xx-xx-xxxx.txt)|Scanner_*-*-*.txt|All Files (*.*)|*.*||");
        if (!choisi)
            return false;
        nom = *choisi;
    }
    // Read before anything changes: a page left reset by a file it could not read would write every test
    // Unknown over its own file at the next verdict.
    const SFichierLu copie = LitFichierDiagnostic(nom);
    if (copie.etat != SFichierLu::LU)
    {
        const int cause = copie.etat == SFichierLu::ABSENT ? cause_fichier::DepuisErrno(ENOENT)
                          : copie.etat == SFichierLu::VIDE ? cause_fichier::FIN_DE_FICHIER
                                                           : copie.cause;
        TraceEchecFichier(nom, cause);
        // The technician asked for it: a file read only in part is said, not loaded as a shorter one.
        if (copie.etat == SFichierLu::ILLISIBLE)
            platform::message_box(TexteEchecFichier(nom, cause) + "\n\nThe file is not loaded.", "",
                                  MB_OK | MB_ICONERROR);
        return false;
    }
    std::stringstream flux(copie.contenu);
    CFichierTexte texte(flux, copie.chemin);
    if (CScannerIdentity::Lecture_Valeur(texte, "Scanbench_version").empty())
        platform::message_box("this file was generated with Scanbench v2-6-7 (or older) !", "", MB_OK);
    CScannerIdentity identiteCopie;
    identiteCopie.Lecture(texte);

    const bool autreSerie =
        identiteCopie.Donne_NumeroSerie(COMPOSANT_SCANNER)->Donne_Texte() != Donne_NumeroSerieScanner();
    // A scanner held under the placeholder serial that loads a file of its own serial is named by it, as by
    // the identity dialog: what it holds not saved yet goes into that serial's record.
    const bool nomme = autreSerie && Donne_NumeroSerieScanner() == CSerialNumber::TEXTE_DEFAUT;
    // What a named page changed of its own record goes there first, never into another serial's; what cannot
    // be saved there is kept on the page and the file is not loaded.
    if (autreSerie && !nomme && !SauveAvantAutreRecord("The file is not loaded", "load the file"))
        return false;

    if (restaureReglages)
    {
        CopieReglages(fs::path(nom).parent_path().string(), DossierDonneesDriver());
        if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        {
            donnees->Echange_INI(true);
            m_pScanner->ForceCalibration(true);
        }
    }

    if (autreSerie && !nomme)
    {
        // Another scanner: its record is opened, none of this one's figures go with it.
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Reset des diag avant chargement");
        ResetResults();
        for (auto& test : m_Tests)
            test->EffaceMesures();
        CScannerIdentity::operator=(identiteCopie);
        RetientLignes();
        m_IdentiteEnregistree.clear();
        m_strOperateurEnregistre.clear();
    }
    std::vector<std::string> gardes;
    const auto prendIdentiteCopie = [&]
    {
        // The page is the file's scanner's by now: the figures it holds, the file's among them, are that
        // scanner's.
        LitIdentiteEtOperateur(copie, false);
        EffaceSeries();
        Affecte_EtapeSerieObjectif(static_cast<int>(GetLensPosition() * 8 + ETAPES_SERIE_OBJECTIF / 2));
        UpdateBatchStates();
    };
    // Written at once under the record's lock: a page built again, another program and the next copy to the
    // flash all find what was loaded, and the box that asks for the scanner's reset comes over a record that
    // holds it.
    if (nomme)
    {
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Scanner non identifie nomme par %s",
                  nom.c_str());
        NommeScanner(
            identiteCopie, [](const SFichierLu&) {}, nullptr,
            [&](const SFichierLu& fichier)
            {
                // The page now holds what the named record will: the placeholder's results merged into it.
                gardes = FusionneChargement(copie, fichier, true);
                prendIdentiteCopie();
            });
    }
    else
    {
        const auto charge = [&](const SFichierLu& fichier)
        {
            // Without a record yet, the page reset above under the file's identity is that serial's.
            if (autreSerie && fichier.etat == SFichierLu::LU)
                OuvreRecord(fichier);
            gardes = FusionneChargement(copie, fichier);
            if (!autreSerie)
                PrendDuFichier(fichier);
            prendIdentiteCopie();
        };
        // The record another program holds: the copy stays on the page, not saved.
        Enregistre({Donne_FichierDiagnostic(), {}, charge, {}, [&] { charge(SFichierLu{}); }});
        RetientIdentite();
        MontreAvis();
    }

    if (restaureReglages)
    {
        if (m_pScanner && m_pScanner->Donne_GestionDonnees())
            platform::message_box(
                "'Reset + Program All' is REQUIRED\n\n(Click 'Reset + Program All' Button in 'Boot' page.)",
                "", MB_OK);
        else
            platform::message_box("Scanner off !!!", "", MB_OK);
    }
    if (!gardes.empty())
    {
        std::string liste;
        for (const std::string& nomTest : gardes)
            liste += "\n  " + nomTest;
        platform::message_box("These tests kept a later result than the file loaded holds:" + liste, "",
                              MB_OK | MB_ICONINFORMATION);
    }
    return true;
}
