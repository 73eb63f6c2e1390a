/*
 * Lets the tests drive the real command set without a full scanner object. The inherited
 * constructors open it as usual and the base class does the exchanges, while the error, warning
 * and GS handlers append to public vectors that a test reads after the call. The other overrides
 * are inert and return fixed values, so nothing a test checks should depend on them.
 */
#pragma once

#include "link/ScannerTq4400BasNiveau.h"

#include <utility>
#include <vector>

// The command set with the scanner object's handlers replaced by a record of their calls.
class CScannerDeTest : public CScannerTq4400BasNiveau
{
  public:
    using CScannerTq4400BasNiveau::CScannerTq4400BasNiveau;

    // Pairs of code and action, in the order of the calls. Nothing clears the three vectors, so
    // they collect over the life of the object.
    std::vector<std::pair<int, int>> gsErreurs;
    std::vector<SErreurScanner> erreurs;
    std::vector<SErreurScanner> warnings;

    void HardwareErrorExist(SErreurScanner e) override { erreurs.push_back(e); }
    void HardwareWarningExist(SErreurScanner e) override { warnings.push_back(e); }
    // Recording is all that happens: no handler reacts to an error, so a test sees the calls made
    // by the command set and no follow-up action.
    void SetGS_Error(int code, int action) override { gsErreurs.emplace_back(code, action); }

    int Donne_Resolution() override { return 0; }
    int Donne_TypeDocument() override { return 0; }
    int Donne_Media() override { return 0; }
    int Donne_TailleDocument() override { return 0; }
    void Affecte_Resolution(int) override {}
    void ForceTypeDocument(bool, int) override {}
    void Affecte_Media(int) override {}
    void Affecte_TailleDocument(int) override {}
    void Affecte_EtatSpk(bool, BYTE) override {}
    bool ResetAndInit(const char*, const char*) override { return false; }
    void Affecte_FormatNomImage(bool, const char*) override {}
    bool ForceCalibration(bool) override { return true; }
    bool Prescan(const _GIAInterface*) override { return false; }
    bool Scan() override { return false; }
    bool AbortAndEject() override { return false; }
    int Donne_NbDocuments() override { return 0; }
    HGLOBAL Donne_DibPrescanDocument(int, bool) override { return nullptr; }
    void Affecte_IndexPremierDocument(int) override {}
    // Returns an empty literal rather than null, so the result can be used as a string and stays
    // valid after the call.
    const char* Donne_CheminImageScannee(int) override { return ""; }
    bool EstResolutionDisponible() override { return false; }
    bool Affecte_EtatSelection(int, bool) override { return false; }
    bool Donne_Imprimabilite(int) override { return false; }
    double Donne_ValeurPhotoPrescan(int) override { return 0; }
    // The stubs that take a result pointer return 0 without writing through it. A caller must
    // initialise its own variable before reading it.
    int Donne_PresenceFilm(bool*) override { return 0; }
    int Donne_PresenceFilmSurPeriode(bool*, HANDLE) override { return 0; }
    int Donne_PresenceCartouche(bool*) override { return 0; }
    int Donne_TypePasseVueEtErreur(int*) override { return 0; }
    int CheckConfigCode(bool) override { return 0; }
    // The empty braces value-initialise the structure instead of leaving its members undefined.
    STailleDib Donne_TailleTheoriqueDib(int) override { return {}; }
    int Donne_TailleDocumentDetectee() override { return 0; }
    void GetBarCodeInfo(void*) override {}
    void Donne_CodeBarreDocument(void*, int) override {}
    void Donne_DMinFilm(void*) override {}
    CMTR_RawFrame* Donne_TrameMtrBrute(int) override { return nullptr; }
    CMTR_ProcessedFrame* Donne_TrameMtrTraitee(int) override { return nullptr; }
    bool Donne_DonneesMagnetiquesDocument(void*, int) override { return false; }
    int Donne_ParOptiqueAps(int) override { return 3; }
    void SetImageFramingOffset(int, int) override {}
    int GetImageFramingOffset(int) override { return 0; }
    bool RecalculateFraming(bool) override { return false; }
    bool ControlScanner() override { return false; }
};
