/*
 * Simulates a disc burner for tests, without a thread or a device. The test and the burner share
 * one BurnerScript: the test sets the answers and states there, and the burner writes back the
 * values and calls it received. Queries answer straight from the script and add no entry to calls,
 * so the polling of a model does not disturb an expected call sequence.
 */
#pragma once

#include "shell/GraveurCD.h"

#include "discwriter/ListeObjetsGravure.h"

#include "toolbase/Repertoire.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// What a test scripts of a burner and what the burner saw; it outlives the
// burner, which the dialog owns.
struct BurnerScript
{
    int maxSpeed = 8;
    std::set<int> supported{1, 2, 4, 6, 8};
    bool burnProof = true;
    bool threadStarts = true;
    // The test moves this by hand; on the burner's side, ErreursTraitees and
    // Affecte_ComportementGraveur change it too.
    int state = IGraveurCD::ETAT_REPOS;
    unsigned status = 0;
    int percent = 0;
    bool success = true;
    bool ended = false; // the burn asked for has ended
    std::string errorMessage;

    std::vector<std::string> calls;
    // Stays -1 until the factory made by Selection() is called.
    int aspi = -1;
    int speed = 0;
    // -1 means that no decision was given, which keeps it apart from 0, a real choice.
    int choice = -1;
    bool forcedBurnProof = false;
    std::vector<std::string> listAtExit; // the borrowed list, walked when the thread ends
    // Borrowed, not owned: it must still be alive when ExitThread walks it.
    CListeObjetsGravure* list = nullptr;
};

// A burner that walks the states and status bits the test scripts and records every call.
class RecordingBurner : public IGraveurCD
{
  public:
    explicit RecordingBurner(std::shared_ptr<BurnerScript> script) : m_Script(std::move(script)) {}
    ~RecordingBurner() override { m_Script->calls.push_back("~"); }

    // Returns a factory that shares ownership of the script, so it may be called after the
    // caller's own pointer is gone. Of its arguments only the first is recorded.
    static SelectionGraveurCD Selection(std::shared_ptr<BurnerScript> script)
    {
        return [script](int aspi, int, bool, const std::string&) -> std::unique_ptr<IGraveurCD>
        {
            script->aspi = aspi;
            return std::make_unique<RecordingBurner>(script);
        };
    }

    void EnregistrerFonctionAvancement(std::function<void(int)> progress) override
    {
        // The callback is noted but not stored, so progress reaches the caller through
        // Donne_AvancementPourcent alone.
        call(progress ? "EnregistrerFonctionAvancement(f)" : "EnregistrerFonctionAvancement(null)");
    }
    bool EstBurnProof() override { return m_Script->burnProof; }
    void ForceBurnProof(bool on) override
    {
        m_Script->forcedBurnProof = on;
        call(std::string("ForceBurnProof(") + (on ? "true" : "false") + ")");
    }
    void Affecte_Speed(int speed) override
    {
        m_Script->speed = speed;
        call("Affecte_Speed(" + std::to_string(speed) + ")");
    }
    int Donne_SpeedMaximale() override { return m_Script->maxSpeed; }
    bool Est_SpeedSupportee(int speed) override { return m_Script->supported.count(speed) != 0; }
    void Affecte_bMultiSession(bool on) override
    {
        call(std::string("Affecte_bMultiSession(") + (on ? "true)" : "false)"));
    }
    void Affecte_IdentifiantCD(const std::string& volume) override
    {
        call("Affecte_IdentifiantCD(" + volume + ")");
    }
    int Donne_AvancementPourcent() override { return m_Script->percent; }
    bool Donne_bSuccesGravure() override { return m_Script->success; }
    bool EstGravureTerminee() override { return m_Script->ended; }
    std::string Donne_MessageErreur() override { return m_Script->errorMessage; }
    void ErreursTraitees() override
    {
        call("ErreursTraitees");
        m_Script->state = ETAT_REPOS;
    }

    bool DemarreThread(int priority) override
    {
        call("DemarreThread(" + std::to_string(priority) + ")");
        return m_Script->threadStarts;
    }
    void Affecte_AnalyseCD(bool on) override
    {
        call(std::string("Affecte_AnalyseCD(") + (on ? "true)" : "false)"));
    }
    void Affecte_ListeRepertoires(CListeObjetsGravure* list, CRepertoire* folder) override
    {
        m_Script->list = list;
        call(std::string("Affecte_ListeRepertoires(list, ") + (folder ? "folder)" : "null)"));
    }
    void Affecte_PreparationFichiers(bool on) override
    {
        call(std::string("Affecte_PreparationFichiers(") + (on ? "true)" : "false)"));
    }
    // Starting or ending a burn leaves the state alone; the test sets the next state itself.
    void DebutGravure() override { call("DebutGravure"); }
    void FinGravure() override { call("FinGravure"); }
    int Donne_EtatThreadGravure() override { return m_Script->state; }
    unsigned Donne_CodeStatus() override { return m_Script->status; }
    void Affecte_ComportementGraveur(int choice) override
    {
        m_Script->choice = choice;
        call("Affecte_ComportementGraveur(" + std::to_string(choice) + ")");
        // A decision takes effect at once: abandoning returns to idle, and any other choice goes
        // on to burning.
        m_Script->state = choice == CHOIX_ABANDON ? ETAT_REPOS : ETAT_GRAVURE;
    }
    void ExitThread() override
    {
        call("ExitThread");
        // The list is null if none was handed over. Its names are copied now, because listAtExit
        // is read after the list and the burner are gone; an entry without a folder is noted as
        // "file".
        if (m_Script->list)
            for (SObjetAGraver* objet = m_Script->list->Premier(); objet; objet = m_Script->list->Suivant())
                m_Script->listAtExit.push_back(objet->pRepertoire ? objet->pRepertoire->Donne_NomComplet()
                                                                  : "file");
    }

  private:
    void call(std::string text) { m_Script->calls.push_back(std::move(text)); }

    std::shared_ptr<BurnerScript> m_Script;
};
