#pragma once

#include "sensito/DiagLinearitySaturation.h"

#include "platform/win_types.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

class CDiagMedia;
class CDiagnosticReportSource;
class CDiagnostic;
class CLensAdjustment;
class CScannerIdentity;
struct SOutilMesure;

// The modal dialogs the diagnostic engine opens, one call per dialog: the
// program answers with its windows, tests with a script. The linearity
// diagnostics' dialogs are among them.
class DiagOperator : public CDialoguesLinearite
{
  public:
    virtual ~DiagOperator() = default;

    // "Insert Media" on the medium, owned by the page window; true on OK.
    virtual bool DemandeMedia(const CDiagMedia& media, HWND parent) = 0;
    // The open-file dialog starting at the initial name with the filter; the
    // chosen path, nothing when cancelled.
    virtual std::optional<std::string> ChoisitFichier(const std::string& nomInitial,
                                                      const std::string& filtre) = 0;
    // The measurement sheet of that kind and caption on the test's measure images and tools, with the
    // manager's series the test's sheet shows (CDiagnostic::Donne_SerieFeuille), modal; the
    // operator's marks and entered values go back to the test's tools.
    virtual void AfficheMesures(CDiagnostic& test, unsigned genre, const std::string& legende,
                                HWND parent) = 0;
    // The measurement sheet of that kind and caption on the tools, modal; what the operator placed
    // or measured goes back into the tools.
    virtual void AfficheOutils(const std::vector<SOutilMesure*>& outils, unsigned genre,
                               const std::string& legende, HWND parent) = 0;
    // The lens adjustment dialog over the computed adjustment, modal; it changes nothing.
    virtual void AfficheReglageObjectif(CLensAdjustment& reglage, HWND parent) = 0;
    // The endurance dialog: the end time chosen with Start, nothing after Cancel.
    virtual std::optional<std::time_t> DemandeFinEndurance(HWND parent) = 0;
    // "APS FID" over the FID number (FID1 x 1000 + FID2), which OK changes; true on OK.
    virtual bool DemandeFidAps(int& fid, HWND parent) = 0;
    // The identity dialog over a working copy and the operator's name; true on OK.
    virtual bool EditeIdentite(CScannerIdentity& identite, std::string& operateur) = 0;
    // The model dialog with the proposed model chosen; the operator's model, nothing unless OK.
    virtual std::optional<std::string> ChoisitModele(const std::string& proposition) = 0;
    // The report printed on the printer the operator chooses: 0 when it was sent, -1 when no
    // printer was chosen or a job could not start. Without printers nothing is printed.
    virtual int ImprimeRapport(CDiagnosticReportSource&) { return -1; }
};
