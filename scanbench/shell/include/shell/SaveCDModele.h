#pragma once

#include "shell/GraveurCD.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CListeObjetsGravure;

// The rules of the CD save dialog: burner settings, speed list, the commands
// the operator may use, and the burn thread followed on a timer with the
// operator's decisions about the medium.
class CSaveCDModele
{
  public:
    // Control ids, also the focus targets.
    static constexpr int IDC_GRAVE = 1000;
    static constexpr int IDC_ARRET = 1001;
    static constexpr int IDC_SORTIE = 1003;
    static constexpr int IDC_PROGRESSION = 1004;
    static constexpr int IDC_STATUT = 1005;
    static constexpr int IDC_VOLUME = 1006;
    static constexpr int IDC_VITESSES = 1862;
    static constexpr int LONGUEUR_VOLUME = 11;
    static constexpr const char* TEXTE_SANS_GRAVEUR = "No CD writer available";
    static constexpr const char* TEXTE_GRAVE = "Burn done";
    static constexpr const char* TEXTE_ECHEC = "Burn failed";

    // How the dialog's burn ended.
    enum eResultat
    {
        RESULTAT_AUCUN,
        RESULTAT_GRAVE,
        RESULTAT_ECHEC,
    };

    struct Commandes
    {
        bool grave = false;
        bool arret = false;
        bool sortie = false;
        bool vitesse = false;
        int focus = 0;
    };

    // settingsFile: "SaveCD.ini" (by default under the data root's Parametres).
    CSaveCDModele(int cdType, const std::vector<std::string>& folders, std::string volume,
                  const SelectionGraveurCD& selection = SelectionGraveurDuProgramme,
                  std::string settingsFile = {});
    virtual ~CSaveCDModele();
    CSaveCDModele(const CSaveCDModele&) = delete;
    CSaveCDModele& operator=(const CSaveCDModele&) = delete;

    static std::string FichierParametres();

    // The dialog's initialisation: volume, speed list, commands.
    void Init();
    bool ADesGraveur() const { return m_Graveur != nullptr; }
    const std::vector<std::pair<std::string, int>>& Donne_Vitesses() const { return m_Vitesses; }
    int Donne_IndexVitesse() const { return m_IndexVitesse; }
    void ChoisitVitesse(int index);

    // Burn and Stop.
    void Grave(const std::string& volume);
    void Arrete();
    // One timer tick; true when the operator must now decide (the caller
    // stops its timer, calls Decide, and starts it again).
    bool Tic();
    void Decide();
    // Called before the box that says how a burn ended, the model showing that end: the dialog shows its
    // controls from it.
    void Affecte_Rafraichissement(std::function<void()> rafraichit)
    {
        m_Rafraichissement = std::move(rafraichit);
    }

    const std::string& Donne_Volume() const { return m_Volume; }
    const std::string& Donne_Statut() const { return m_Statut; }
    int Donne_Progression() const { return m_Progression; }
    const Commandes& Donne_Commandes() const { return m_Commandes; }
    bool EstGravureVue() const { return m_GravureVue; }
    int Donne_AspiUsed() const { return m_AspiUsed; }
    eResultat Donne_Resultat() const { return m_Resultat; }
    // Why the burn failed, as the burner gave it.
    const std::string& Donne_RaisonEchec() const { return m_RaisonEchec; }
    const CListeObjetsGravure* Donne_Liste() const { return m_Liste.get(); }

    virtual void ActiveGravure(bool on);
    virtual void ActiveSortie(bool on);
    virtual void ActiveArret(bool on);
    virtual void ActiveVitesse(bool on);

  private:
    // The burn's end, said in the status text and a box.
    void Termine(bool succes, const std::string& raison);
    // The bar while the thread burns or finalises.
    int ProgressionGravure() const;

    std::unique_ptr<IGraveurCD> m_Graveur;
    bool m_Thread = false;
    std::unique_ptr<CListeObjetsGravure> m_Liste;
    std::vector<std::pair<std::string, int>> m_Vitesses;
    int m_IndexVitesse = -1;
    std::string m_Volume;
    int m_AspiUsed = 0;
    std::string m_Statut;
    int m_Progression = 0;
    Commandes m_Commandes;
    // Set when the thread is seen burning, cleared when next seen idle.
    bool m_GravureVue = false;
    // Set from the start of a burn until its end is handled: a burn too short for any tick to see it
    // burning still ends with its result.
    bool m_GravureDemandee = false;
    eResultat m_Resultat = RESULTAT_AUCUN;
    std::string m_RaisonEchec;
    std::function<void()> m_Rafraichissement;
};
