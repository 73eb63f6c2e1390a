#pragma once

// A walk of the technician's and the PC's acts over diagnostic records: up to three programs, each a real
// diagnostic manager with its own session, on up to three simulated scanners sharing one data root. After
// every act the files are read and checked against what the technician was told (RecordModel.h).
#include "DiagBench.h"
#include "RecordModel.h"
#include "RecordWalkActs.h"

#include "diag/DiagnosticManager.h"
#include "diag/DiagnosticPage.h"
#include "sensito/DiagLinearitySaturation.h"

#include "ScanBenchRoot.h"

#include "shell/LoginManager.h"
#include "shell/SerialNumber.h"
#include "shell/SessionDiagnostic.h"

#include "testsupport/FailingReads.h"
#include "testsupport/Files.h"

#include "platform/clock.h"
#include "platform/durable_file.h"
#include "platform/message_box.h"
#include "platform/own_file.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace record_walk
{

namespace fs = std::filesystem;

inline std::string TrueSerial(int scanner)
{
    return "07-12-005" + std::to_string(scanner);
}
// The serial the technician types by mistake for that scanner.
inline std::string TypoSerial(int scanner)
{
    return "07-12-006" + std::to_string(scanner);
}
constexpr const char* STRANGER_SERIAL = "07-12-0077";

// A record as a version that kept no history writes it.
inline std::string WithoutHistory(const std::string& record)
{
    std::string bytes;
    for (const std::string& line : testsupport::split_lines(record))
        if (!line.starts_with("Record_"))
            bytes += line + "\n";
    return bytes;
}

// The same verdict, whatever its figures (which the figures' own check judges).
inline bool Same(const Line& one, const Line& other)
{
    return one.state == other.state && one.stamp == other.stamp && one.end == other.end;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The boxes of a walk: kept per act; the question about results under the placeholder serial answered as
// the technician knows (whether they are his scanner's).
class WalkBoxes : public platform::MessageBoxService
{
  public:
    int show(std::string_view text, std::string_view, UINT type) override
    {
        const std::string shown(text);
        if (!Ignored(shown))
            act.push_back(shown);
        if (Contains(shown, "not yet identified") && (type & MB_TYPEMASK) == MB_YESNO)
            return ownsPlaceholder && ownsPlaceholder() ? IDYES : IDNO;
        return platform::default_answer(type);
    }
    // Boxes that tell nothing of the records.
    static bool Ignored(const std::string& text)
    {
        return Contains(text, "Chose scanner model") || Contains(text, "Scanner off !!!") ||
               Contains(text, "Unable to Read Max and Flash version");
    }
    bool Said(const std::string& part) const
    {
        for (const std::string& text : act)
            if (Contains(text, part))
                return true;
        return false;
    }
    int Count(const std::string& part) const
    {
        int count = 0;
        for (const std::string& text : act)
            count += Contains(text, part);
        return count;
    }

    std::vector<std::string> act;
    std::function<bool()> ownsPlaceholder;
};

// The steps of every rewrite: each rename onto a record file is seen (its bytes read at once), and a full
// disk fails the writes of one record's temporaries.
class WatchedRewrites : public platform::RewriteSteps
{
  public:
    struct Seen
    {
        std::string serial;
        std::string bytes;
    };

    int create_exclusive(const fs::path& path) override
    {
        const int fd = RewriteSteps::create_exclusive(path);
        if (fd >= 0)
            m_temporaries[fd] = path;
        return fd;
    }
    int write(int fd, std::string_view bytes) override
    {
        const auto temporary = m_temporaries.find(fd);
        if (!fullFor.empty() && temporary != m_temporaries.end() &&
            temporary->second.filename().string().starts_with("." + fullFor))
            return ENOSPC;
        if (notCounted)
            return RewriteSteps::write(fd, CountedOnceLess(std::string(bytes)));
        return RewriteSteps::write(fd, bytes);
    }
    int close(int fd) override
    {
        m_temporaries.erase(fd);
        return RewriteSteps::close(fd);
    }
    int replace(const fs::path& from, const fs::path& to) override
    {
        const int error = RewriteSteps::replace(from, to);
        if (error == 0 && records)
            if (const std::string serial = records->SerialOf(to); !serial.empty())
                seen.push_back({serial, testsupport::read_file(to)});
        return error;
    }

    // A record's count as it stood before this write: a write path that does not count.
    static std::string CountedOnceLess(std::string bytes)
    {
        const std::string key = "\nRecord_Writes;";
        const std::size_t at = bytes.find(key);
        if (at == std::string::npos)
            return bytes;
        const std::size_t from = at + key.size();
        const std::size_t to = bytes.find('\n', from);
        const long count = std::strtol(bytes.substr(from, to - from).c_str(), nullptr, 10);
        return bytes.replace(from, to - from, std::to_string(count - 1));
    }

    const Records* records = nullptr;
    bool notCounted = false;
    // The file name of the record whose writes find the disk full; empty: none.
    std::string fullFor;
    std::vector<Seen> seen;

  private:
    std::map<int, fs::path> m_temporaries;
};

// What the model keeps of one record file.
struct RecordState
{
    bool exists = false;
    std::string bytes;
    History history;
    int head = -1;
    // Replaced by hand (a backup restored, another PC's folder): its next write may start a history of its
    // own.
    bool replaced = false;
};

// A copy of a record kept aside by hand: a backup, or the folder another PC took.
struct Snapshot
{
    std::string serial;
    std::string bytes;
    int node = -1;
};

class World
{
  public:
    explicit World(const Setup& setup) : m_setup(setup)
    {
        CLoginManager::Libere();
        CLoginManager::Donne_Instance()->SelectionneLogin("tec", "", m_root.dialogs);
        m_records.diagnostics = fs::path(m_root.File(CDiagnosticManager::DOSSIER_DIAGNOSTICS));
        m_rewrites.records = &m_records;
        m_boxes.ownsPlaceholder = [this] { return OwnsPlaceholder(); };
        m_maker = std::make_unique<CDiagnosticManager>(nullptr, m_silent);
        for (int test : TRACKED)
            m_records.keys[test] = m_maker->Donne_Diagnostic(test)->Donne_Nom() + ";" +
                                   m_maker->Donne_Diagnostic(test)->Donne_Version().Donne_Texte();
        for (int p = 0; p < setup.programs; ++p)
        {
            Program program;
            program.scanner = p % setup.scanners;
            program.link =
                p < setup.scanners && !(setup.lastWithoutScanner && p == setup.programs - 1 && p > 0);
            m_programs.push_back(std::move(program));
        }
        fs::create_directories(m_root.File("quantif"));
        m_start = std::chrono::system_clock::to_time_t(m_root.clock.wallTime());
        m_boxes.act.clear();
    }
    ~World()
    {
        for (Program& program : m_programs)
            Drop(program);
        m_maker.reset();
        CLoginManager::Libere();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Plays one act and checks the records after it; what it did, in words, goes to said.
    std::vector<Violation> Play(const Step& step, int index, std::string& said)
    {
        m_index = index;
        m_violations.clear();
        m_boxes.act.clear();
        m_rewrites.seen.clear();
        m_outside.clear();
        m_shownInAct.reset();
        m_mergedInAct.clear();
        Program& program = m_programs[step.program % m_programs.size()];
        m_acting = &program;
        SetClock(program);
        m_words = "program " + std::string(1, static_cast<char>('A' + (step.program % m_programs.size()))) +
                  " (scanner " + std::to_string(program.scanner) + (program.link ? "" : ", no link") + "): ";
        const Before before = Look();
        m_rewrites.notCounted = m_setup.mutation == Mutation::ResetNotCounted && step.kind == Kind::Reset;
        Act(step, program);
        m_rewrites.notCounted = false;
        Check(step, program, before);
        said = m_words;
        return m_violations;
    }

  private:
    struct Program
    {
        int scanner = 0;
        bool link = false;
        std::chrono::seconds offset{0};
        // When each test's last run started: a run lasts, the next one of the test starts later.
        std::map<int, std::time_t> runStarts;
        std::unique_ptr<ScriptedDiagOperator> op;
        std::unique_ptr<CScannerTq4400> device;
        std::unique_ptr<CSessionDiagnostic> session;
        std::unique_ptr<CDiagnosticManager> manager;
        // The flash copies merged by a meeting of this page and not written yet, and the first write of the
        // act that can hold them (a quit's write before the start that met the copy cannot).
        std::set<int> pendingMerges;
        std::size_t pendingFromWrite = 0;
        // The verdicts shown "(not saved)", by stamp: their test.
        std::map<long, int> notSaved;
    };
    // What the pages and files held before an act.
    struct Before
    {
        std::map<const Program*, Lines> pages;
        std::map<const Program*, std::string> serials;
        std::map<std::string, Lines> files;
    };

    // ---- the clock: one for the process, each program's date set before its acts
    void SetClock(Program& program)
    {
        const std::time_t wanted = m_start + 2 * m_index + program.offset.count();
        const std::time_t now = std::chrono::system_clock::to_time_t(m_root.clock.wallTime());
        m_root.clock.shiftWallTime(std::chrono::seconds(wanted - now));
    }
    std::time_t Now() const { return std::chrono::system_clock::to_time_t(m_root.clock.wallTime()); }

    // ---- programs
    static std::string Serial(const Program& program)
    {
        return program.manager ? program.manager->Donne_NumeroSerieScanner() : std::string();
    }
    Lines PageLines(const Program& program) const
    {
        Lines lines;
        if (!program.manager)
            return lines;
        for (int test : TRACKED)
            lines[test] = ReadLine(program.manager->Donne_Diagnostic(test)->FormatResultLine());
        return lines;
    }
    void Drop(Program& program)
    {
        // The page's quit wrote (or not) what it merged: those writes of this act take its merges.
        if (!program.pendingMerges.empty() && program.manager)
            m_droppedMerges.push_back(
                {Serial(program), program.pendingMerges, program.pendingFromWrite, m_rewrites.seen.size()});
        program.manager.reset();
        program.session.reset();
        program.device.reset();
        program.pendingMerges.clear();
    }
    void Start(Program& program)
    {
        m_words += "starts; ";
        if (!program.op)
            program.op = std::make_unique<ScriptedDiagOperator>();
        program.session = std::make_unique<CSessionDiagnostic>();
        if (program.link)
            program.device = m_root.OpenScanner(static_cast<std::size_t>(program.scanner));
        Show(program);
    }
    // A page shown: a new manager on the program's session, meeting the scanner's flash as the page does.
    void Show(Program& program)
    {
        program.manager = std::make_unique<CDiagnosticManager>(program.device.get(), *program.op);
        program.manager->Affecte_Session(program.session.get());
        std::string copy;
        std::uint32_t state = 0;
        // The page's own file for the copy, as the page makes it.
        std::optional<platform::OwnFile> own;
        if (program.device && program.device->Flash_EtatEcritureOk() &&
            program.device->Flash_Fichier_EtatEcriture(&state) && state == 1)
        {
            own.emplace(fs::path(m_root.File(CDiagnosticPage::FICHIER_ETAT_NOM)).parent_path(),
                        CDiagnosticPage::FICHIER_ETAT_NOM, CDiagnosticPage::FICHIER_ETAT_EXTENSION);
            copy = own->made() ? own->path().string() : std::string();
            if (!copy.empty() && !program.device->Flash_LitFichier(CDiagnosticPage::FICHIER_FLASH_ETAT, copy))
                copy.clear();
            if (!copy.empty() && m_setup.mutation == Mutation::FlashCopyWithoutHistory)
                testsupport::write_file(copy, WithoutHistory(testsupport::read_file(copy)));
        }
        program.manager->RestoreScannerState(nullptr, copy);
        m_shown = true;
        m_shownInAct = {&program, Serial(program), PageLines(program)};
        for (const auto& [test, line] : PageLines(program))
            if (line.verdict() && m_ledger.count(line.stamp))
                m_ledger[line.stamp].serials.insert(Serial(program));
        if (!copy.empty())
            CheckMeeting(program);
    }
    void Ensure(Program& program)
    {
        if (!program.manager)
            Start(program);
    }

    // ---- the acts
    void Act(const Step& step, Program& program)
    {
        const bool running = program.manager != nullptr;
        switch (step.kind)
        {
        case Kind::Judge:
            Ensure(program);
            Judge(program, TRACKED[step.a % 3], step.b, nullptr);
            break;
        case Kind::ReadFails:
        case Kind::DiskFull:
        case Kind::LockFails:
            Ensure(program);
            Judge(program, TRACKED[step.a % 3], step.b, &step.kind);
            break;
        case Kind::Save:
            Ensure(program);
            m_words += "saves";
            program.manager->SaveDiagnosticFile();
            break;
        case Kind::CalSave:
            Ensure(program);
            CalSave(program);
            break;
        case Kind::Reset:
            Ensure(program);
            m_words += "Reset";
            program.manager->ResetAndSaveResults();
            break;
        case Kind::SetUnknown:
        {
            Ensure(program);
            const int test = TRACKED[step.a % 3];
            m_words += "sets " + Name(test) + " unknown";
            program.manager->Donne_Diagnostic(test)->SetVerdict(CDiagnosticPageTest::VERDICT_INCONNU);
            break;
        }
        case Kind::NamePlaceholder:
            Ensure(program);
            if (Serial(program) == PLACEHOLDER)
                Identify(program,
                         step.a % 4 == 0 ? TypoSerial(program.scanner) : TrueSerial(program.scanner));
            else
                m_words += "(named already: nothing)";
            break;
        case Kind::Rename:
            Ensure(program);
            if (Serial(program) == PLACEHOLDER)
                m_words += "(not named: nothing)";
            else
                Identify(program, Serial(program) == TrueSerial(program.scanner)
                                      ? TypoSerial(program.scanner)
                                      : TrueSerial(program.scanner));
            break;
        case Kind::PlaceholderBack:
            Ensure(program);
            if (Serial(program) == PLACEHOLDER)
                m_words += "(not named: nothing)";
            else
                Identify(program, PLACEHOLDER);
            break;
        case Kind::Load:
            Ensure(program);
            Load(program, step.a, step.b);
            break;
        case Kind::Rebuild:
            if (!running)
                Start(program);
            else
            {
                m_words += "the page is built again; ";
                program.manager.reset();
                program.pendingMerges.clear();
                Show(program);
            }
            break;
        case Kind::QuitSaving:
            if (running)
            {
                m_words += "quits, saving";
                program.manager->SaveDiagnosticFile();
                Drop(program);
            }
            break;
        case Kind::QuitNotSaving:
            if (running)
            {
                m_words += "quits without saving";
                Drop(program);
            }
            break;
        case Kind::Kill:
            if (running)
            {
                m_words += "is killed";
                Drop(program);
            }
            break;
        case Kind::Restart:
            if (running)
            {
                m_words += "quits, saving, and starts again; ";
                program.manager->SaveDiagnosticFile();
                Drop(program);
            }
            Start(program);
            break;
        case Kind::Backup:
        case Kind::CopyToOtherPc:
            Ensure(program);
            Keep(program, step.kind == Kind::Backup ? m_backups : m_otherPc,
                 step.kind == Kind::Backup ? "a backup of " : "another PC takes the folder of ");
            break;
        case Kind::RestoreBackup:
            Ensure(program);
            RestoreBackup(program, step.a);
            break;
        case Kind::OtherPcBack:
            Ensure(program);
            OtherPcBack(program, step.a);
            break;
        case Kind::OlderFlash:
            Ensure(program);
            OlderFlash(program);
            break;
        case Kind::Clock:
        {
            static constexpr int MINUTES[] = {10, -10, 24 * 60, -24 * 60, 3, 0};
            const int minutes = MINUTES[step.a % 6];
            program.offset =
                minutes == 0 ? std::chrono::seconds(0) : program.offset + std::chrono::minutes(minutes);
            m_words += "clock moved to " + std::to_string(program.offset.count() / 60) + " min off";
            break;
        }
        case Kind::SaveCd:
            Ensure(program);
            SaveCd(program);
            break;
        case Kind::Count:
            break;
        }
    }

    std::string Name(int test) const { return m_maker->Donne_Diagnostic(test)->Donne_Nom(); }

    // A test judged with its figures, its files kept as its procedure keeps them, then its verdict saved.
    void Judge(Program& program, int test, int variant, const Kind* fault)
    {
        static constexpr const char* STATES[] = {"Accepted", "Rejected", "Useless"};
        const std::string state = STATES[variant % 3];
        const long stamp = ++m_stamps;
        CDiagnostic& diag = *program.manager->Donne_Diagnostic(test);
        m_words += Name(test) + " " + state + " #" + std::to_string(stamp);
        Verdict verdict;
        verdict.stamp = stamp;
        verdict.test = test;
        verdict.state = state;
        verdict.scanner = program.scanner;
        verdict.serials.insert(Serial(program));
        const std::string folder = program.manager->Donne_DossierResultats();
        const std::string kept = "stamp #" + std::to_string(stamp) + "\n";
        // As a run starts: the files it keeps are that run's. A run lasts: the next one of the test starts
        // later.
        if (const auto last = program.runStarts.find(test);
            last != program.runStarts.end() && Now() <= last->second)
            m_root.clock.shiftWallTime(std::chrono::seconds(last->second + 1 - Now()));
        program.runStarts[test] = Now();
        diag.Affecte_HeureDebut(Now());
        if (test == TEST_LAMP || test == TEST_ENCODER)
        {
            // Lamp makes its folder itself; the encoder test keeps its graph in the folder it is given.
            if (test == TEST_LAMP)
            {
                std::error_code error;
                fs::create_directories(diag.GetResultFolder(), error);
            }
            const std::string file =
                diag.GetResultFileName(Name(test) + " #" + std::to_string(stamp) + ".txt");
            if (diag.GardeTexte(file, kept, false))
                verdict.keptFiles.push_back(kept);
            else
                Fail("a test's file not kept in the folder it was given",
                     file + " (the folder " + folder +
                         (fs::is_directory(folder) ? " exists)" : " does not exist)"));
        }
        else
            MeasureFolder(program, diag, stamp, verdict);
        for (int i = 0; i < diag.Donne_Mesures().Donne_Nombre(); ++i)
            diag.Donne_Mesures().SetValue(i, Figure(stamp, i));
        for (int i = 0; i < diag.Donne_Mesures().Donne_Nombre(); ++i)
            verdict.figures.push_back(Figure(stamp, i));
        diag.Affecte_Resultat("judged #" + std::to_string(stamp));
        m_ledger[stamp] = verdict;
        m_judged = stamp;

        const std::string record = program.manager->Donne_FichierDiagnostic();
        const std::string serial = Serial(program);
        std::optional<testsupport::FailingReads> reads;
        std::optional<testsupport::ScopedReads> readsInstalled;
        std::string lock;
        if (fault)
        {
            m_faulted = serial;
            switch (*fault)
            {
            case Kind::ReadFails:
                m_words += " while its record's read fails past 4 KB";
                if (!fs::is_regular_file(record) || fs::file_size(record) <= 4096)
                    m_faulted.clear();
                reads.emplace(record, 4096);
                readsInstalled.emplace(&*reads);
                break;
            case Kind::DiskFull:
                m_words += " on a full disk";
                m_rewrites.fullFor = fs::path(record).filename().string();
                break;
            default:
                m_words += " while its record's lock cannot be made";
                lock = platform::profile_lock_path(fs::path(record).parent_path()).string();
                fs::remove(lock);
                fs::create_directories(lock);
                break;
            }
        }
        diag.SetStateFromText(state);
        program.manager->SaveDiagnosticFile();
        m_rewrites.fullFor.clear();
        if (!lock.empty())
            fs::remove_all(lock);
    }

    // Test 56's control makes its measure folder as its run does; the test keeps a file in it.
    void MeasureFolder(Program& program, CDiagnostic& diag, long stamp, Verdict& verdict)
    {
        // A run lasts minutes: the next one starts in another minute, whose folder is its own.
        for (bool taken = true; taken;)
        {
            taken = false;
            for (const fs::path& folder : MeasureFolders())
                taken = taken || Contains(folder.filename().string(), MinuteStamp());
            if (taken)
                m_root.clock.shiftWallTime(std::chrono::minutes(1));
        }
        const std::string given = program.manager->Donne_DossierResultats();
        const std::set<fs::path> before = MeasureFolders();
        program.op->valeurEntree = 7;
        program.op->dossierChoisi = m_root.File("quantif");
        CDiagLinearitySaturationControl control;
        control.Affecte_Textes(program.manager->Donne_FichierConstantes(),
                               m_root.File("Parametres/scanbench_diag.ini"), diag.Donne_NomSection());
        // As the test's own preparation hands it the record's folder.
        control.Affecte_Manager(program.manager.get(), program.manager->Donne_DiagnosticFolder(),
                                diag.GetResultFolder(),
                                [&diag](const std::string& made) { diag.FichierGarde(made); });
        control.Affecte_Dialogues(program.op.get());
        control.Execute(nullptr);
        fs::path made;
        for (const fs::path& folder : MeasureFolders())
            if (!before.count(folder))
                made = folder;
        if (made.empty())
            return;
        const std::string kept = "measure #" + std::to_string(stamp) + "\n";
        testsupport::write_file((made / ("measure #" + std::to_string(stamp) + ".txt")).string(), kept);
        verdict.measureFolder = made.filename().string();
        if (made.parent_path().lexically_normal() != fs::path(given).lexically_normal().parent_path() &&
            made.parent_path().lexically_normal() != fs::path(given).lexically_normal())
            Fail("test 56's measure folder not in the folder the program was given",
                 made.string() + " (given " + given + ")");
    }
    // "[%Y-%m-%d_%Hh%Mmn]", as a measure folder's name begins.
    std::string MinuteStamp() const
    {
        const std::time_t now = Now();
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, "[%Y-%m-%d_%Hh%Mmn]", &local);
        return text;
    }
    std::set<fs::path> MeasureFolders() const
    {
        std::set<fs::path> folders;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(m_records.diagnostics, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            if (it->is_directory() && Contains(it->path().filename().string(), "MeasureOf"))
                folders.insert(it->path());
        return folders;
    }

    void CalSave(Program& program)
    {
        m_words += "Cal Save";
        CDiagnostic& save = *program.manager->Donne_Diagnostic(CDiagnosticPageProd::TEST_SAUVEGARDE);
        save.Sauvegarde(nullptr);
        m_words += std::string(" -> ") + save.TexteEtatAffiche();
        if (save.IsAccepted() && !save.EstNonSauve() && program.device)
            m_calSaved = std::make_pair(program.scanner, Serial(program));
        else if (m_boxes.act.empty())
            Fail("a Cal Save that failed said nothing", "test 130 shows " + save.TexteEtatAffiche());
    }

    void Identify(Program& program, const std::string& serial)
    {
        m_words += "types " + serial + " in the identity dialog (was " + Serial(program) + ")";
        for (const auto& [test, line] : PageLines(program))
            if (line.verdict() && m_ledger.count(line.stamp))
                m_ledger[line.stamp].serials.insert(serial);
        program.op->edition = [serial](CScannerIdentity& identite, std::string&)
        {
            identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serial);
            return true;
        };
        program.manager->EditIdentity();
        for (const auto& [test, line] : PageLines(program))
            if (line.verdict() && m_ledger.count(line.stamp))
                m_ledger[line.stamp].serials.insert(Serial(program));
    }

    // A disc's copy of a record: of the page's own serial, older or newer than what the page holds, or of
    // another serial; the tests of mask have verdicts.
    void Load(Program& program, int variant, int mask)
    {
        const std::string page = Serial(program);
        const int kind = variant % 3;
        std::string serial = page == PLACEHOLDER ? TrueSerial(program.scanner) : page;
        if (kind == 2)
            serial = variant % 2 ? TrueSerial((program.scanner + 1) % 3) : STRANGER_SERIAL;
        m_maker->ResetResults();
        m_maker->Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serial);
        const Lines before = PageLines(program);
        const Lines record = m_records.Read(ReadOr(m_records.FileOf(serial)));
        std::map<int, Line> disc;
        m_words += "loads a disc of " + serial +
                   (kind == 0   ? " (older)"
                    : kind == 1 ? " (newer)"
                                : "") +
                   " with";
        for (int i = 0; i < 3; ++i)
        {
            if (((mask % 7 + 1) & (1 << i)) == 0)
                continue;
            const int test = TRACKED[i];
            const long stamp = ++m_stamps;
            CDiagnostic& diag = *m_maker->Donne_Diagnostic(test);
            const std::string state = (stamp % 2) ? "Rejected" : "Accepted";
            diag.SetStateFromText(state);
            const Line& held = before.at(test);
            std::time_t end = kind == 1 ? Now() + 60 : (held.end != 0 ? held.end - 60 : Now() - 3600);
            if (kind == 2)
                end = Now() - 120;
            diag.Affecte_HeureDebut(end - 10);
            diag.Affecte_HeureFin(end);
            diag.Affecte_Resultat("disc #" + std::to_string(stamp));
            Verdict verdict;
            verdict.stamp = stamp;
            verdict.test = test;
            verdict.state = state;
            verdict.serials.insert(serial);
            verdict.scanner = OwnerOf(serial);
            for (int f = 0; f < diag.Donne_Mesures().Donne_Nombre(); ++f)
            {
                diag.Donne_Mesures().SetValue(f, Figure(stamp, f));
                verdict.figures.push_back(Figure(stamp, f));
            }
            m_ledger[stamp] = verdict;
            disc[test] = ReadLine(diag.FormatResultLine());
            m_words += " " + Name(test) + " " + state + " #" + std::to_string(stamp);
        }
        const std::string file = m_root.File("cd/" + std::to_string(m_index) + "/Scanner_" + serial + ".txt");
        fs::create_directories(fs::path(file).parent_path());
        testsupport::write_file(file, m_maker->ContenuFichierDiagnostic());

        // What the technician is told a Load does: a disc verdict where the page (or another serial's record)
        // holds none or an older one; the tests that kept a later result named.
        const bool other = serial != page && page != PLACEHOLDER;
        // What the page changed and could not save yet goes into the record it is named to as it stands.
        std::set<int> notSaved;
        for (int test : TRACKED)
            if (program.manager->Donne_Diagnostic(test)->EstNonSauve())
                notSaved.insert(test);
        // So does a line the page took from its flash copy and has not written yet: the page shows it.
        if (const auto flash = m_flash.find(program.scanner);
            !program.pendingMerges.empty() && flash != m_flash.end() && flash->second.serial == page)
            for (int test : TRACKED)
                if (flash->second.lines.count(test) && flash->second.lines.at(test) == before.at(test) &&
                    !(record.count(test) && record.at(test) == before.at(test)))
                    notSaved.insert(test);
        program.manager->LoadDiagnosticFile(nullptr, file, false);
        if (m_boxes.Said("The file is not loaded"))
        {
            m_words += "; refused";
            return;
        }
        // A page on the placeholder is named by the disc it loads, whichever serial the technician chose.
        if (page == PLACEHOLDER && Serial(program) == serial)
        {
            const int owner = OwnerOf(serial);
            if (owner == NO_OWNER)
                m_namedByLoad[serial] = program.scanner;
            else if (owner != program.scanner)
                // The technician gave two scanners one serial: their records are one, by his word.
                m_namedByLoad[serial] = SHARED;
        }
        const Lines after = PageLines(program);
        for (const auto& [test, line] : disc)
        {
            // Another serial's record is compared alone; the page's own record holds the page's lines over
            // it.
            const Line fromRecord = record.count(test) ? record.at(test) : Line{};
            const Line& fromPage = before.at(test);
            // What the page could not save goes in as it stands. A page named by the Load merges into the
            // record by time, a Reset's too; a named page takes its record as it stands for what it did not
            // change.
            const bool pageHolds =
                notSaved.count(test) || (page == PLACEHOLDER && fromPage.end >= fromRecord.end);
            const Line& held = other || !pageHolds ? fromRecord : fromPage;
            const bool keeps = held.verdict() && held.end > line.end;
            const Line& now = after.at(test);
            if (keeps && Same(now, line))
                Fail("a Load put the disc's older verdict over a later one",
                     Name(test) + ": held " + held.text + "; disc " + line.text);
            if (keeps && !m_boxes.Said("kept a later result"))
                Fail("a Load kept a later result without saying so", Name(test) + ": held " + held.text);
            if (!keeps && !Same(now, line))
                Fail("a Load did not take the disc's verdict",
                     Name(test) + ": held " + held.text + "; disc " + line.text + "; page " + now.text);
        }
        for (const auto& [test, line] : PageLines(program))
            if (line.verdict() && m_ledger.count(line.stamp))
                m_ledger[line.stamp].serials.insert(Serial(program));
    }
    int OwnerOf(const std::string& serial) const
    {
        if (const auto named = m_namedByLoad.find(serial);
            named != m_namedByLoad.end() && named->second == SHARED)
            return SHARED;
        for (int k = 0; k < 3; ++k)
            if (serial == TrueSerial(k) || serial == TypoSerial(k))
                return k;
        const auto named = m_namedByLoad.find(serial);
        return named == m_namedByLoad.end() ? NO_OWNER : named->second;
    }
    static constexpr int NO_OWNER = -1;
    static constexpr int SHARED = -2;

    void Keep(Program& program, std::vector<Snapshot>& kept, const char* words)
    {
        const std::string serial = Serial(program);
        m_words += words + serial;
        const fs::path file = m_records.FileOf(serial);
        if (!fs::is_regular_file(file))
        {
            m_words += " (no record yet)";
            return;
        }
        kept.push_back({serial, testsupport::read_file(file), State(serial).head});
    }
    const Snapshot* Pick(const std::vector<Snapshot>& kept, const std::string& serial, int which) const
    {
        std::vector<const Snapshot*> of;
        for (const Snapshot& snapshot : kept)
            if (snapshot.serial == serial)
                of.push_back(&snapshot);
        return of.empty() ? nullptr : of[static_cast<std::size_t>(which) % of.size()];
    }
    void ReplaceByHand(const std::string& serial, const std::string& bytes, int node)
    {
        testsupport::write_file(m_records.FileOf(serial).string(), bytes);
        RecordState& state = State(serial);
        state.head = node;
        state.replaced = true;
        m_outside.insert(serial);
    }
    void RestoreBackup(Program& program, int which)
    {
        const std::string serial = Serial(program);
        const Snapshot* backup = Pick(m_backups, serial, which);
        m_words += "the record of " + serial + " restored by hand from a backup";
        if (!backup)
        {
            m_words += " (none taken)";
            return;
        }
        ReplaceByHand(serial, backup->bytes, backup->node);
    }
    // The other PC judged a test on its copy of the folder (one write more of the same history), which is
    // then copied back over this PC's.
    void OtherPcBack(Program& program, int which)
    {
        const std::string serial = Serial(program);
        const Snapshot* copy = Pick(m_otherPc, serial, which);
        m_words += "the folder of " + serial + " copied back from another PC";
        if (!copy)
        {
            m_words += " (none taken)";
            return;
        }
        const int test = TRACKED[which % 3];
        const long stamp = ++m_stamps;
        m_maker->ResetResults();
        m_maker->Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serial);
        CDiagnostic& diag = *m_maker->Donne_Diagnostic(test);
        diag.SetStateFromText("Accepted");
        diag.Affecte_Resultat("other PC #" + std::to_string(stamp));
        Verdict verdict{stamp, test, "Accepted", {}, OwnerOf(serial), {serial}, {}, {}};
        for (int f = 0; f < diag.Donne_Mesures().Donne_Nombre(); ++f)
        {
            diag.Donne_Mesures().SetValue(f, Figure(stamp, f));
            verdict.figures.push_back(Figure(stamp, f));
        }
        m_ledger[stamp] = verdict;
        std::string bytes;
        for (const std::string& line : testsupport::split_lines(copy->bytes))
        {
            if (ligne_resultat::Cle(line) == m_records.keys.at(test))
                bytes += diag.FormatResultLine();
            else if (line.starts_with("Record_Writes;"))
                bytes += "Record_Writes;" + std::to_string(std::atoll(line.c_str() + 14) + 1) + "\n";
            else
                bytes += line + "\n";
        }
        m_words += " with " + Name(test) + " Accepted #" + std::to_string(stamp);
        ReplaceByHand(serial, bytes, m_lineage.Write(copy->node));
    }
    // An older version of the program, run on this scanner, copied the record to the flash without its
    // history lines.
    void OlderFlash(Program& program)
    {
        const std::string serial = Serial(program);
        m_words += "an older version copies the record of " + serial + " to the flash";
        const fs::path file = m_records.FileOf(serial);
        if (!program.device || !fs::is_regular_file(file))
        {
            m_words += " (no scanner or no record: nothing)";
            return;
        }
        // A program kept away from the placeholder's record has none of its own to copy.
        if (Contains(program.manager->Donne_DossierResultats(), "_kept_away_"))
        {
            m_words += " (kept away from that record: nothing)";
            return;
        }
        const std::string bytes = WithoutHistory(testsupport::read_file(file));
        const std::string copy = m_root.File("older-version-copy.txt");
        testsupport::write_file(copy, bytes);
        if (program.device->Flash_EffaceFichiers() &&
            program.device->Flash_EcritFichier(CDiagnosticPage::FICHIER_FLASH_ETAT, copy))
            m_flash[program.scanner] = {serial, m_lineage.Foreign(bytes), m_records.Read(bytes)};
        else
            m_words += " (the flash refused)";
    }
    void SaveCd(Program& program)
    {
        m_words += "Save CD";
        if (!program.manager->PeutGraverResultats())
        {
            m_words += ": refused";
            if (m_boxes.act.empty())
                Fail("a Save CD refused without a word", Serial(program));
            return;
        }
        const fs::path folder = program.manager->Donne_DossierResultats();
        const std::string name = folder.parent_path().filename().string();
        if (name != Records::FolderName(Serial(program)))
            Fail("a Save CD would burn another folder than the page's record's", folder.string());
    }

    // ---- the flash met at a page shown
    // The page just shown met the flash copy: each tracked line is the record's, or the copy's where the
    // copy is not in the record (nor merged into it) and strictly later.
    void CheckMeeting(Program& program)
    {
        const auto flash = m_flash.find(program.scanner);
        if (flash == m_flash.end() || !program.device)
            return;
        const std::string serial = Serial(program);
        if (serial != flash->second.serial || serial == PLACEHOLDER)
            return;
        const fs::path file = m_records.FileOf(serial);
        struct
        {
            bool exists;
        } record{fs::is_regular_file(file)};
        const Lines held = m_records.Read(ReadOr(file));
        const bool inRecord = m_lineage.Holds(State(serial).head, flash->second.node);
        const Lines page = PageLines(program);
        std::set<int> pending;
        for (const auto& [stamp, test] : program.notSaved)
            pending.insert(test);
        for (int test : TRACKED)
        {
            const Line recordLine = held.count(test) ? held.at(test) : Line{};
            const Line copyLine = flash->second.lines.count(test) ? flash->second.lines.at(test) : Line{};
            const bool later = !copyLine.text.empty() && copyLine.text != recordLine.text &&
                               (recordLine.text.empty() || (!recordLine.verdict() && recordLine.end == 0)
                                    ? copyLine.verdict() || copyLine.end != 0
                                    : copyLine.end > recordLine.end);
            Line expected = record.exists && !inRecord && later ? copyLine : recordLine;
            if (!record.exists)
                expected = copyLine;
            if (pending.count(test))
                continue;
            if (page.at(test).text == expected.text)
                continue;
            if (inRecord && page.at(test).text == copyLine.text && copyLine.text != recordLine.text)
                Fail("a flash copy the record holds merged by its times",
                     Name(test) + ": record " + recordLine.text + "; copy " + copyLine.text);
            else if (!inRecord && later && page.at(test).text == recordLine.text)
                Fail("a flash copy the record does not hold not merged",
                     Name(test) + ": record " + recordLine.text + "; copy " + copyLine.text);
            else if (record.exists)
                Fail("a page shown does not hold its record and flash as told",
                     Name(test) + ": page " + page.at(test).text + "; record " + recordLine.text + "; copy " +
                         copyLine.text);
        }
        if (record.exists && !inRecord)
        {
            program.pendingMerges.insert(flash->second.node);
            program.pendingFromWrite = m_rewrites.seen.size();
        }
    }

    // ---- the model's view of the files
    RecordState& State(const std::string& serial) { return m_states[serial]; }
    static std::string ReadOr(const fs::path& file)
    {
        std::error_code error;
        return fs::is_regular_file(file, error) ? testsupport::read_file(file) : std::string();
    }
    // The serials whose record folders are in the diagnostic folder.
    std::set<std::string> SerialsOnDisk() const
    {
        std::set<std::string> serials;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_records.diagnostics, error))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() && name.starts_with("Scanner_") &&
                name.find('_', 8) == std::string::npos)
                serials.insert(name.substr(8));
        }
        for (const auto& [serial, state] : m_states)
            serials.insert(serial);
        return serials;
    }
    Before Look()
    {
        Before before;
        for (const Program& program : m_programs)
        {
            before.pages[&program] = PageLines(program);
            before.serials[&program] = Serial(program);
        }
        for (const std::string& serial : SerialsOnDisk())
            before.files[serial] = m_records.Read(ReadOr(m_records.FileOf(serial)));
        return before;
    }
    // Whether the results under the placeholder serial are the acting program's scanner's, as its
    // technician knows from the verdicts it holds.
    bool OwnsPlaceholder() const
    {
        const Lines lines = m_records.Read(ReadOr(m_records.FileOf(PLACEHOLDER)));
        for (const auto& [test, line] : lines)
            if (line.verdict())
            {
                const auto verdict = m_ledger.find(line.stamp);
                if (verdict == m_ledger.end() || verdict->second.scanner != m_acting->scanner)
                    return false;
            }
        return true;
    }

    // ---- the checks after every act
    void Fail(const std::string& kind, const std::string& detail) { m_violations.push_back({kind, detail}); }
    void Check(const Step& step, Program& program, const Before& before)
    {
        CheckWrites(program);
        if (m_calSaved)
        {
            const RecordState& state = State(m_calSaved->second);
            m_flash[m_calSaved->first] = {m_calSaved->second, state.head, m_records.Read(state.bytes)};
        }
        CheckFiles(program, before);
        CheckPages(step, program, before);
        CheckKeptFiles();
        m_faulted.clear();
        m_judged = 0;
        m_shown = false;
        m_calSaved.reset();
    }

    // Each write of a record is seen, raises its count by one, and keeps its history.
    void CheckWrites(Program& program)
    {
        std::set<std::string> written;
        bool mergesWritten = false;
        for (std::size_t at = 0; at < m_rewrites.seen.size(); ++at)
        {
            const WatchedRewrites::Seen& seen = m_rewrites.seen[at];
            RecordState& state = State(seen.serial);
            const History now = ReadHistory(seen.bytes);
            const History& was = state.history;
            if (seen.serial != PLACEHOLDER)
            {
                if (state.exists && !was.id.empty() && now.id != was.id && !state.replaced)
                    Fail("a write changed the record's history",
                         seen.serial + ": " + was.id + " -> " + now.id);
                else if ((now.id == was.id || was.id.empty()) && now.writes != was.writes + 1)
                    Fail("a write did not raise the record's count by one",
                         seen.serial + ": " + std::to_string(was.writes) + " -> " +
                             std::to_string(now.writes));
            }
            if (!m_faulted.empty() && seen.serial == m_faulted)
                Fail("a record written though its save was to fail", seen.serial);
            state.exists = true;
            state.bytes = seen.bytes;
            state.history = now;
            state.replaced = false;
            state.head = m_lineage.Write(state.head);
            if (Serial(program) == seen.serial && at >= program.pendingFromWrite)
            {
                for (int node : program.pendingMerges)
                {
                    m_lineage.Merge(state.head, node);
                    m_mergedInAct[seen.serial].insert(node);
                }
                mergesWritten = true;
            }
            for (const DroppedMerges& dropped : m_droppedMerges)
                if (dropped.serial == seen.serial && at >= dropped.fromWrite && at < dropped.toWrite)
                    for (int node : dropped.nodes)
                    {
                        m_lineage.Merge(state.head, node);
                        m_mergedInAct[seen.serial].insert(node);
                    }
            written.insert(seen.serial);
        }
        m_droppedMerges.clear();
        if (mergesWritten)
            program.pendingMerges.clear();
        program.pendingFromWrite = 0;
        // Every other change of a record file came through no rewrite, or by hand.
        for (const std::string& serial : SerialsOnDisk())
        {
            RecordState& state = State(serial);
            const std::string bytes = ReadOr(m_records.FileOf(serial));
            const bool exists = fs::is_regular_file(m_records.FileOf(serial));
            if (written.count(serial) && bytes == state.bytes)
                continue;
            if (exists == state.exists && bytes == state.bytes)
                continue;
            if (!m_outside.count(serial) && serial != PLACEHOLDER && exists)
                Fail("a record changed outside the one rewrite", serial);
            state.exists = exists;
            state.bytes = bytes;
            state.history = ReadHistory(bytes);
        }
        if (m_faulted.size() && m_boxes.Count("Results not saved in") > 1)
            Fail("a failed save said more than once", m_faulted);
    }

    // Each tracked line of each record: a verdict carries its own figures and sits under a serial it was
    // told under; a line that changed is what the acting page holds.
    void CheckFiles(Program& program, const Before& before)
    {
        const Lines page = PageLines(program);
        for (const std::string& serial : SerialsOnDisk())
        {
            const Lines lines = m_records.Read(ReadOr(m_records.FileOf(serial)));
            const auto was = before.files.find(serial);
            for (const auto& [test, line] : lines)
            {
                if (line.verdict())
                    CheckVerdictLine(serial, test, line, "record of " + serial);
                const bool changed =
                    was == before.files.end() || !was->second.count(test) || !(was->second.at(test) == line);
                if (!changed || m_outside.count(serial) || serial == PLACEHOLDER)
                    continue;
                // A page that leaves its serial (a Load of another's, a serial typed) saves what it held
                // first.
                const auto serialBefore = before.serials.find(&program);
                const auto pageBefore = before.pages.find(&program);
                const bool heldBefore = serialBefore != before.serials.end() &&
                                        serialBefore->second == serial && pageBefore != before.pages.end() &&
                                        pageBefore->second.count(test) && pageBefore->second.at(test) == line;
                // A page started in this act held, once shown, what it then met (its flash copy).
                const bool heldWhenShown = m_shownInAct && m_shownInAct->program == &program &&
                                           m_shownInAct->serial == serial && m_shownInAct->page.count(test) &&
                                           m_shownInAct->page.at(test) == line;
                // A copy the page merged is merged again, as the flash rule takes it, into the file a save
                // finds replaced (by hand, another PC's).
                const auto flash = m_flash.find(program.scanner);
                const bool mergedCopy = flash != m_flash.end() && flash->second.serial == serial &&
                                        m_mergedInAct[serial].count(flash->second.node) &&
                                        flash->second.lines.count(test) &&
                                        flash->second.lines.at(test) == line;
                if ((Serial(program) != serial || !(page.at(test) == line)) && !heldBefore &&
                    !heldWhenShown && !mergedCopy)
                    Fail("a record's line changed to what no page holds",
                         serial + " " + Name(test) + ": " + line.text + " (page of " + Serial(program) +
                             ": " + (page.count(test) ? page.at(test).text : "closed") + ")");
            }
        }
    }
    void CheckVerdictLine(const std::string& serial, int test, const Line& line, const std::string& where)
    {
        const auto verdict = m_ledger.find(line.stamp);
        if (verdict == m_ledger.end() || verdict->second.test != test)
        {
            Fail("a verdict no act judged", where + ": " + line.text);
            return;
        }
        if (line.figures != verdict->second.figures)
            Fail("a verdict's figures lost or changed", where + ": " + line.text);
        if (serial != PLACEHOLDER && !verdict->second.serials.count(serial))
            Fail("a verdict under a serial it was never told under", where + ": " + line.text);
        m_seen[line.stamp].insert(serial);
    }

    // A page's verdict carries its own figures.
    void CheckPageVerdict(int test, const Line& line, const std::string& where)
    {
        const auto verdict = m_ledger.find(line.stamp);
        if (verdict == m_ledger.end() || verdict->second.test != test)
            Fail("a verdict no act judged", where + ": " + line.text);
        else if (line.figures != verdict->second.figures)
            Fail("a verdict's figures lost or changed", where + ": " + line.text);
    }
    void CheckPages(const Step& step, Program& acting, const Before& before)
    {
        const bool forgiven = step.kind == Kind::Kill || step.kind == Kind::QuitNotSaving ||
                              step.kind == Kind::QuitSaving || step.kind == Kind::Restart;
        for (Program& program : m_programs)
        {
            if (!program.manager)
                continue;
            const Lines page = PageLines(program);
            const std::string serial = Serial(program);
            const Lines file = m_records.Read(ReadOr(m_records.FileOf(serial)));
            const bool wrote = &program == &acting && !m_shown && !m_rewrites.seen.empty() &&
                               m_rewrites.seen.back().serial == serial;
            for (const auto& [test, line] : page)
            {
                CDiagnostic& diag = *program.manager->Donne_Diagnostic(test);
                if (line.verdict())
                    CheckPageVerdict(test, line, "page of " + serial);
                if (line.verdict() && diag.EstNonSauve())
                    program.notSaved[line.stamp] = test;
                if (line.verdict() && !diag.EstNonSauve() && serial != PLACEHOLDER &&
                    !m_seen[line.stamp].count(serial))
                    Fail("a verdict shown saved is not in its record",
                         serial + " " + Name(test) + ": " + line.text);
                if (wrote && !(file.count(test) && file.at(test) == line))
                    Fail("the page does not show what its record holds after a save",
                         serial + " " + Name(test) + ": page " + line.text + "; file " +
                             (file.count(test) ? file.at(test).text : "none"));
            }
            (void)before;
        }
        // A verdict shown "(not saved)" is saved later, or its loss is told.
        for (Program& program : m_programs)
        {
            const Lines page = PageLines(program);
            for (auto it = program.notSaved.begin(); it != program.notSaved.end();)
            {
                const auto [stamp, test] = *it;
                const bool saved = m_seen.count(stamp) && !m_seen[stamp].empty();
                const bool shown =
                    page.count(test) && page.at(test).stamp == stamp && page.at(test).verdict();
                if (saved || shown)
                {
                    it = saved ? program.notSaved.erase(it) : std::next(it);
                    continue;
                }
                const bool replaced = &program == &acting && m_judged != 0;
                const bool told =
                    m_boxes.Said("not saved") || m_boxes.Said("not kept") || m_boxes.Said("lost");
                const bool byHim = &program == &acting &&
                                   (forgiven || step.kind == Kind::Reset || step.kind == Kind::SetUnknown ||
                                    step.kind == Kind::Load || replaced);
                if (!byHim && !told)
                    Fail("a verdict not saved was lost without a word",
                         Name(test) + " #" + std::to_string(stamp) + " (page now " +
                             (page.count(test) ? page.at(test).text : "closed") + ")");
                it = program.notSaved.erase(it);
            }
        }
    }

    // Each kept file sits beside the record that holds its verdict, and a record's folder holds no file of
    // a verdict of another serial.
    void CheckKeptFiles()
    {
        for (const std::string& serial : SerialsOnDisk())
        {
            if (serial == PLACEHOLDER)
                continue;
            const fs::path folder = m_records.FileOf(serial).parent_path();
            std::set<std::string> contents;
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(folder, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error))
            {
                // A rewrite's lock beside a kept file holds nothing.
                if (!it->is_regular_file() || !Contains(it->path().filename().string(), "#") ||
                    platform::is_profile_lock(it->path()))
                    continue;
                const std::string bytes = testsupport::read_file(it->path());
                contents.insert(bytes);
                const std::size_t mark = bytes.find('#');
                if (mark == std::string::npos)
                {
                    Fail("a kept file lost what it held", it->path().string());
                    continue;
                }
                const long stamp = std::strtol(bytes.c_str() + mark + 1, nullptr, 10);
                const auto verdict = m_ledger.find(stamp);
                // A file of the same scanner (a verdict it replaced before it was named) is its own.
                if (verdict != m_ledger.end() && !verdict->second.serials.count(serial) &&
                    OwnerOf(serial) != SHARED &&
                    (verdict->second.scanner < 0 || verdict->second.scanner != OwnerOf(serial)))
                    Fail("a file of a verdict of another serial in a record's folder",
                         it->path().string() + " (#" + std::to_string(stamp) + ")");
            }
            for (const auto& [test, line] : m_records.Read(ReadOr(m_records.FileOf(serial))))
            {
                if (!line.verdict() || !m_ledger.count(line.stamp))
                    continue;
                const Verdict& verdict = m_ledger.at(line.stamp);
                for (const std::string& kept : verdict.keptFiles)
                    if (!contents.count(kept))
                        Fail("a kept file is not beside the record that holds its verdict",
                             serial + " " + Name(test) + " #" + std::to_string(line.stamp));
                if (!verdict.measureFolder.empty() &&
                    !contents.count("measure #" + std::to_string(line.stamp) + "\n"))
                    Fail("a measure folder is not beside the record that holds its verdict",
                         serial + " " + verdict.measureFolder);
            }
        }
    }

    Setup m_setup;
    ScanBenchRoot m_root{{"running", "running", "running"}};
    platform::ClockParticipant m_participant;
    WalkBoxes m_boxes;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> m_boxesInstalled{
        &m_boxes};
    WatchedRewrites m_rewrites;
    platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps> m_rewritesInstalled{
        &m_rewrites};
    Records m_records;
    ScriptedDiagOperator m_silent;
    // Writes the discs' and the other PC's lines.
    std::unique_ptr<CDiagnosticManager> m_maker;
    std::vector<Program> m_programs;
    std::time_t m_start = 0;
    int m_index = 0;
    long m_stamps = 0;
    long m_judged = 0;
    Program* m_acting = nullptr;
    std::string m_words;
    std::string m_faulted;
    std::set<std::string> m_outside;
    // Serials that a Load on a placeholder page gave a scanner, beside its true and mistyped ones.
    std::map<std::string, int> m_namedByLoad;
    std::vector<Violation> m_violations;
    std::map<long, Verdict> m_ledger;
    // The records each verdict was read in.
    std::map<long, std::set<std::string>> m_seen;
    std::map<std::string, RecordState> m_states;
    Lineage m_lineage;
    std::map<int, FlashCopy> m_flash;
    std::vector<Snapshot> m_backups;
    std::vector<Snapshot> m_otherPc;
    // A page was shown in this act; the scanner whose flash a Cal Save of this act wrote.
    bool m_shown = false;
    struct Shown
    {
        const Program* program;
        std::string serial;
        Lines page;
    };
    std::optional<Shown> m_shownInAct;
    // The merges of pages dropped in this act, and the act's writes they could reach: [from, to).
    struct DroppedMerges
    {
        std::string serial;
        std::set<int> nodes;
        std::size_t fromWrite;
        std::size_t toWrite;
    };
    std::vector<DroppedMerges> m_droppedMerges;
    // The flash copies this act's writes merged, by serial.
    std::map<std::string, std::set<int>> m_mergedInAct;
    std::optional<std::pair<int, std::string>> m_calSaved;
};

