#pragma once

#include "toolbase/Dcb.h"

#include <string>

// The port configuration dialog a GUI supplies; toolbase only asks through it.
class IComConfigDialog
{
  public:
    enum class Resultat
    {
        Accepte,
        Annule,
        Echec,
    };

    virtual ~IComConfigDialog() = default;
    // Edits settings in place; on Echec, error holds the platform's error code.
    virtual Resultat Affiche(const std::string& port, DCB& settings, HWND owner, long& error) = 0;
};

// The dialog CCom::DoModal uses; none until a GUI installs one.
IComConfigDialog* Donne_ComConfigDialog();
// Installs a dialog (null: none) and returns the previous one.
IComConfigDialog* Affecte_ComConfigDialog(IComConfigDialog* dialog);
