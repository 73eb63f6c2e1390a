#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "carriers/ParamPasseVue.h"

class IServicesPasseVue;

// One film carrier (gate): its type, name and parameter record. The parameter set creates one
// of each kind and loads and saves their settings with its own.
class CPasseVue
{
  public:
    // A type outside 0..3 gives the name "???", type -1 and table index 0.
    CPasseVue(IServicesPasseVue* services, int type);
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
    // The GS error of a failed exchange with the carrier.
    static constexpr int GS_ERREUR_COMMUNICATION = 0xC002;

    // The trace "<name> |> <text>" of a hook that has nothing else to do; true.
    bool Action(const char* texte) const;
    // What the carrier asks of its scanner; null without one.
    IServicesPasseVue* Commandes() const { return m_pServices; }
    // Film presence through the carrier's detection register (threshold first); 0xC002 on a failed
    // exchange, else the pending GS error.
    int LitPresenceFilm(bool& present);
    // Register 0 of the carrier module set to 255 before any presence test.
    bool PrepareModule();
    // Request, 10 ms, fetch; false (with its trace) on failure.
    bool LitRegistre(std::uint32_t registre, std::uint8_t* valeur);
    // The 135 and 120 end of a cycle: wound back in the debug cycle, else ejected.
    bool EjecteBande();

    IServicesPasseVue* m_pServices;
    std::unique_ptr<CParamPasseVue> m_pParametres;
    bool m_bPassageDXPossible = false;
    int m_Type;
    int m_Index;
    std::string m_Nom;
};

class CPasseVue135 : public CPasseVue
{
  public:
    explicit CPasseVue135(IServicesPasseVue* services);

    bool ActionInsertion() override;
    bool ActionEjection() override;
    int Donne_PresenceFilm(bool& present) override;
};

class CPasseVue120 : public CPasseVue
{
  public:
    explicit CPasseVue120(IServicesPasseVue* services);

    bool ActionInsertion() override;
    bool ActionEjection() override;
    int Donne_PresenceFilm(bool& present) override;
};

class CPasseVueAPS : public CPasseVue
{
  public:
    static constexpr int VERSION_MINIMALE = 21;

    explicit CPasseVueAPS(IServicesPasseVue* services);

    bool ActionInsertion() override;
    int Donne_PresenceFilm(bool& present) override;
    void Lecture_INI(const char* fichierParametres, const char* fichierConstantes) override;
    void Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes) override;

    bool EstLowTraction() const { return m_bLowTraction; }
    // Shift added to every APS frame centre the frame finder reports.
    int Donne_DeltaLedCcd() const { return m_DeltaLedCcd + m_OffsetDeltaLedCcd; }
    // Its two parts, saved with the carrier's settings.
    int Donne_DeltaLedCcdBase() const { return m_DeltaLedCcd; }
    void Affecte_DeltaLedCcdBase(int delta) { m_DeltaLedCcd = delta; }
    int Donne_OffsetDeltaLedCcd() const { return m_OffsetDeltaLedCcd; }
    void Affecte_OffsetDeltaLedCcd(int offset) { m_OffsetDeltaLedCcd = offset; }

  private:
    void EchangeAPS(const char* fichierParametres, bool lecture);

    bool m_bLowTraction = true;
    int m_DeltaLedCcd = 102;
    int m_OffsetDeltaLedCcd = 0;
};

class CPasseVueDiapo : public CPasseVue
{
  public:
    static constexpr int GS_ERREUR_TIMEOUT_DIAPO = 0xC013;
    static constexpr int GS_ACTION_RETIRER_PASSE_VUE = 2;
    static constexpr int REGISTRE_CODEUR_AUTOFOCUS = 11;
    static constexpr int POSITION_AUTOFOCUS_CALIBRATION = 220;
    static constexpr int DECALAGE_CHARIOT_IR = 1500;
    static constexpr int DEMI_FENETRE_ACQUISITION = 2200;
    static constexpr int NB_POSITIONS_CODEUR = 250;
    // The debug bit that writes the autofocus images and curves to the debug folder.
    static constexpr std::uint32_t MODE_DEBUG_AUTOFOCUS = 1u << 27;

    explicit CPasseVueDiapo(IServicesPasseVue* services);

