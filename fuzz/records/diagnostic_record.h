#pragma once

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include "shell/SerialNumber.h"

#include "platform/seeded_random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// Whole diagnostic records of a scanner, written by the program's own writer: the record's fuzz target
// keeps one as the named scanner's file on disk, and its seeds are such records at their real size.
namespace diagnostic_record
{

constexpr const char* NAMED_SERIAL = "07-12-0042";
constexpr const char* OTHER_SERIAL = "07-12-0043";
constexpr const char* OPERATOR = "tech8";
// 2026-12-13 08:20 UTC.
constexpr std::time_t FIRST_VERDICT = 1797150000;
constexpr std::time_t DAY = 24 * 3600;

// The fuzz input's first byte: how the rest is read, and the state the page reads it in.
constexpr std::uint8_t READING_MASK = 3;
enum Reading : std::uint8_t
{
    // The named scanner's own record on disk, opened by the page.
    AS_RECORD = 0,
    // The scanner's flash copy, at the program's start.
    AS_FLASH_AT_START = 1,
    // The scanner's flash copy, at a page built again in the same run.
    AS_FLASH_AT_REBUILD = 2,
    // A file the technician loads.
    AS_LOAD = 3,
};
// The named scanner's own record is on disk before a flash copy or a Load is read.
constexpr std::uint8_t WITH_OWN_RECORD = 4;
// The flash copy is merged once more by the page already open (a later showing).
constexpr std::uint8_t MERGED_AGAIN = 8;
// The technician answers Yes to every question (else what Enter picks).
constexpr std::uint8_t ANSWERS_YES = 16;

// Answers every dialog with a cancel: only the record's own code runs.
class SilentOperator : public DiagOperator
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

struct RecordPlan
{
    std::string serial = NAMED_SERIAL;
    std::string operatorName = OPERATOR;
    // Draws each test's verdict, result, times and figures.
    std::uint64_t seed = 1;
    // The first test's start; the others follow about a minute apart.
    std::time_t from = FIRST_VERDICT;
};

// The page holds the plan's scanner and verdicts as a day of tests leaves them: of every ten tests about four
// Accepted, one Rejected, one Useless, one Reset (Unknown at a time) and three never run. Batches take their
// state from their tests. The identity is the default one with the plan's serial, valid.
inline void fill(CDiagnosticManager& page, const RecordPlan& plan)
{
    page.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(plan.serial);
    if (!page.EstValide())
    {
        std::fprintf(stderr, "a record of %s would not have a valid identity: %s\n", plan.serial.c_str(),
                     page.Donne_Message().c_str());
        std::abort();
    }
    page.Affecte_NomOperateur(plan.operatorName);
    platform::SeededRandom draw(plan.seed, 0x7ec0);
    std::time_t start = plan.from;
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
    {
        CDiagnostic& test = *page.Donne_Diagnostic(id);
        const int kind = static_cast<int>(draw.below(10));
        const std::time_t end = start + draw.between(1, 300);
        if (test.IsBatch() || kind >= 7)
            continue;
        static constexpr const char* STATES[] = {"Accepted", "Accepted", "Accepted", "Accepted",
                                                 "Rejected", "Useless",  "Unknown"};
        static constexpr const char* RESULTS[] = {"OK", "OK", "OK", "OK", "FAIL : out of limits", "", ""};
        test.SetStateFromText(STATES[kind]);
        test.Affecte_Resultat(RESULTS[kind]);
        test.Affecte_HeureDebut(start);
        // A Reset leaves its test Unknown as of the Reset.
        test.Affecte_HeureFin(kind == 6 ? start : end);
        if (kind < 5)
            for (int i = 0; i < test.Donne_Mesures().Donne_Nombre(); ++i)
                test.Donne_Mesures().SetValue(i, draw.uniform(-50.0, 250.0));
        start = end + draw.between(5, 60);
    }
    page.UpdateBatchStates();
}

// The whole file a page holding the plan writes.
inline std::string write(const RecordPlan& plan, DiagOperator& op)
{
    CDiagnosticManager page(nullptr, op);
    fill(page, plan);
    return page.ContenuFichierDiagnostic();
}

} // namespace diagnostic_record
