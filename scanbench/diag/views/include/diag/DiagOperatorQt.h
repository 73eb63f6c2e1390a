/*
 * Answers the diagnostic engine's requests to the operator with modal Qt dialogs, so that the
 * engine itself handles only plain values and models. A refusal comes back as false or as an empty
 * optional, depending on the method. The HWND received by some of the methods plays no part in the
 * dialogs, which take the widget stored at construction as their parent.
 */
#pragma once

#include "diag/DiagOperator.h"

#include <memory>

class CPrinterManager;

class QWidget;

// The engine's dialogs on screen, owned by the diagnostic page's widget.
class DiagOperatorQt : public DiagOperator
{
  public:
    explicit DiagOperatorQt(QWidget* parent) : m_pParent(parent) {}

    bool DemandeMedia(const CDiagMedia& media, HWND parent) override;
    std::optional<std::string> ChoisitFichier(const std::string& nomInitial,
                                              const std::string& filtre) override;
    std::optional<std::time_t> DemandeFinEndurance(HWND parent) override;
    bool DemandeFidAps(int& fid, HWND parent) override;
    bool EditeIdentite(CScannerIdentity& identite, std::string& operateur) override;
    std::optional<std::string> ChoisitModele(const std::string& proposition) override;
    void AfficheMesures(CDiagnostic& test, unsigned genre, const std::string& legende, HWND parent) override;
    bool DemandeValeur(const std::string& titre, const std::string& invite, const std::string& libelle,
                       int& valeur) override;
    std::optional<std::string> ChoisitDossier(const std::string& titre, HWND parent) override;
    SGravureCD GraveCD(int typeCD, const std::string& dossier, const std::string& nomDisque) override;
    void AfficheOutils(const std::vector<SOutilMesure*>& outils, unsigned genre, const std::string& legende,
                       HWND parent) override;
    void AfficheReglageObjectif(CLensAdjustment& reglage, HWND parent) override;
    int ImprimeRapport(CDiagnosticReportSource& rapport) override;

  protected:
    // The printer of one report: the print dialog's choice.
    virtual std::unique_ptr<CPrinterManager> NouvelleImprimante();

  private:
    // Borrowed, not owned. It may be null, as when CDiagnosticManagerQt is built; the dialogs then
    // open as top-level windows.
    QWidget* m_pParent;
};
