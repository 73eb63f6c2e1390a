#include "fuzz_input.h"
#include "records/diagnostic_record.h"

#include "diag/DiagnosticManager.h"

#include "shell/PartNumber.h"
#include "shell/SerialNumber.h"
#include "shell/SessionDiagnostic.h"
#include "shell/VersionNumber.h"

#include "platform/message_box.h"
#include "platform/scoped_install.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A diagnostic record from a disk, a scanner's flash or a disc, read by a page of a named scanner, then a
// verdict saved over it. The input: a byte (diagnostic_record's reading, its own record, a second merge and
// the technician's answers), then the file's bytes, read as the named scanner's record on disk, as its flash
// copy at the program's start or at a page built again, or as a file loaded; an identity the page cannot save
// under is mended in the identity dialog. A save that says it wrote leaves the verdict where a reader finds
// it, the last line of its test; a save that failed changed nothing.
namespace
{

namespace fs = std::filesystem;
using namespace diagnostic_record;

constexpr int TEST_SUPPLY = 8;

// Answers Yes to every question when asked to, else as Enter does.
class Technician : public platform::MessageBoxService
{
  public:
    int show(std::string_view, std::string_view, UINT type) override
    {
        return yes && (type & MB_TYPEMASK) == MB_YESNO ? IDYES : platform::default_answer(type);
    }

    bool yes = false;
};

// Told "Scanner Identity is not OK !", the technician opens the identity dialog and types over each field it
// refuses the value a new scanner has (the named scanner's serial for the scanner's own).
class Mender : public SilentOperator
{
  public:
    bool EditeIdentite(CScannerIdentity& identite, std::string&) override
    {
        CScannerIdentity usual;
        for (int field = 0; field < 64 && !identite.EstValide(); ++field)
            mend(identite, usual);
        return identite.EstValide();
    }

  private:
    static void mend(CScannerIdentity& identite, const CScannerIdentity& usual)
    {
        const int component = identite.Donne_ComposantEchec();
        switch (identite.Donne_GenreChampEchec())
        {
        case CScannerIdentity::CHAMP_NUMERO_SERIE:
            identite.Donne_NumeroSerie(component)->Affecte_Texte(
                component == COMPOSANT_SCANNER ? NAMED_SERIAL
                                               : usual.Donne_NumeroSerie(component)->Donne_Texte());
            break;
        case CScannerIdentity::CHAMP_NUMERO_PIECE:
            identite.Donne_NumeroPiece(component)->Affecte_Texte(
                usual.Donne_NumeroPiece(component)->Donne_Texte());
            break;
        case CScannerIdentity::CHAMP_NUMERO_VERSION:
            identite.Donne_NumeroVersion(component)->Affecte_Version(
                usual.Donne_NumeroVersion(component)->Donne_Texte());
            break;
        case CScannerIdentity::CHAMP_FOCALE_RGB:
            identite.m_FocaleRGB = usual.m_FocaleRGB;
            break;
        case CScannerIdentity::CHAMP_FOCALE_CODE_BARRE:
            identite.m_FocaleCodeBarre = usual.m_FocaleCodeBarre;
            break;
        case CScannerIdentity::CHAMP_COIN:
            identite.m_CoinInitial = usual.m_CoinInitial;
            break;
        case CScannerIdentity::CHAMP_DISTANCE_CCD_FILM:
            identite.m_DistanceCcdFilm = usual.m_DistanceCcdFilm;
            break;
        case CScannerIdentity::CHAMP_DISTANCE_CCD_OBJECTIF:
            identite.m_DistanceCcdObjectif = usual.m_DistanceCcdObjectif;
            break;
        }
    }
};

struct Bench
{
    Bench()
    {
        // The named scanner's record as a save of its page writes it.
        CDiagnosticManager page(nullptr, op);
        fill(page, {NAMED_SERIAL, OPERATOR, 100, FIRST_VERDICT});
        if (!page.SaveDiagnosticFile())
            fuzz_finding("the named scanner's record cannot be written");
        ownRecord = testsupport::read_file(page.Donne_FichierDiagnostic());
    }

