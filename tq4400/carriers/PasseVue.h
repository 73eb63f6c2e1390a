#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "carriers/ParamPasseVue.h"

class CScannerAbstrait;
class CScannerTq4400BasNiveau;
class CGestionDonnees;

// One film carrier (gate): its type, name and parameter record. The parameter set creates one
// of each kind and loads and saves their settings with its own.
class CPasseVue
{
  public:
    // A type outside 0..3 gives the name "???", type -1 and table index 0.
    CPasseVue(CScannerAbstrait* scanner, int type);
    virtual ~CPasseVue();

    CPasseVue(const CPasseVue&) = delete;
    CPasseVue& operator=(const CPasseVue&) = delete;

    // Hooks of the acquisition around each stage; false refuses the stage.
    virtual bool ActionInsertion();
    virtual bool ActionEjection();
    virtual bool ActionBeforeCalibration() { return Action("action before calibration"); }
    virtual bool ActionAfterCalibration() { return Action("action after calibration"); }
    virtual bool ActionBeforePrescan() { return Action("action before prescan"); }
    virtual bool ActionAfterPrescan() { return Action("action after prescan"); }
    virtual bool ActionBeforeScan() { return Action("action before scan"); }
    virtual bool ActionAfterScan() { return Action("action after scan"); }

    // Whether film is in the carrier; the result is a GS error code. A carrier without film
    // detection of its own answers the communication failure and leaves present as it was.
    virtual int Donne_PresenceFilm(bool& present);
    virtual bool EstErreurToleree(int /*erreur*/) { return false; }

    // Settings path first, constants path second.
    virtual void Lecture_INI(const char* fichierParametres, const char* fichierConstantes);
    virtual void Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes);

    int Donne_Type() const { return m_Type; }
    int Donne_Index() const { return m_Index; }
    const char* Donne_Nom() const { return m_Nom.c_str(); }
    bool EstPassageDXPossible() const { return m_bPassageDXPossible; }
    CParamPasseVue* Donne_Parametres() const { return m_pParametres.get(); }

    // A changed line window needs a new calibration before the next acquisition.
    void DemandeCalibration();

    // Run just before and after the calibration's infrared PRNU acquisition; false refuses it.
    virtual bool ActionAvantPrnuIR() { return Action("action before PRNU IR"); }
    virtual bool ActionApresPrnuIR() { return Action("action after PRNU IR"); }

    // Resolution mask to table index: 2 -> 1, 4 -> 2, 8 -> 3, anything else 0.
    static int IndexResolutionPasseVue(int masque);

  protected:
    // The trace "<name> |> <text>" of a hook that has nothing else to do; true.
    bool Action(const char* texte) const;
    // The command set and the parameter set behind the scanner; null without a real scanner.
    CScannerTq4400BasNiveau* Commandes() const;
    CGestionDonnees* GestionDonnees() const;
    // Film presence through the carrier's detection register (threshold first); 0xC002 on a failed
    // exchange, else the pending GS error.
    int LitPresenceFilm(bool& present);
    // Register 0 of the carrier module set to 255 before any presence test.
    bool PrepareModule();
    // Request, 10 ms, fetch; false (with its trace) on failure.
    bool LitRegistre(std::uint32_t registre, std::uint8_t* valeur);
    // The 135 and 120 end of a cycle: wound back in the debug cycle, else ejected.
    bool EjecteBande();

    CScannerAbstrait* m_pScanner;
    std::unique_ptr<CParamPasseVue> m_pParametres;
    bool m_bPassageDXPossible = false;
    int m_Type;
    int m_Index;
    std::string m_Nom;
};

class CPasseVue135 : public CPasseVue
{
  public:
    explicit CPasseVue135(CScannerAbstrait* scanner);

    bool ActionInsertion() override;
    bool ActionEjection() override;
    int Donne_PresenceFilm(bool& present) override;
};

class CPasseVue120 : public CPasseVue
{
  public:
    explicit CPasseVue120(CScannerAbstrait* scanner);

    bool ActionInsertion() override;
    bool ActionEjection() override;
    int Donne_PresenceFilm(bool& present) override;
};

class CPasseVueAPS : public CPasseVue
{
  public:
    static constexpr int VERSION_MINIMALE = 21;

    explicit CPasseVueAPS(CScannerAbstrait* scanner);

    bool ActionInsertion() override;
    int Donne_PresenceFilm(bool& present) override;
    void Lecture_INI(const char* fichierParametres, const char* fichierConstantes) override;
    void Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes) override;

    bool EstLowTraction() const { return m_bLowTraction; }
    // Shift added to every APS frame centre the frame finder reports.
    int Donne_DeltaLedCcd() const { return m_DeltaLedCcd + m_OffsetDeltaLedCcd; }

  private:
    void EchangeAPS(const char* fichierParametres, bool lecture);

    bool m_bLowTraction = true;
    int m_DeltaLedCcd = 102;
    int m_OffsetDeltaLedCcd = 0;
};

class CPasseVueDiapo : public CPasseVue
{
  public:
    explicit CPasseVueDiapo(CScannerAbstrait* scanner);

    void Lecture_INI(const char* fichierParametres, const char* fichierConstantes) override;
    void Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes) override;

    int Donne_PositionCalibration() const { return m_PositionCalibration; }
    int Donne_PositionChariotAutofocus() const { return m_PositionAutofocus; }
    float Donne_InertieAutofocus() const { return m_InertieAutofocus; }

  private:
    void EchangeDiapo(const char* fichierParametres, bool lecture);

    float m_InertieAutofocus = 10.0f;
    int m_PositionCalibration = 5000;
    int m_PositionAutofocus = 8200;
};
