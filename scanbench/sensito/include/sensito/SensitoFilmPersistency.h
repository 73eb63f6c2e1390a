#pragma once

#include "sensito/SensitoFilmStrip.h"

#include <string>

// The history of the film process control: the measured references with their
// corrections and aims, the control strips with their additional data, their
// pictures, and the CSV export of the whole history. Only the latest strips are
// kept (the depth); a reference nobody uses goes with them.
class CSensitoFilmPersistency
{
  public:
    CSensitoFilmPersistency() = default;
    virtual ~CSensitoFilmPersistency() = default;

    // The history folder and the depth ([HISTORIQUE] PROFONDEUR of the constants, 11 when missing).
    void Initialise(const std::string& dossierHistorique, const std::string& fichierConstantes);

    int Donne_NbControles() const;
    // -1 when no control strip is stored.
    int Donne_PlusAncienControle() const;
    int Donne_NbReferences() const;
    bool ReferenceExiste() const { return Donne_NbReferences() != 0; }

    void PrepareReference(SensitoFilm::CSensitoFilmReference& reference) const;
    void PrepareControle(SensitoFilm::CSensitoFilmSensito& controle) const;

    bool ChargeReference(int index, SensitoFilm::CSensitoFilmReference& reference) const;
    // The index loaded, -1 when none is stored.
    int ChargeDerniereReference(SensitoFilm::CSensitoFilmReference& reference) const;
    // With its identity picture; false when no reference is stored.
    bool ChargeDerniereReferenceAvecImage(SensitoFilm::CSensitoFilmReference* reference) const;

    // Only the next free index is saved.
    bool SauveReference(const SensitoFilm::CSensitoFilmReference& reference) const;
    bool ReferenceUtilisee(int index) const;
    // Saves, prunes the history to its depth and rewrites the export.
    bool SauveControle(const SensitoFilm::CSensitoFilmSensito* controle) const;

    const std::string& Donne_DossierHistorique() const { return m_strDossier; }
    int Donne_Profondeur() const { return m_nProfondeur; }
    std::string Donne_FichierReferences() const;
    std::string Donne_FichierControles() const;
    std::string Donne_FichierExport() const;

  private:
    void Elague() const;
    void Exporte(const SensitoFilm::Limites& limites) const;
    void SupprimeImages(const char* nom, int index) const;

    std::string m_strDossier;
    std::string m_strFichierConstantes;
    int m_nProfondeur = 11;
};
