#pragma once

#include <memory>
#include <string>

#include "carriers/ParamPasseVue.h"

class CScannerAbstrait;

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

    // Whether film is in the carrier; the result is a GS error code. A carrier without film
    // detection of its own answers the communication failure and leaves present as it was.
    virtual int Donne_PresenceFilm(bool& present);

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
    virtual bool ActionAvantPrnuIR() { return true; }
    virtual bool ActionApresPrnuIR() { return true; }

    // Resolution mask to table index: 2 -> 1, 4 -> 2, 8 -> 3, anything else 0.
    static int IndexResolutionPasseVue(int masque);

  protected:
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
};

class CPasseVue120 : public CPasseVue
{
  public:
    explicit CPasseVue120(CScannerAbstrait* scanner);
};

class CPasseVueAPS : public CPasseVue
{
  public:
    explicit CPasseVueAPS(CScannerAbstrait* scanner);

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
