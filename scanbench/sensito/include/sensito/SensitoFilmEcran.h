#pragma once

#include "sensito/SensitoFilmStrip.h"

#include "platform/win_types.h"

#include <string>

// What one step of the measurement shows: window text (empty keeps it),
// title, instruction, which buttons and strip groups are visible.
struct SensitoFilmEtape
{
    std::string texteFenetre;
    std::string titre;
    std::string instruction;
    bool ok = false;
    bool annuler = true;
    bool groupeReference = true;
    bool groupeControle = false;
};

// A control strip's additional data as the operator typed it.
struct SensitoFilmDonneesControle
{
    std::string dateMesure;
    std::string dateTraitement;
    std::string nouvelleChimie;
    int surfaceTraitee = 0;
};

// The measurement dialog and its three children as the machine drives them:
// the views put them on screen, tests script them.
class ISensitoFilmEcran
{
  public:
    virtual ~ISensitoFilmEcran() = default;

    // Opens the modeless measurement dialog (when it is not open) and returns
    // its window, the driver's message window; null when it cannot be had.
    virtual HWND Ouvre() = 0;
    // Closes it with its children; its window is gone with it.
    virtual void Ferme() = 0;
    virtual bool EstOuvert() const = 0;
    virtual void Affiche(const SensitoFilmEtape& etape) = 0;
    virtual void AfficheInstruction(const std::string& instruction) = 0;
    // The measurement tick: a period in ms, 0 stops it.
    virtual void Minuterie(unsigned periodeMs) = 0;
    // The strips' identity pictures changed.
    virtual void Repeint() = 0;

    virtual void OuvreCorrection() = 0;
    // The 5 x 3 corrections in patch order (the D-Max and Yellow rows' R and G are 0).
    virtual SensitoFilm::Densites LitCorrections() = 0;
    virtual void FermeCorrection() = 0;

    virtual void OuvreDonnees() = 0;
    virtual SensitoFilmDonneesControle LitDonnees() = 0;
    virtual void FermeDonnees() = 0;

    virtual void OuvreVerdict() = 0;
    virtual void AffecteFeux(int revelateur, int fixBlanchiment) = 0;
};
