/*
 * Runs one diagnostic from the operator's start to its procedure, or a batch of them one after
 * another. Run clears the last result, marks the test as running and, for a plain test, checks the
 * film carrier before RunProcedure checks the medium where needed and calls the procedure
 * registered for the kind, or else the scan cycle. The checks share a convention: 1 goes on, 0
 * means the operator cancelled and the rejection is already recorded, -1 means the scanner did not
 * answer. RunBatch calls Run on its sub-tests and pumps messages until each has a verdict. The
 * graph and picture helpers at the end serve the procedures.
 */
#include "diag/Diagnostic.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/IniLecture.h"
#include "toolbase/NomFichierPortable.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{

constexpr int TYPE_AUCUN_PASSE_VUE = -1;
constexpr int ESSAIS_PASSE_VUE = 50;
constexpr std::size_t OCTET_TYPE_PASSE_VUE = 32;
constexpr int GENRE_MISE_A_JOUR_FIRMWARE = 4;

// One starting condition: the carrier it asks for, and the question and buttons shown for as long
// as it is not met.
struct SCondition
{
    int typeRequis; // the carrier type at byte 32 of the status; -2: any carrier
    const char* texte;
    UINT boutons;
};

constexpr int TYPE_QUELCONQUE = -2;
// CheckCarrier uses the test's condition number as the index, so the rows must keep that order:
// condition 3 waits for carrier type 0, condition 6 for type 3.
constexpr std::array<SCondition, 7> CONDITIONS = {{
    {0, "", MB_RETRYCANCEL},
    {TYPE_AUCUN_PASSE_VUE, "Please Remove any Film Carrier!", MB_RETRYCANCEL},
    {TYPE_QUELCONQUE, "Please Insert any Film Carrier!", MB_RETRYCANCEL},
    {0, "Please Insert Film Carrier 135!", MB_RETRYCANCEL | MB_ICONINFORMATION},
    {1, "Please Insert Film Carrier APS!", MB_RETRYCANCEL},
    {2, "Please Insert Film Carrier 120!", MB_RETRYCANCEL},
    {3, "Please Insert Film Carrier Slide!", MB_RETRYCANCEL},
}};

// "Any carrier" accepts every type except -1, while the row that wants the carrier removed accepts
// -1 alone.
bool ConditionSatisfaite(const SCondition& condition, int type)
{
    if (condition.typeRequis == TYPE_QUELCONQUE)
        return type != TYPE_AUCUN_PASSE_VUE;
    return type == condition.typeRequis;
}

// The kinds whose run checks the medium and starts the test's acquisition.
constexpr int GENRES_ACQUISITION[] = {30, 31, 32, 37, 43, 44, 48, 50, 56,  57,  58,
                                      59, 92, 93, 94, 95, 96, 98, 99, 100, 101, 102};

// The run's own endings: the help pages read which of them each test can meet from here.
constexpr std::array<SFinExecution, 4> FINS_EXECUTION = {{
    {eFinExecution::ScannerPerdu, resultats::SCANNER_PERDU},
    {eFinExecution::ConditionAnnulee, ""},
    {eFinExecution::MediaAnnule, ""},
    {eFinExecution::NonImplemente, resultats::NON_IMPLEMENTE},
}};

} // namespace

std::span<const SFinExecution> FinsExecution()
{
    return FINS_EXECUTION;
}

// The search result is used without a test for the end of the table, so each ending passed here
// must have its row in FINS_EXECUTION.
const SFinExecution& FinExecution(eFinExecution fin)
{
    return *std::find_if(FINS_EXECUTION.begin(), FINS_EXECUTION.end(),
                         [fin](const SFinExecution& ligne) { return ligne.fin == fin; });
}

// A batch is left out because its sub-tests go through Run and check their own conditions.
bool ControleConditionDepart(const CDiagnostic& test)
{
    return !test.IsBatch() && test.Donne_Genre() != GENRE_MISE_A_JOUR_FIRMWARE &&
           test.Donne_Condition() >= CDiagnostic::CONDITION_SANS_PASSE_VUE &&
           test.Donne_Condition() <= CDiagnostic::CONDITION_PASSE_VUE_DIAPO;
}

// Gives the same text that CheckCarrier asks with, or null for a condition that asks nothing.
const char* QuestionConditionDepart(int condition)
{
    if (condition < CDiagnostic::CONDITION_SANS_PASSE_VUE ||
        condition > CDiagnostic::CONDITION_PASSE_VUE_DIAPO)
        return nullptr;
    return CONDITIONS[static_cast<std::size_t>(condition)].texte;
}