// How a walk failed: at which act, with what.
struct Failure
{
    int act = -1;
    Violation violation;
    std::vector<std::string> words;
};

// Plays a walk from scratch in a fresh data root; the first act that breaks what the technician was told.
// Violations of the kinds ignored (a fault known and not mended yet) let the walk go on.
inline std::optional<Failure> Play(const Walk& walk, bool keepWords = false,
                                   const std::set<std::string>& ignored = {})
{
    World world(walk.setup);
    Failure failure;
    for (std::size_t i = 0; i < walk.steps.size(); ++i)
    {
        std::string said;
        const std::vector<Violation> violations = world.Play(walk.steps[i], static_cast<int>(i), said);
        if (keepWords)
            failure.words.push_back(said);
        for (const Violation& violation : violations)
            if (!ignored.count(violation.kind))
            {
                failure.act = static_cast<int>(i);
                failure.violation = violation;
                return failure;
            }
    }
    return std::nullopt;
}

// The shortest walk found that still fails with the same kind: cut after the failing act, then chunks
// dropped, halves first, then acts one by one, each try played from scratch.
inline Walk Shrink(Walk walk, const std::string& kind, const std::set<std::string>& ignored = {},
                   int budget = 400)
{
    const auto fails = [&](const Walk& tried)
    {
        --budget;
        const std::optional<Failure> failure = Play(tried, false, ignored);
        return failure && failure->violation.kind == kind;
    };
    if (const std::optional<Failure> first = Play(walk, false, ignored))
        walk.steps.resize(static_cast<std::size_t>(first->act) + 1);
    for (std::size_t chunk = walk.steps.size() / 2; chunk >= 1 && budget > 0; chunk /= 2)
    {
        for (std::size_t from = 0; from + chunk <= walk.steps.size() && budget > 0;)
        {
            Walk tried = walk;
            tried.steps.erase(tried.steps.begin() + static_cast<std::ptrdiff_t>(from),
                              tried.steps.begin() + static_cast<std::ptrdiff_t>(from + chunk));
            if (!tried.steps.empty() && fails(tried))
                walk = tried;
            else
                from += chunk;
        }
        if (chunk == 1)
            break;
    }
    return walk;
}

