/*
 * Declares the abstract recorder that a window and a burn thread drive without knowing the engine
 * behind it. The caller hands over the folders, has the disc checked and then starts the burn,
 * while a derived class does the work. Reports travel in one shared record, passed by pointer to
 * the registered progress function, which runs on the caller's thread and can write the operator's
 * answer back into it. Progress, burn state and result are also kept as atomics for other threads
 * to read.
 */
#pragma once

#include "discwriter/InfosGravure.h"

#include "toolbase/Purify.h"

#include <atomic>
#include <string>

class CListeObjetsGravure;
class CRepertoire;

// The burner's reports go to one function (its burn thread's).
using FonctionAvancementGravure = void (*)(CInfosGravure* infos);

// A recorder that writes the folders of a disc set. The flags that the
// engine's completion and the window's thread read while the burn thread
// works are atomics.
class CGraveur : public CPurify
{
  public:
    // Disc set types.
    static constexpr int TYPE_CD_REPERTOIRE = 1;
    static constexpr int TYPE_SAUVEGARDE = 3;
    static constexpr int TYPE_DVD_REPERTOIRE = 4;
    // Accepts neither CD nor DVD, so a disc check for this type finds no valid medium.
    static constexpr int TYPE_AUCUN_DISQUE = 5;
    static constexpr int TYPE_CD_OU_DVD = 6;
    static constexpr int TYPE_REPERTOIRE_NOMME = 7;

    CGraveur(bool test, unsigned speed);
    CGraveur(const CGraveur& source);
    ~CGraveur() override;

    virtual void InitialiserEnvironnemment() {}
    virtual void AjouteListeRepertoires(CListeObjetsGravure* liste, CRepertoire* repertoire) = 0;
    virtual bool LanceGravure() = 0;
    virtual bool StoppeGravure() = 0;
    virtual void OuvrirChariot() = 0;
    virtual void LockMedium() = 0;
    virtual void UnlockMedium() = 0;
    // A derived burner clears the flag when it finds no device that can write, so test this after
    // construction.
    virtual bool EstValide() { return m_bValide; }
    virtual bool VerifierCD() = 0;
    virtual bool VerifierPresenceCD() = 0;
    virtual void OpererRepertoiresApresGravure(bool succes) = 0;
    virtual int Donne_SpeedMinimale() { return 1; }
    virtual int Donne_SpeedMaximale() { return 42; }
    // The value as set; the engine-backed burner asks for one more than this, capped at 255.
    virtual int Donne_Speed() { return static_cast<int>(m_Speed); }
    virtual void Affecte_Speed(unsigned speed) { m_Speed = speed; }
    virtual bool Est_SpeedSupportee(int) { return false; }
    virtual void ForceBurnProof(bool on) { m_bForceBurnProof = on; }
    virtual bool EstBurnProof() { return false; }
    virtual bool EstIdentifiantCDValide(const std::string&) { return true; }
    virtual std::string Donne_IdentifiantCDDefaut() { return "NONAME"; }
    // A name that EstIdentifiantCDValide refuses is replaced by the default one, without an error.
    virtual void Affecte_IdentifiantCD(const std::string& identifiant);

    bool Donne_bGravureEnCours() const { return m_bGravureEnCours; }
    bool Donne_bTest() const { return m_bTest; }
    bool Donne_bSuccesGravure() const { return m_bSuccesGravure; }
    void Affecte_bMultiSession(bool on) { m_bMultiSession = on; }
    bool Donne_bMultiSession() const { return m_bMultiSession; }
    int Donne_AvancementPourcent() const { return m_AvancementPourcent; }
    void Affecte_AvancementPourcent(int pourcent) { m_AvancementPourcent = pourcent; }
    const std::string& Donne_LabID() const { return m_LabID; }
    void Affecte_LabID(const std::string& labId) { m_LabID = labId; }
    int Donne_TypeCD() const { return m_TypeCD; }
    const std::string& Donne_IdentifiantCD() const { return m_IdentifiantCD; }
    bool Donne_bForceBurnProof() const { return m_bForceBurnProof; }
    // Null clears it.
    void EnregistrerFonctionAvancement(FonctionAvancementGravure fonction)
    {
        m_FonctionAvancement = fonction;
    }

  protected:
    // Hands the record to the progress function, when there is one.
    bool Rapporte();

    bool m_bMultiSession = false;
    bool m_bValide = true;
    std::string m_IdentifiantCD;
    std::string m_LabID;
    bool m_bTest = false;
    unsigned m_Speed = 0;
    // Percentage of the current burn; it goes back to 0 when the burn ends or is stopped.
    std::atomic<int> m_AvancementPourcent{0};
    int m_TypeCD = TYPE_CD_REPERTOIRE;
    // True from just before the engine is started until its completion has run; the burn loop
    // waits on it.
    std::atomic<bool> m_bGravureEnCours{false};
    // Meaningful once m_bGravureEnCours is false again: the completion writes the result first.
    std::atomic<bool> m_bSuccesGravure{false};
    bool m_bForceBurnProof = false;
    // Atomic because it can be replaced or cleared while the burn thread is reporting.
    std::atomic<FonctionAvancementGravure> m_FonctionAvancement{nullptr};
    // Reused for each report, so a receiver that needs it later must copy it.
    CInfosGravure m_Infos;
};
