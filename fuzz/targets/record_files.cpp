#include "fuzz_input.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include "shell/SerialNumber.h"

#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/scoped_install.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// A diagnostic record from a disk or a disc: opened as a scanner's own record, written over by a save, and
// loaded as a copy. The input: a flags byte (bit 0: the record also stands as the scanner's flash copy),
// then the file's bytes.
namespace
{

constexpr const char* SERIE = "07-12-0042";
constexpr int TEST_SUPPLY = 8;

// Answers every dialog with a cancel: only the record's own code runs.
class OperateurMuet : public DiagOperator
{
  public:
    bool DemandeMedia(const CDiagMedia&, HWND) override { return false; }
    std::optional<std::string> ChoisitFichier(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    void AfficheMesures(CDiagnostic&, unsigned, const std::string&, HWND) override {}
    void AfficheOutils(const std::vector<SOutilMesure*>&, unsigned, const std::string&, HWND) override {}
    void AfficheReglageObjectif(CLensAdjustment&, HWND) override {}
    std::optional<std::time_t> DemandeFinEndurance(HWND) override { return std::nullopt; }
    bool DemandeFidAps(int&, HWND) override { return false; }
    bool EditeIdentite(CScannerIdentity&, std::string&) override { return false; }
    std::optional<std::string> ChoisitModele(const std::string&) override { return std::nullopt; }
    bool DemandeValeur(const std::string&, const std::string&, const std::string&, int&) override
    {
        return false;
    }
    std::optional<std::string> ChoisitDossier(const std::string&, HWND) override { return std::nullopt; }
    SGravureCD GraveCD(int, const std::string&, const std::string&) override { return {}; }
};

struct Banc
{
    testsupport::TempRoot racine{"fuzzrecord"};
    platform::MemoryMessageBox boites;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installees{&boites};
    OperateurMuet operateur;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Banc banc;
    FuzzInput input(data, size);
    const bool flash = input.takeBool();
    const std::vector<std::uint8_t> reste = input.rest();
    const std::string octets(reste.begin(), reste.end());

    namespace fs = std::filesystem;
    const fs::path diagnostics = banc.racine.path() / CDiagnosticManager::DOSSIER_DIAGNOSTICS;
    std::error_code erreur;
    fs::remove_all(diagnostics, erreur);
    banc.boites.clear();
    const std::string copie = banc.racine.write("copy.txt", octets);

    CDiagnosticManager manager(nullptr, banc.operateur);
    manager.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(SERIE);
    testsupport::write_file(manager.Donne_FichierDiagnostic(), octets);

    // The flash copy may name another scanner, whose record the page then holds.
    manager.RestoreScannerState(nullptr, flash ? copie : std::string());
    const std::string record = manager.Donne_FichierDiagnostic();
    const auto lit = [&]
    { return fs::is_regular_file(record) ? testsupport::read_file(record) : std::string(); };
    const std::string avant = lit();
    // A save writes the technician's verdict over the record, or leaves the record as it was.
    const bool sauve = [&]
    {
        manager.Donne_Diagnostic(TEST_SUPPLY)->SetStateRejected(false);
        return manager.SaveDiagnosticFile();
    }();
    const std::string apres = lit();
    if (sauve && apres.find("\nPower Supply;'1-1-1;Rejected;") == std::string::npos)
        fuzz_finding("a save reported written without the verdict it was asked to write");
    if (!sauve && apres != avant)
        fuzz_finding("a save that failed changed the record");

    manager.LoadDiagnosticFile(nullptr, copie, false);
    return 0;
}