bool DemandeMediaAvantAcquisition(int genre)
{
    return std::find(std::begin(GENRES_ACQUISITION), std::end(GENRES_ACQUISITION), genre) !=
           std::end(GENRES_ACQUISITION);
}

// Empties the queue and returns without waiting for more. The handlers called from here can change
// the state of tests, which is what the wait in RunBatch relies on.
void CDiagnostic::PumpMessages()
{
    while (platform::pump_one_message())
    {
    }
}

// Needs a manager, while the scanner, the page and the window may be missing. A return from here
// does not mean that the test is finished: the state tells that.
void CDiagnostic::Run(HWND fenetre)
{
    // A new reader on the test's own section of the constants file is made at each run, before
    // anything can ask for a parameter.
    m_pParametres =
        std::make_unique<CIniLecture>(m_pManager->Donne_FichierConstantes().c_str(), m_strSection.c_str());
    m_hFenetre = fenetre;
    if (fenetre && m_pScanner)
        m_pScanner->Affecte_FenetreClient(fenetre);
    ResetDisplay(IsInBatch());
    m_pManager->FreeTestImages();
    // The old texts go before the state changes, so that the running test does not show the result
    // of the previous run.
    m_strResultat.clear();
    m_strConseil.clear();
    m_FichiersNonGardes.clear();
    Log("< " + m_strNom + " >", __FILE__, __LINE__);
    // A useless test keeps its state and is not run; a batch sees that state and moves on.
    if (IsUseless())
        return;
    SetStateRunning();
    if (IsBatch())
    {
        RunBatch(fenetre);
        return;
    }
    if (ControleConditionDepart(*this))
    {
        const int condition = CheckStartCondition();
        if (condition == -1)
        {
            EndScannerLost();
            return;
        }
        // CheckCarrier has already recorded the rejection.
        if (condition == 0)
            return;
    }
    // Taken after the carrier check, so the time the operator needs to change the carrier is not
    // counted. A run that ended earlier, or a batch, does not reach this line.
    m_HeureDebut = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    RunProcedure();
}

void CDiagnostic::RunProcedure()
{
    const CTableProcedures::Procedure* procedure = m_pManager->Donne_Procedures().Donne(m_nGenre);
    const bool acquisition = DemandeMediaAvantAcquisition(m_nGenre);
    // A kind is unknown only if it has neither a registered procedure nor a place in the
    // acquisition list.
    if (!procedure && !acquisition)
    {
        EndNotImplemented();
        return;
    }
    if (acquisition)
    {
        // The acquisition begins again at step 0, whatever step an interrupted run had reached.
        m_nEtapeAcquisition = 0;
        if (CheckMedia() == 0)
            return;
    }
    // The acquisition kinds' own procedure is the acquisition, unless one is registered in its place.
    if (procedure)
        (*procedure)(*this);
    else
        StartScanCycle();
}

// A condition outside the range asks for nothing and counts as met.
int CDiagnostic::CheckStartCondition()
{
    if (m_nCondition < CONDITION_SANS_PASSE_VUE || m_nCondition > CONDITION_PASSE_VUE_DIAPO)
        return 1;
    return CheckCarrier(m_nCondition);
}

// Asks until the carrier is right, the operator gives up or the scanner stops answering. The code
// is used as an index unchecked, so the caller must pass a valid one.
int CDiagnostic::CheckCarrier(int code)
{
    const SCondition& condition = CONDITIONS[static_cast<std::size_t>(code)];
    for (;;)
    {
        // The status is read again on each turn, since the operator may have changed the carrier
        // while the question was open.
        std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_STATUS> status{};
        if (!m_pScanner || !m_pScanner->GEN_Status(status.data()))
        {
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "GEN_Config() failed");
            return -1;
        }
        std::int32_t type = 0;
        // Copied byte by byte because a 32-bit value inside a byte buffer need not be aligned for
        // a direct read.
        std::memcpy(&type, status.data() + OCTET_TYPE_PASSE_VUE, sizeof type);
        if (ConditionSatisfaite(condition, type))
            break;
        // Any answer other than Retry, including closing the box, counts as a cancellation.
        if (platform::message_box(condition.texte, "", condition.boutons) != IDRETRY)
        {
            m_strResultat = FinExecution(eFinExecution::ConditionAnnulee).resultat;
            SetStateRejected(true);
            UpdateInterface(false);
            return 0;
        }
    }
    // These two conditions name no particular carrier, so there is no need for the scanner object
    // to know the current one.
    if (code == CONDITION_SANS_PASSE_VUE || code == CONDITION_PASSE_VUE_QUELCONQUE)
        return 1;
    // The status already shows the right type, but the scanner object must also give its current
    // carrier. It is asked up to 50 times, without a pause here, before the scanner counts as
    // lost.
    for (int essai = 0; essai < ESSAIS_PASSE_VUE; ++essai)
        if (m_pScanner->Donne_PasseVueCourante())
            return 1;
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Donne_pPasseVueCourant() return NULL");
    return -1;
}

