#pragma once

// The technician at the diagnostic pages of the program on the simulated scanner, page after page, run after
// run, reading the diagnostic files as he goes.
#include "DiagBench.h"
#include "DiagnosticPageWindow.h"

#include "diag/DiagnosticPage.h"

#include "shell/SessionDiagnostic.h"

#include "testsupport/Files.h"

#include "platform/clock.h"
#include "platform/message_box.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class Retour
{
    // The "User / S.U." switch rebuilds the pages: a new page and manager over the same scanner object.
    Reconstruction,
    // The program ends and starts again: a new scanner object too, the scanner keeping its flash.
    Redemarrage,
    // The technician's page, the super user's production page, then the technician's again.
    SuperUtilisateurEtRetour,
};

// The technician at his own scanner: asked whether the results recorded under the placeholder serial are
// its own, he answers as told (IDYES unless a test says otherwise; 0 takes the box's default button), unless
// a test scripts its boxes.
class BoitesTechnicien : public ActingMessageBox
{
  public:
    using ActingMessageBox::ActingMessageBox;
    int show(std::string_view text, std::string_view caption, UINT type) override
    {
        if (!answers.empty() || text.find("not yet identified") == std::string_view::npos)
            return ActingMessageBox::show(text, caption, type);
        shown.emplace_back(std::string(text), type);
        return reponseNonIdentifie != 0 ? reponseNonIdentifie : platform::default_answer(type);
    }
    int reponseNonIdentifie = IDYES;
};

// The technician at the diagnostic pages of the program on the simulated scanner: the pages of one run share
// the program's session, a restart begins another.
class PageBench
{
  protected:
    PageBench() { fenetre.handle = bench.fenetre; }