    testsupport::TempRoot root{"fuzzrecord"};
    Technician technician;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed{
        &technician};
    Mender op;
    std::string ownRecord;
};

// Printed at the end of a run: how many inputs left the page a valid identity, how many reached the record's
// save with one (the identity dialog's included), and how many saved.
struct Tally
{
    std::size_t inputs = 0;
    std::size_t valid = 0;
    std::size_t reached = 0;
    std::size_t saved = 0;
    ~Tally()
    {
        if (inputs > 0)
            std::fprintf(
                stderr,
                "record_files: %zu inputs, %zu read a valid identity (%zu%%), %zu reached a save (%zu%%), "
                "%zu saved\n",
                inputs, valid, valid * 100 / inputs, reached, reached * 100 / inputs, saved);
    }
};

std::string contents(const std::string& file)
{
    return fs::is_regular_file(file) ? testsupport::read_file(file) : std::string();
}

// The state a reader takes for a test: that of the last line of its name and version (quoted or not).
std::string state_read(const std::string& record, const CDiagnostic& test)
{
    const std::string version = test.Donne_Version().Donne_Texte();
    std::string state;
    for (const std::string& line : testsupport::split_lines(record))
    {
        const std::size_t name = line.find(';');
        if (name == std::string::npos || line.compare(0, name, test.Donne_Nom()) != 0)
            continue;
        const std::size_t from = name + 1 + (line.compare(name + 1, 1, "'") == 0 ? 1 : 0);
        const std::size_t end = line.find(';', from);
        if (end != std::string::npos && line.compare(from, end - from, version) == 0)
            state = line.substr(end + 1, line.find(';', end + 1) - end - 1);
    }
    return state;
}

CDiagnosticManager& named(CDiagnosticManager& page, CSessionDiagnostic& session)
{
    page.Affecte_Session(&session);
    page.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(NAMED_SERIAL);
    return page;
}

// The page before in this run opened the record and was left ("User / S.U." builds the pages again).
void open_page_before(Bench& bench, CSessionDiagnostic& session)
{
    CDiagnosticManager before(nullptr, bench.op);
    named(before, session).RestoreScannerState(nullptr, std::string());
}

// The page takes the input as the reading asks.
void read(Bench& bench, CDiagnosticManager& page, CSessionDiagnostic& session, std::uint8_t how,
          const std::string& copy)
{
    switch (how & READING_MASK)
    {
    case AS_RECORD:
        page.RestoreScannerState(nullptr, std::string());
        break;
    case AS_FLASH_AT_START:
        page.RestoreScannerState(nullptr, copy);
        break;
    case AS_FLASH_AT_REBUILD:
        open_page_before(bench, session);
        page.RestoreScannerState(nullptr, copy);
        break;
    case AS_LOAD:
        page.RestoreScannerState(nullptr, std::string());
        page.LoadDiagnosticFile(nullptr, copy, false);
        break;
    }
    if (how & MERGED_AGAIN)
        page.RestoreScannerState(nullptr, copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Tally tally;
    static Bench bench;
    FuzzInput input(data, size);
    const auto how = input.take<std::uint8_t>();
    const std::vector<std::uint8_t> rest = input.rest();
    const std::string bytes(rest.begin(), rest.end());

    std::error_code error;
    fs::remove_all(bench.root.path() / CDiagnosticManager::DOSSIER_DIAGNOSTICS, error);
    bench.technician.yes = how & ANSWERS_YES;
    const std::string copy = bench.root.write("copy.txt", bytes);
    ++tally.inputs;

    CSessionDiagnostic session;
    CDiagnosticManager page(nullptr, bench.op);
    named(page, session);
    if ((how & READING_MASK) == AS_RECORD)
        testsupport::write_file(page.Donne_FichierDiagnostic(), bytes);
    else if (how & WITH_OWN_RECORD)
        testsupport::write_file(page.Donne_FichierDiagnostic(), bench.ownRecord);
    read(bench, page, session, how, copy);
    if (page.EstValide())
        ++tally.valid;
    else
        page.EditIdentity();

    const std::string record = page.Donne_FichierDiagnostic();
    const std::string before = contents(record);
    CDiagnostic& supply = *page.Donne_Diagnostic(TEST_SUPPLY);
    supply.SetStateRejected(false);
    if (page.EstValide())
        ++tally.reached;
    const bool saved = page.SaveDiagnosticFile();
    const std::string after = contents(record);
    if (saved && state_read(after, supply) != "Rejected")
        fuzz_finding("a save reported written without the verdict it was asked to write");
    if (!saved && after != before)
        fuzz_finding("a save that failed changed the record");
    tally.saved += saved ? 1 : 0;
    return 0;
}
