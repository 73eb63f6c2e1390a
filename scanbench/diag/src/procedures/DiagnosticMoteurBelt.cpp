// The APS belt test: the film drive moved stop by stop while the bright band the film gate leaves
// on the CCD line is located at each stop.
#include "DiagnosticMoteur.h"

#include "diag/Diagnostic.h"

#include "measure/MeasureImage.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <memory>

namespace
{

constexpr std::uint8_t RESOLUTION_MOYENNE = 2;
constexpr int FILTRE_NEGATIF = 3;
constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint32_t REGISTRE_LEDS = 0;
constexpr std::uint32_t LEDS_ALLUMEES = 255;
// With PAS this gives 250 stops, ordered from 0 up to 49800; the loop ends before 50000 itself is
// ordered.
constexpr int COURSE = 50000;
constexpr int PAS = 200;
constexpr double NIVEAU_BANDE = 0.75;
constexpr DWORD EXTINCTION_LAMPE_MS = 240000;

// Traces and returns -1 so that a caller can fail in one statement. It leaves the verdict alone: a
// path that must reject the test calls SetStateRejected itself.
int Echoue(const char* texte)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", texte);
    return -1;
}

} // namespace

// Sends the scan resolution and the set-points before it touches the motor. 'F' and 'R' switch the
// motor on; another letter, such as the 'S' of TestBelt, switches it off. The caller's set-points
// are copied, or defaults taken when the pointer is null, and the direction in the copy is
// overwritten from the letter: 1 for 'R', otherwise 0.
int CDiagnostic::StartMotor(char sens, const ConsignesPV* consignes)
{
    ConsignesPV record = consignes ? *consignes : moteur::Consignes(300, 0, 800, 60000, 300, 3000, 15);
    record.dwDirection = sens == 'R' ? 1 : 0;
    // Unlike plain Echoue, a failure here also rejects the test.
    const auto echec = [this](const char* texte)
    {
        Echoue(texte);
        SetStateRejected(true);
        return -1;
    };
    if (!m_pScanner->GEN_Control_ResolutionScan(RESOLUTION_MOYENNE))
        return echec("GEN_Control_ResolutionScan(GEN_SCANRES_SCANMR) Failed");
    if (!m_pScanner->MT_Control_ConsignesPV(&record))
        return echec("MT_Control_ConsignesPV() Failed");
    if (sens == 'F' || sens == 'R')
    {
        if (!m_pScanner->MT_Control_Allume(255, 0))
            return echec("MT_Control_Allume() Failed");
    }
    else if (!m_pScanner->MT_Control_Eteint())
        return echec("MT_Control_Eteint() Failed");
    return 0;
}

int CDiagnostic::TestBelt()
{
    CGestionDonnees* gestion = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    if (!gestion)
        return Echoue("TestBelt: no scanner");
    if (!m_pScanner->SRAM_Control_Ecriture_LutLin(1.0, 0))
        return Echoue("SRAM_Control_Ecriture_LutLin(1.0) failed !!!");
    if (!m_pScanner->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_LEDS, LEDS_ALLUMEES))
        return Echoue("SPI_Control_EcritureReg() failed !!!");
    if (!m_pScanner->FL_Control_Lampe(static_cast<std::uint32_t>(gestion->Donne_MillivoltsNegatif()), false,
                                      0))
        return Echoue("FL_Control_Lampe() Failed");
    if (!m_pScanner->CTL_PositionFiltre(FILTRE_NEGATIF, true, true))
        return Echoue("CTL_PositionFiltre() failed !!!");
    SetGraphRange(0, COURSE / PAS, 0, 3000);
    // 'S' loads the resolution and the default set-points with the motor switched off, ahead of
    // the position orders that move the film from here on.
    StartMotor('S', nullptr);
    if (!m_pScanner->MT_Control_PositionZero())
    {
        Echoue("MT_Control_PositionZero() Failed");
        SetStateRejected(true);
        return -1;
    }

    // The graph receives plain pointers to these two vectors, so they live in a shared object
    // handed to GardeObjet rather than on this function's stack.
    auto bornes = std::make_shared<std::array<CMeasureVector, 2>>();
    GardeObjet(bornes);
    auto& [basses, hautes] = *bornes;
    basses.Affecte_Nom("LOW");
    hautes.Affecte_Nom("HIGH");
    // The empty line gives the progress text below a line of its own to replace.
    Log("", __FILE__, __LINE__);
    CMeasureImage somme;
    for (int position = 0; position < COURSE; position += PAS)
    {
        if (LaunchAcquisition(RESOLUTION_MOYENNE, 0, 40, 5992, 6000, 0, 0, 0, 64, 64, 64, 12450, 12200, 11600,
                              5000, 13000, 13025, nullptr, nullptr, nullptr, nullptr, &somme) != 0)
            return Echoue("DIAG_AcquisitionBufferRGB('Diag-') failed)");
        int gauche = 0;
        int droite = 0;
        // The picture is reduced to one mean per column, and the two edges of the band are looked
        // for in that profile with the 0.75 level.
        somme.Donne_MoyenneParColonne().FindLevelBounds(NIVEAU_BANDE, gauche, droite);
        basses.Ajoute(gauche);
        hautes.Ajoute(droite);
        // The percentage is an integer division plus one: position 0 shows 1, and the last stop,
        // 49800, gives 99 + 1 = 100. Without an interface the scan runs on with no progress text.
        if (m_pInterface)
            m_pInterface->ReplaceLastLogLine(
                FormateTexte("Scanning:%03d%% Low/High: %4d/%4d", position * 100 / COURSE + 1, gauche, droite)
                    .c_str());
        if (!m_pScanner->MT_Control_Position(position))
        {
            Echoue("MT_Control_Position() Failed");
            SetStateRejected(true);
            return -1;
        }
        // This pause lies between the move and the acquisition of the next pass, which would
        // otherwise start right after the order.
        Sleep(250);
    }
    Log(FormateTexte("high Min/Max: %4.lf/%4.lf", hautes.Donne_Minimum(), hautes.Donne_Maximum()), __FILE__,
        __LINE__);
    Log(FormateTexte("Low  Min/Max: %4.lf/%4.lf", basses.Donne_Minimum(), basses.Donne_Maximum()), __FILE__,
        __LINE__);
    AddGraphCurve(&basses, RGB(255, 0, 0), false);
    AddGraphCurve(&hautes, RGB(0, 0, 255), false);
    if (!m_pScanner->FL_Control_Lampe(0, false, EXTINCTION_LAMPE_MS))
        return Echoue("FL_Control_Lampe() Failed");
    // The curves are the technician's to judge: the verdict adds no text of its own.
    SetStateAccepted(true);
    return 0;
}
