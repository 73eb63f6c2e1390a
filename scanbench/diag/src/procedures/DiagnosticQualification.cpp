/*
 * Finishes tests that need the operator's eye or a long run, and picks the sheet that shows their
 * measures. AfficheMesures looks up the test number in a table and passes the sheet to the
 * operator interface. The infrared and viewer steps call it before setting their final state,
 * while the endurance step keeps starting scan cycles until its end time.
 */
#include "diag/Diagnostic.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace
{

constexpr int TABLE_IR_BRUT = 4;
constexpr int TABLE_IR_RECONSTRUIT = 5;
constexpr int TEST_VISIONNEUSE = 265;
constexpr DWORD ATTENTE_CYCLE_MS = 1000;
constexpr const char* CONSEIL_QUALIFIER = "Qualifying this test please...";

struct SFeuille
{
    // An initializer_list does not own its elements. They last here because the static table is
    // initialised in place; a row assigned later from a braced list would point to elements
    // already gone.
    std::initializer_list<int> tests;
    unsigned genre;
    const char* legende;
};

// The numbers on sheet 3 are those that DiagnosticRayure.cpp registers for EvalueAspk; one added
// there needs its place here, or AfficheMesures shows nothing for it.
const SFeuille FEUILLES[] = {
    {{35, 72, 100, 47, 77, 103}, 5, "Sharpness"},
    {{38, 46, 76, 102, 154, 168, 188}, 6, "Sharpness and CoeffG calculation"},
    {{57, 83, 107, 128, 158, 175, 190, 201, 227, 239, 252, 263}, 3, "Automatic Dust and Defect Removal"},
    {{265}, 1, "Image Viewer"},
    {{275}, 14, "Filter Tune"},
    {{290}, 16, "Debug Autofocus"},
    {{291, 292, 296, 297, 299, 300}, 0, "IR Image"},
    {{301}, 9, "120 Vertical Offset"},
    {{48}, 11, "135 Offset Dx Interfaces"},
};

std::time_t Maintenant()
{
    return std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
}

} // namespace

// The two outputs are written only when the number is found.
bool CDiagnostic::FeuilleMesures(int test, unsigned& genre, std::string& legende)
{
    for (const SFeuille& feuille : FEUILLES)
        for (int id : feuille.tests)
            if (id == test)
            {
                genre = feuille.genre;
                legende = feuille.legende;
                return true;
            }
    return false;
}

// Does nothing without an image or a tool to show, except for the viewer test, which opens its
// sheet regardless.
void CDiagnostic::AfficheMesures(HWND parent)
{
    unsigned genre = 0;
    std::string legende;
    if ((m_nId != TEST_VISIONNEUSE && m_vImagesMesure.empty() && Donne_Outils().empty()) ||
        !FeuilleMesures(m_nId, genre, legende))
        return;
    m_pManager->Donne_Operateur().AfficheMesures(*this, genre, legende, parent);
}

// Stretches the raw infrared photo to the range 0 to 255 and shows it if the result is usable.
// With no photo the test still ends in the qualify state.
LRESULT CDiagnostic::QualifieImageIR(HWND fenetre)
{
    if (CDib* infrarouge = GetPhoto(TABLE_IR_BRUT, 0))
    {
        CMeasureImage rouge(*infrarouge, 'R');
        rouge.Normalize(0, 255);
        CDib* etiree = rouge.CreateDib();
        SetPhoto(TABLE_IR_RECONSTRUIT, 0, etiree);
        if (etiree && etiree->IsOK())
        {
            m_vImagesMesure.push_back({m_strNom, etiree});
            AfficheMesures(fenetre);
        }
    }
    m_strConseil = CONSEIL_QUALIFIER;
    SetStateQualify();
    return 0;
}

LRESULT CDiagnostic::VisualiseImages(HWND fenetre)
{
    AfficheMesures(fenetre);
    Log("Done", __FILE__, __LINE__);
    SetStateAccepted(true);
    return 0;
}

LRESULT CDiagnostic::CycleEndurance(HWND)
{
    char texte[128];
    // The counter is logged before it grows: starting from 0, the third call writes "Cycle 2", and
    // the closing line then says 3.
    std::snprintf(texte, sizeof texte, "Cycle %d", m_nCyclesEndurance++);
    Log(texte, __FILE__, __LINE__);
    // The time is checked between cycles only, so the last one may finish after the end time.
    if (m_FinEndurance >= Maintenant())
    {
        Sleep(ATTENTE_CYCLE_MS);
        StartScanCycle();
        return 0;
    }
    const std::time_t maintenant = Maintenant();
    std::tm local{};
    localtime_r(&maintenant, &local);
    char heure[96];
    std::strftime(heure, sizeof heure, "%A, %B %d, %Y %H:%M:%S", &local);
    Log(std::string("Stop on ") + heure, __FILE__, __LINE__);
    std::snprintf(texte, sizeof texte, "After %d cycles(s)", m_nCyclesEndurance);
    Log(texte, __FILE__, __LINE__);
    // The last cycle began before the end time, so its scan rewound the film into the carrier for a next
    // prescan: the end of the run takes it out, or the next test would scan it.
    m_pScanner->AbortAndEject();
    m_strConseil = CONSEIL_QUALIFIER;
    SetStateQualify();
    return 0;
}
