#pragma once

#include "rasterfx/CorrectCoul.h"
#include "rasterfx/Sharpness.h"

#include <span>
#include <string>

// The step-button panel of the colour correction and the sharpening that the
// user scan page applies after automatic exposure: it edits copies of the
// caller's objects and flags and hands them back only on OK.
class CEditCorrectCoulAndSharp
{
  public:
    static constexpr unsigned IDD = 182;
    static constexpr int IDC_ENABLE_COULEUR = 1412;
    static constexpr int IDC_ENABLE_NETTETE = 1399;
    static constexpr int NB_RANGS_COULEUR = CCorrectCoul::NB_CORRECTIONS;

    // One row of three buttons; the middle one shows the value and resets it.
    struct SRang
    {
        const char* nom;
        int idMoins;
        int idMilieu;
        int idPlus;
        int reinitialisation;
    };
    // The seven colour rows in the correction's value order, then "Sh", "Sm" and "Th".
    static std::span<const SRang> Rangs();

    CEditCorrectCoulAndSharp(CCorrectCoul& correction, bool* couleur, CSharpness& nettete, bool* bNettete);

    // A button of a row; another id changes nothing.
    void OnBouton(int id);
    void OnCaseCouleur() { m_bCouleur = !m_bCouleur; }
    void OnCaseNettete() { m_bNettete = !m_bNettete; }
    // The working objects and flags into the caller's.
    void OnOK();

    // What the refreshed panel shows: the middle button's text of row rang,
    // and whether a button of that id is enabled.
    std::string Donne_Texte(int rang) const;
    bool EstActif(int id) const;
    bool Donne_Couleur() const { return m_bCouleur; }
    bool Donne_Nettete() const { return m_bNettete; }
    const CCorrectCoul& Donne_Correction() const { return m_Correction; }
    const CSharpness& Donne_Sharpness() const { return m_Sharpness; }

  private:
    int Valeur(int rang) const;
    void Affecte(int rang, int valeur);

    CCorrectCoul m_Correction;
    CSharpness m_Sharpness;
    bool m_bCouleur;
    bool m_bNettete;
    CCorrectCoul& m_CorrectionAppelant;
    bool* m_pCouleurAppelant;
    CSharpness& m_SharpnessAppelant;
    bool* m_pNetteteAppelant;
};