    bool ActionInsertion() override;
    bool ActionEjection() override;
    bool ActionBeforeCalibration() override;
    bool ActionAfterCalibration() override;
    bool ActionBeforePrescan() override;
    bool ActionAfterPrescan() override;
    bool ActionAvantPrnuIR() override;
    bool ActionApresPrnuIR() override;
    int Donne_PresenceFilm(bool& present) override;
    bool EstErreurToleree(int erreur) override { return erreur == GS_ERREUR_TIMEOUT_DIAPO; }
    void Lecture_INI(const char* fichierParametres, const char* fichierConstantes) override;
    void Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes) override;

    // Carriage move to an absolute motor position, compensating and learning the carriage inertia.
    bool PreciseMoveTo(int cible);
    // Focus encoder zero, then carriage zero; a carriage already at zero ends a search not forced.
    bool RechercheZeros(bool force);
    // Carriage zero only: 0 reached, 1 failure, 2 already at zero in mode 2 (mode 0 answers 1 then).
    int RechercheZeroChariot(int mode);
    // Focus to an encoder position (0..249), compensating and learning the focus inertia.
    bool PositionneAutofocus(int cible, bool compense);
    // The autofocus of a slide prescan; true when the acquisition and the computation succeeded.
    bool Autofocus();
    // The focus encoder position of best focus in a colour sweep image of lignes lines of largeur
    // packed pixels; updates the line of best focus and its sharpness.
    int CalculeAutofocusRGB(const std::uint32_t* echantillons, int nbEchantillons,
                            const std::uint32_t* pixels, int largeur, int lignes, int espacement);
    // The same from an infrared sweep image of 8-bit pixels.
    int CalculeAutofocusIR(const std::uint32_t* echantillons, int nbEchantillons, const std::uint8_t* pixels,
                           int octetsParLigne, int lignes, int espacement);
    // Every line's focus encoder position, interpolated between the samples taken every
    // 4 x espacement bytes of image; 0 where no pair of samples reaches the line, which atteintes
    // (when given) marks false.
    static std::vector<float> PositionsCodeurLignes(const std::uint32_t* echantillons, int nbEchantillons,
                                                    int octetsParLigne, int lignes, int espacement,
                                                    std::vector<bool>* atteintes = nullptr);
    // Sharpness of one colour line: the channels' steps between neighbours, or the slope reversals.
    static int ContrasteLigne(const std::uint32_t* ligne, int largeur);
    static int InversionsLigne(const std::uint32_t* ligne, int largeur);
    // One byte register of the carrier module, or -1.
    int LectureRegistreSPI(std::uint32_t registre);

    bool Affecte_PositionAutofocus(int position);
    int Donne_PositionAutofocus() const { return m_PositionAutofocusUtilisee; }
    int Donne_PositionAutofocusMesuree() const { return m_PositionAutofocusMesuree; }
    int Donne_LigneAutofocus() const { return m_LigneAutofocus; }
    int Donne_NetteteAutofocus() const { return m_NetteteAutofocus; }
    void Affecte_AutofocusIR(int infrarouge) { m_bAutofocusIR = infrarouge; }
    // 0 contrast, 1 slope reversals.
    void Affecte_MesureNettete(int mesure) { m_MesureNettete = mesure; }
    float Donne_InertieChariot() const { return m_InertieChariot; }

    int Donne_PositionCalibration() const { return m_PositionCalibration; }
    int Donne_PositionChariotAutofocus() const { return m_PositionAutofocus; }
    // The calibrated autofocus position, saved with the carrier's settings; 0 stands for the default.
    void Affecte_PositionChariotAutofocus(int position)
    {
        m_PositionAutofocus = position > 0 ? position : POSITION_AUTOFOCUS_DEFAUT;
    }
    float Donne_InertieAutofocus() const { return m_InertieAutofocus; }
    // Saved with the carrier's settings.
    void Affecte_InertieAutofocus(float inertie) { m_InertieAutofocus = inertie; }

    static constexpr int POSITION_AUTOFOCUS_DEFAUT = 8200;

  private:
    void EchangeDiapo(const char* fichierParametres, bool lecture);
    // The carrier's time-out: motor off, GS error 0xC013 with its action.
    void ErreurTimeout(bool arretAutofocus);
    bool EstInitDiapoAutorisee() const;
    // An autofocus image too short to measure: the image data error, unless one is pending.
    void ErreurImageAutofocus();
    // Where the autofocus debug files go, or empty when their debug bit is off.
    std::string DossierDebugAutofocus() const;
    bool AcquisitionAutofocus(std::vector<std::uint32_t>& echantillons, std::vector<std::uint8_t>& image,
                              int& largeur, int& espacement);

    float m_InertieAutofocus = 10.0f;
    int m_PositionCalibration = 5000;
    int m_PositionAutofocus = 8200;
    int m_bAutofocusIR = 0;
    int m_PositionAutofocusUtilisee = 0;
    int m_LigneAutofocus = 0;
    int m_NetteteAutofocus = 0;
    int m_PositionAutofocusMesuree = 0;
    bool m_bPositionDemandee = false;
    float m_InertieChariot = 80.0f;
    int m_NbDeplacements = 1;
    int m_MesureNettete = 0;
    bool m_bRestaureSpk = false;
};