    // A page of that kind, shown for the first time, with its own manager.
    CDiagnosticManager& Montre(bool technicien)
    {
        page.reset();
        auto manager = std::make_unique<CDiagnosticManager>(bench.scanner.get(), bench.op);
        manager->Affecte_Session(session.get());
        CDiagnosticManager& moteur = *manager;
        const CDiagnosticPage::SContexte contexte{bench.scanner.get(), false, 1,
                                                  bench.r.root.path().string()};
        if (technicien)
            page = std::make_unique<CDiagnosticPageTec>(std::move(manager), contexte, fenetre);
        else
            page = std::make_unique<CDiagnosticPageProd>(std::move(manager), contexte, fenetre,
                                                         bench.r.File("Tq4400"));
        EXPECT_TRUE(page->OnInitDialog());
        EXPECT_TRUE(page->OnSetActive());
        return moteur;
    }
    // The operator selects the test's line and clicks Run.
    CDiagnostic& Lance(CDiagnosticManager& moteur, int id)
    {
        EXPECT_GE(page->SelectionneTest(id), 0) << id;
        page->OnSelChangeListe();
        page->OnRun();
        CDiagnostic& test = *moteur.Donne_Diagnostic(id);
        DiagBench::JusquAuVerdict(test);
        return test;
    }
    // The scanner object closed and opened again; the scanner greets its carrier anew.
    void Redemarre()
    {
        page.reset();
        session = std::make_unique<CSessionDiagnostic>();
        constexpr std::uint8_t reinit = 0x5A;
        const int accueils = bench.r.ControlOrders(reinit);
        bench.scanner.reset();
        bench.scanner = bench.r.OpenScanner();
        for (int i = 0; i < 20000 && bench.r.ControlOrders(reinit) == accueils; ++i)
            platform::current_clock().sleep(std::chrono::milliseconds(10));
    }
    void Revient(Retour retour, bool technicien = true)
    {
        if (retour == Retour::Redemarrage)
            Redemarre();
        Montre(technicien);
    }
    CDiagnosticManager& Moteur() { return static_cast<CDiagnosticManager&>(page->Donne_Manager()); }
    // The identity dialog: the technician types that serial number and clicks OK.
    void Identifie(const std::string& serie)
    {
        bench.op.edition = [serie](CScannerIdentity& identite, std::string&)
        {
            identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serie);
            return true;
        };
        Moteur().EditIdentity();
    }
    // The verdicts of later steps come later.
    static void Attend() { platform::current_clock().sleep(std::chrono::seconds(2)); }
    std::string FichierDe(const std::string& serie) const
    {
        const std::string nom = "Scanner_" + serie;
        return bench.r.File(std::string(CDiagnosticManager::DOSSIER_DIAGNOSTICS) + "/" + nom + "/" + nom +
                            ".txt");
    }
    // The result lines of a file, by test name.
    static std::map<std::string, std::string> Lignes(const std::string& fichier)
    {
        std::map<std::string, std::string> lignes;
        for (const std::string& ligne : testsupport::split_lines(testsupport::read_file(fichier)))
            if (const std::size_t fin = ligne.find(";'"); fin != std::string::npos)
                lignes[ligne.substr(0, fin)] = ligne;
        return lignes;
    }
    std::map<std::string, std::string> Lignes(CDiagnosticManager& moteur)
    {
        return Lignes(moteur.Donne_FichierDiagnostic());
    }
    // The tests whose line differs between two readings of a file (or is in one only).
    static std::vector<std::string> Differentes(const std::map<std::string, std::string>& avant,
                                                const std::map<std::string, std::string>& apres)
    {
        std::vector<std::string> noms;
        for (const auto& [nom, ligne] : avant)
            if (const auto autre = apres.find(nom); autre == apres.end() || autre->second != ligne)
                noms.push_back(nom);
        for (const auto& [nom, ligne] : apres)
            if (avant.count(nom) == 0)
                noms.push_back(nom);
        return noms;
    }
    // The state field of a test's line; "none" without a line.
    static std::string Etat(const std::map<std::string, std::string>& lignes, const std::string& nom)
    {
        const auto ligne = lignes.find(nom);
        if (ligne == lignes.end())
            return "none";
        const std::size_t debut = ligne->second.find(';', ligne->second.find(';') + 1) + 1;
        return ligne->second.substr(debut, ligne->second.find(';', debut) - debut);
    }
    // The boxes shown whose text holds that.
    int Dites(const std::string& texte) const
    {
        int dites = 0;
        for (const std::string& boite : boites.Texts())
            dites += boite.find(texte) != std::string::npos;
        return dites;
    }
    // The result lines of a serial's record, by test name.
    std::map<std::string, std::string> De(const std::string& serie) const { return Lignes(FichierDe(serie)); }
    // The simulated supply rails as a good scanner gives them.
    void Alimentation(bool bonne) { bench.r.Sim().SetSupplyRail(0, bonne ? 209 : 197); }
    void SauveEnFlash() { ASSERT_TRUE(Moteur().SaveFilesToFlash(nullptr)); }
    // The questions about results recorded under the placeholder serial, as shown.
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> questions;
        for (const std::string& boite : boites.Texts())
            if (boite.find("not yet identified") != std::string::npos)
                questions.push_back(boite);
        return questions;
    }
    // The placeholder's records set aside.
    std::vector<std::filesystem::path> MisDeCote() const
    {
        std::vector<std::filesystem::path> dossiers;
        for (const auto& entree :
             std::filesystem::directory_iterator(bench.r.File(CDiagnosticManager::DOSSIER_DIAGNOSTICS)))
            if (entree.path().filename().string().starts_with("Scanner_99-99-9999_set_aside_"))
                dossiers.push_back(entree.path());
        return dossiers;
    }

    DiagBench bench{"tec"};
    BoitesTechnicien boites{IDOK};
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boitesInstallees{
        &boites};
    platform::ClockParticipant participant;
    MemoryWindow fenetre;
    std::unique_ptr<CSessionDiagnostic> session = std::make_unique<CSessionDiagnostic>();
    std::unique_ptr<CDiagnosticPage> page;
};
