/*
 * Defines the record in which a burner describes its current step, the disc's status, an error or
 * the progress, and the codes those fields take. The burner fills one record and passes its
 * address to the progress function. When the dialogue flag is set, the receiver stores the
 * operator's choice in the same record, and the burner reads it once the function returns.
 */
#pragma once

#include <string>

// The operator's answer to a question of the burner.
enum eComportementSouhaite
{
    // The disc check ends with a refusal.
    COMPORTEMENT_ABANDON = 0,
    COMPORTEMENT_CONTINUE = 1,
    // The disc is analysed again and the question is asked once more.
    COMPORTEMENT_VERIFIE_ENCORE = 2,
};

// One report of the burner to its burn thread and window.
class CInfosGravure
{
  public:
    // Step codes.
    static constexpr int ETAPE_CONSTRUCTION_IMAGE = 1510;
    static constexpr int ETAPE_IMAGE_CONSTRUITE = 1511;
    static constexpr int ETAPE_ANALYSE_CD = 1520;
    static constexpr int ETAPE_ANALYSE_TERMINEE = 1521;
    static constexpr int ETAPE_GRAVURE = 1531;
    static constexpr int ETAPE_GRAVURE_FAITE = 1532;
    static constexpr int ETAPE_FIN_MOTEUR = 1540;
    static constexpr int ETAPE_AUCUNE = 2500;
    // Status codes.
    static constexpr int STATUS_AUCUN = 1500;
    // Also covers a readable disc of a kind that the disc set type does not accept.
    static constexpr int STATUS_MEDIA_INVALIDE = 1;
    // A presence check reports this for any disc that can be written, without looking for data on
    // it.
    static constexpr int STATUS_VIERGE = 16;
    static constexpr int STATUS_DONNEES = 256;
    static constexpr int STATUS_FINALISE = 4096;
    // Added to the blank or data status rather than replacing it: 256 + 65536 = 65792 is a disc
    // with data and too little room. Test it as a flag, not by equality.
    static constexpr int STATUS_PLACE_INSUFFISANTE = 65536;
    // Nothing was written: the image was refused or the engine did not start.
    static constexpr int STATUS_ECHEC_LANCEMENT = 1000;
    // The burn started but did not end well: the disc holds no new session.
    static constexpr int STATUS_ECHEC_GRAVURE = 2000;
    // The same number as ETAPE_AUCUNE, so a code has meaning only together with its field.
    static constexpr int GRAVITE_AUCUNE = 2500;

    CInfosGravure() { Reset(false); }
    virtual ~CInfosGravure() = default;
    // Copying gives another thread its own snapshot of a report.
    CInfosGravure(const CInfosGravure&) = default;
    CInfosGravure& operator=(const CInfosGravure&) = default;

    // The reset values; the step goes back to "no step" only when asked.
    void Reset(bool etape);

    bool Donne_bErreur() const { return m_bErreur; }
    void Affecte_bErreur(bool erreur) { m_bErreur = erreur; }
    int Donne_CodeEtape() const { return m_CodeEtape; }
    void Affecte_CodeEtape(int code) { m_CodeEtape = code; }
    int Donne_CodeStatus() const { return m_CodeStatus; }
    void Affecte_CodeStatus(int code) { m_CodeStatus = code; }
    int Donne_GraviteErreur() const { return m_GraviteErreur; }
    void Affecte_GraviteErreur(int gravite) { m_GraviteErreur = gravite; }
    int Donne_Avancement() const { return m_Avancement; }
    void Affecte_Avancement(int pourcent) { m_Avancement = pourcent; }
    bool EstDialogueNecessaire() const { return m_bDialogueNecessaire; }
    void Affecte_bDialogueNecessaire(bool necessaire) { m_bDialogueNecessaire = necessaire; }
    eComportementSouhaite Donne_eComportement() const { return m_eComportement; }
    // Must be set before the progress function returns, because the burner reads it right after.
    void Affecte_eComportement(eComportementSouhaite choix) { m_eComportement = choix; }
    const std::string& Donne_MessageErreur() const { return m_MessageErreur; }
    void Affecte_MessageErreur(const std::string& message) { m_MessageErreur = message; }
    const std::string& Donne_MessageAvancement() const { return m_MessageAvancement; }
    void Affecte_MessageAvancement(const std::string& message) { m_MessageAvancement = message; }

  private:
    bool m_bErreur = false;
    int m_CodeEtape = ETAPE_AUCUNE;
    int m_CodeStatus = STATUS_AUCUN;
    int m_GraviteErreur = GRAVITE_AUCUNE;
    int m_Avancement = 0;
    bool m_bDialogueNecessaire = false;
    eComportementSouhaite m_eComportement = COMPORTEMENT_CONTINUE;
    std::string m_MessageErreur;
    std::string m_MessageAvancement;
};