// Returns 1 to go on, or 0 once the refusal has been recorded. Under the slide condition, a batch
// does not ask again for the medium it last had accepted.
int CDiagnostic::CheckMedia()
{
    const bool diapoEnBatch = IsBatch() && m_nCondition == CONDITION_PASSE_VUE_DIAPO;
    if (diapoEnBatch && m_Media.Donne_Id() == m_nMediaDiapoRetenu)
        return 1;
    if (!m_pManager->Donne_Operateur().DemandeMedia(m_Media, m_hFenetre))
    {
        m_strResultat = FinExecution(eFinExecution::MediaAnnule).resultat;
        SetStateRejected(true);
        UpdateInterface(false);
        return 0;
    }
    if (diapoEnBatch)
        m_nMediaDiapoRetenu = m_Media.Donne_Id();
    return 1;
}

void CDiagnostic::EndNotImplemented()
{
    TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Not Yet implemented");
    m_strResultat = FinExecution(eFinExecution::NonImplemente).resultat;
    SetStateRejected(true);
}

void CDiagnostic::EndScannerLost()
{
    // The scanner's error is posted only when it blocks; the test is rejected in both cases.
    if (m_pScanner && m_pScanner->IsGS_ErrorBlocking())
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Message UM_GS_ERROR ('%s', '%s') envoyé",
                   m_pScanner->GetGS_ErrorText(0xFFFF).c_str(), m_pScanner->GetGS_ActionText(0xFFFF).c_str());
        m_pScanner->PostError(m_pScanner->GetGS_Error(), m_pScanner->GetGS_Action());
    }
    m_strResultat = FinExecution(eFinExecution::ScannerPerdu).resultat;
    m_strConseil = "1) switch off the scanner\n2) switch on the scanner\n3) 'Reset + Progam All'";
    SetStateRejected(true);
}

// The stop mode decides the batch's verdict: the first rejection ends it, the first acceptance
// ends it, or the whole list is run. Sub-tests the manager does not know are skipped.
void CDiagnostic::RunBatch(HWND fenetre)
{
    const CDiagBatch& batch = *m_pBatch;
    m_nMediaDiapoRetenu = 0;
    // Without resume, sub-tests accepted earlier are marked rejected, unsaved, so that the loop
    // below runs them again. With resume they stay accepted and are passed over.
    if (batch.Donne_Reprise() == 0)
        for (int position = 0; position < batch.Donne_NbSousTests(); ++position)
        {
            CDiagnostic* sousTest = m_pManager->Donne_Diagnostic(batch.Donne_SousTest(position));
            if (sousTest && sousTest->IsAccepted())
            {
                sousTest->SetStateRejected(false);
                PumpMessages();
            }
        }

    for (int position = 0; position < batch.Donne_NbSousTests(); ++position)
    {
        CDiagnostic* sousTest = m_pManager->Donne_Diagnostic(batch.Donne_SousTest(position));
        if (!sousTest)
            continue;
        if (!sousTest->IsAccepted())
        {
            // The sub-test becomes the current test while it runs, so that the page follows it;
            // the batch takes the place back afterwards.
            m_pManager->Affecte_TestCourant(sousTest->Donne_Id());
            sousTest->Affecte_BatchCourant(m_nId);
            sousTest->Run(fenetre);
            // Run can return while the scanner is still working or a verdict is awaited from the
            // operator. The messages that bring the verdict are handled here, with a rest of 100
            // ms between rounds.
            while (!sousTest->IsAccepted() && !sousTest->IsRejected() && !sousTest->IsUseless())
            {
                PumpMessages();
                Sleep(100);
            }
            // Undone before the stop modes are looked at, because those can leave the method.
            sousTest->Affecte_BatchCourant(-1);
            m_pManager->Affecte_TestCourant(m_nId);
        }
        if (batch.Donne_ModeArret() == CDiagBatch::ARRET_SUR_REJET && sousTest->IsRejected())
        {
            m_strResultat = sousTest->Donne_Nom() + " " + sousTest->Donne_Resultat();
            SetStateRejected(true);
            return;
        }
        if (batch.Donne_ModeArret() == CDiagBatch::ARRET_SUR_ACCEPTATION && sousTest->IsAccepted())
        {
            m_strResultat = resultats::OK;
            SetStateAccepted(true);
            // One success is enough for this mode, so the other sub-tests are marked accepted too,
            // including those that were not run.
            for (int autre = 0; autre < batch.Donne_NbSousTests(); ++autre)
                if (CDiagnostic* test = m_pManager->Donne_Diagnostic(batch.Donne_SousTest(autre)))
                    test->SetStateAccepted(false);
            return;
        }
    }
    // Reached only when no sub-test was accepted, since the first acceptance returns from inside
    // the loop.
    if (batch.Donne_ModeArret() == CDiagBatch::ARRET_SUR_ACCEPTATION)
    {
        m_strResultat = resultats::FAIL;
        SetStateRejected(true);
        return;
    }
    // With stop on rejection this means that nothing was rejected; in a mode without a stop it is
    // reached whatever the sub-tests gave.
    m_strResultat = resultats::OK;
    SetStateAccepted(true);
}

