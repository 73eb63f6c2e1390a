/*
 * Implements the state shared by all burners: construction, copying, the disc identifier and the
 * delivery of reports.
 */
#include "discwriter/Graveur.h"

CGraveur::CGraveur(bool test, unsigned speed) : m_bTest(test), m_Speed(speed) {}

// Atomics cannot be copied, so each is loaded by hand. A field added to the class must be added
// here too, or copies will lose it.
CGraveur::CGraveur(const CGraveur& source)
    : CPurify(source), m_bMultiSession(source.m_bMultiSession), m_bValide(source.m_bValide),
      m_IdentifiantCD(source.m_IdentifiantCD), m_LabID(source.m_LabID), m_bTest(source.m_bTest),
      m_Speed(source.m_Speed), m_AvancementPourcent(source.m_AvancementPourcent.load()),
      m_TypeCD(source.m_TypeCD), m_bGravureEnCours(source.m_bGravureEnCours.load()),
      m_bSuccesGravure(source.m_bSuccesGravure.load()), m_bForceBurnProof(source.m_bForceBurnProof),
      m_FonctionAvancement(source.m_FonctionAvancement.load()), m_Infos(source.m_Infos)
{
}

CGraveur::~CGraveur() = default;

void CGraveur::Affecte_IdentifiantCD(const std::string& identifiant)
{
    m_IdentifiantCD = EstIdentifiantCDValide(identifiant) ? identifiant : Donne_IdentifiantCDDefaut();
}

bool CGraveur::Rapporte()
{
    // Read once: a function cleared between the test and the call cannot lead to a null call.
    const FonctionAvancementGravure fonction = m_FonctionAvancement;
    if (!fonction)
        return false;
    fonction(&m_Infos);
    return true;
}
