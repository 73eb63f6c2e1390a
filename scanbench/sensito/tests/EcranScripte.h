#pragma once

#include "sensito/SensitoFilmEcran.h"

#include "platform/window.h"

#include <optional>
#include <string>
#include <vector>

// The measurement dialog and its children as a scripted operator: what the
// machine showed them, the corrections and additional data the operator
// types, and a real window for the driver while the dialog is open (gone
// once it closes, as the dialog's own window).
class CEcranScripte : public ISensitoFilmEcran
{
  public:
    ~CEcranScripte() override { Ferme(); }

    HWND Ouvre() override
    {
        if (!fenetre)
            fenetre = platform::WindowRegistry::instance().create("SensitoFilmDlg");
        ++ouvertures;
        return fenetre;
    }
    void Ferme() override
    {
        if (fenetre)
            platform::WindowRegistry::instance().destroy(fenetre);
        fenetre = nullptr;
        correctionOuverte = donneesOuvertes = verdictOuvert = false;
    }
    bool EstOuvert() const override { return fenetre != nullptr; }
    void Affiche(const SensitoFilmEtape& etape) override { titres.push_back(etape.titre); }
    void AfficheInstruction(const std::string& instruction) override { instructions.push_back(instruction); }
    void Minuterie(unsigned periodeMs) override { periode = periodeMs; }
    void Repeint() override { ++repeints; }
    void OuvreCorrection() override { correctionOuverte = true; }
    SensitoFilm::Densites LitCorrections() override { return corrections; }
    void FermeCorrection() override { correctionOuverte = false; }
    void OuvreDonnees() override { donneesOuvertes = true; }
    SensitoFilmDonneesControle LitDonnees() override { return donnees; }
    void FermeDonnees() override { donneesOuvertes = false; }
    void OuvreVerdict() override { verdictOuvert = true; }
    void AffecteFeux(int revelateur, int fixBlanchiment) override { feux = {revelateur, fixBlanchiment}; }

    // What the operator types.
    SensitoFilm::Densites corrections{};
    SensitoFilmDonneesControle donnees;

    HWND fenetre = nullptr;
    int ouvertures = 0;
    unsigned periode = 0;
    int repeints = 0;
    bool correctionOuverte = false;
    bool donneesOuvertes = false;
    bool verdictOuvert = false;
    std::optional<std::pair<int, int>> feux;
    std::vector<std::string> titres;
    std::vector<std::string> instructions;
};
