#pragma once

#include "autobalance/AnalysisContext.h"
#include "autobalance/GestionnaireAnalyse.h"

#include <string>

// The entry object of the analysis: it holds the table that gives every valid
// document and media combination its analysis, reads that table from
// "AutoBalance.cst", builds the modules' initialisation record from its two folders,
// and owns the library manager and the context whose callback record a host hands
// to the driver.
class CAnalysisManager
{
  public:
    static constexpr const char* MESSAGE_FICHIER_INVALIDE = "Fichier Analyse.cst invalide";
    static constexpr const char* MESSAGE_CHARGEMENT = "Erreur lors du chargement des librairies d'analyse";

    CAnalysisManager();
    virtual ~CAnalysisManager();
    CAnalysisManager(const CAnalysisManager&) = delete;
    CAnalysisManager& operator=(const CAnalysisManager&) = delete;

    // Reads the combination file and loads and initialises the modules it uses;
    // the caller starts them through the library manager.
    bool Init(const std::string& constantsFolder, const std::string& settingsFolder);
    // The same with one analysis for every combination that supports it, whatever the file gives:
    // a host's choice, loaded in place of the file's modules.
    bool Init(const std::string& constantsFolder, const std::string& settingsFolder, eAnalysisType forced);
    bool UnInit();
    // Closes, stops and starts the analysis again after an error.
    bool RestartIfError();

    CAnalysisContext* GetAnalysisContext() { return &m_Contexte; }
    CGestionnaireAnalyse* GetGestionnaireAnalyse() { return &m_Gestionnaire; }

    bool ReadAnalysisIniFile(const std::string& path);
    eAnalysisType GetAnalysis(eDocumentType document, eMediaType media) const;
    bool SetAnalysis(eDocumentType document, eMediaType media, eAnalysisType type);
    void ForceAnalysisType(eAnalysisType type);
    void SwitchAnalysis(eAnalysisType from, eAnalysisType to);
    bool IsAnalysisUsed(eAnalysisType type) const;
    bool IsAnalysisAvailable(eAnalysisType type) const;
    virtual bool EstCombinaisonSupportee(eDocumentType document, eMediaType media, eAnalysisType type) const;
    static bool EstCombinaisonValide(eDocumentType document, eMediaType media);

    void SetCurrentDocTypeAnalysis(eDocumentType document) { m_Document = document; }
    void SetCurrentMediaTypeanalysis(eMediaType media) { m_Media = media; }

    bool IsCurrentAnalysisAlternativeDensityLUTAvailable();
    bool IsCurrentAnalysisAutomaticDensityLUTAvailable();
    bool IsCurrentAnalysisSpecificOrientationBehaviour();
    bool IsCurrentAnalysisAutomaticSharpnessAvailable();
    bool IsCurrentAnalysisReAnalysisAvailable();
    bool IsCurrentAnalysisRenderingExclusive();
    bool IsCurrentAnalysisSpotAvailable();

    bool GetAnalysisImagesInverted();
    bool GetCurrentAnalysisAutomaticDensityLUTUsed();
    bool IsCurrentAnalysisAutomaticDensityLUTUsed();
    void SetAnalysisImagesInverted(bool inverted);
    void SetCurrentAnalysisAutomaticDensityLUTUsed(bool used);

    // The analysis name of a module (at most 259 characters), asked of the module itself.
    bool GetAnalysisID(eAnalysisType type, char* text) const;
    void GetCurrentAnalysisID(char* text);

  private:
    eAnalysisType AnalyseCourante() const { return GetAnalysis(m_Document, m_Media); }
    template <typename Champ> bool FlagStatus(Champ champ);
    SParamAnalyseSpecialBehaviour Comportement();
    bool PrepareInitLib(const std::string& constantsFolder, const std::string& settingsFolder,
                        SParamInitLib& init) const;

    CGestionnaireAnalyse m_Gestionnaire;
    CAnalysisContext m_Contexte;
    eDocumentType m_Document;
    eMediaType m_Media;
    eAnalysisType m_Table[analyse::NB_DOCUMENTS][analyse::NB_MEDIAS + 1];
};