// The file and line are those of the caller, so the trace points to the step that logged. Without
// a page the text still reaches the trace.
void CDiagnostic::Log(const std::string& texte, const char* fichier, int ligne)
{
    if (m_pInterface)
        m_pInterface->AddLogLine(texte.c_str());
    TraceDebug(GetTracer(), "SCANBenchDiag", fichier, ligne, "[DIAG] %s", texte.c_str());
}

void CDiagnostic::LogWithColour(int couleur, const std::string& texte, const char* fichier, int ligne)
{
    if (m_pInterface)
        m_pInterface->AddLogLineColour(couleur, 1, texte.c_str());
    TraceDebug(GetTracer(), "SCANBenchDiag", fichier, ligne, "[DIAG] %s", texte.c_str());
}

void CDiagnostic::ResetDisplay(bool dansBatch)
{
    if (m_pInterface)
        m_pInterface->ResetDisplay(dansBatch);
}

void CDiagnostic::SetGraphRange(double xMin, double xMax, double yMin, double yMax)
{
    if (!m_pInterface)
        return;
    m_pInterface->SetRange(xMin, xMax, yMin, yMax);
    // Kept for SaveGraphPicture, which sizes its picture from the range.
    m_nLargeurGraphe = static_cast<int>(xMax - xMin);
    // The vertical range may be given from top to bottom: 100 to 0 still gives a height of 100.
    m_nHauteurGraphe = static_cast<int>(std::fabs(yMax - yMin));
}

int CDiagnostic::AddGraphCurve(const CMeasureVector* valeurs, COLORREF couleur, bool echelleAuto)
{
    if (!m_pInterface)
        return -1;
    return m_pInterface->AddCurve(valeurs, couleur, echelleAuto);
}

bool CDiagnostic::SaveGraphPicture(const char* nom, const char* dossier)
{
    if (!m_pInterface)
        return false;
    // The range gives the size in pixels, with 1000 by 800 as the minimum: a range of 4096 by 500
    // gives 4096 by 800.
    const int largeur = m_nLargeurGraphe > 1000 ? m_nLargeurGraphe : 1000;
    const int hauteur = m_nHauteurGraphe > 800 ? m_nHauteurGraphe : 800;
    std::unique_ptr<CDib> image(m_pInterface->CreateGraphDib(largeur, hauteur));
    if (!image)
        return false;
    const std::string fichier = NomFichierPortable(nom ? nom : m_strNom);
    // The folder is joined as it is, so it must end with its separator. Without a folder the name
    // comes from GetResultFileName.
    const std::string chemin =
        dossier ? std::string(dossier) + fichier + ".jpg" : GetResultFileName(fichier) + ".jpg";
    const bool ecrit = GardeJpeg(chemin, *image);
    if (!ecrit)
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "SauveJpeg(%s) failed", chemin.c_str());
    return ecrit;
}

bool CDiagnostic::SaveMeasureImage(const CMeasureImage& image, const std::string& chemin)
{
    std::unique_ptr<CDib> dib(image.CreateDib());
    if (!dib)
        return false;
    const bool ecrit = GardeJpeg(chemin, *dib);
    if (!ecrit)
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "SauveJpeg(%s) failed", chemin.c_str());
    return ecrit;
}

// Returns 1 on a match, 0 on a difference and -1 if the configuration could not be read; in that
// last case position is left unchanged.
int CDiagnostic::CheckScsiSwitchPosition(int attendue, int& position)
{
    std::array<std::uint8_t, 52> config{};
    if (!m_pScanner || !m_pScanner->GEN_Config(config.data()))
        return -1;
    position = config[1];
    return position == attendue ? 1 : 0;
}