// A failed walk in words: its seed, the shortest walk, each act said.
inline std::string Report(std::uint64_t seed, const Walk& shrunk, const std::set<std::string>& ignored = {})
{
    const std::optional<Failure> failure = Play(shrunk, true, ignored);
    std::string text = "seed " + std::to_string(seed) + ": " + std::to_string(shrunk.setup.programs) +
                       " program(s), " + std::to_string(shrunk.setup.scanners) + " scanner(s)" +
                       (shrunk.setup.lastWithoutScanner ? ", the last program on no scanner" : "") + "\n";
    if (!failure)
        return text + "  (the shrunk walk passes)\n";
    for (std::size_t i = 0; i < failure->words.size(); ++i)
        text += "  " + std::to_string(i + 1) + ". " + KindName(shrunk.steps[i].kind) + ": " +
                failure->words[i] + "\n";
    text += "  -> " + failure->violation.kind + ": " + failure->violation.detail + "\n";
    // The same walk as a fixed case's steps, to keep it once it is mended.
    text += "  steps: {";
    for (std::size_t i = 0; i < shrunk.steps.size(); ++i)
        text += std::string(i ? ", " : "") + "{Kind::" + KindName(shrunk.steps[i].kind) + ", " +
                std::to_string(shrunk.steps[i].program) + ", " + std::to_string(shrunk.steps[i].a) + ", " +
                std::to_string(shrunk.steps[i].b) + "}";
    text += "}\n";
    return text;
}

} // namespace record_walk
