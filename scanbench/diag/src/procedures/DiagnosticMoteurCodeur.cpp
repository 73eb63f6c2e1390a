/*
 * Runs the film motor once in each direction and judges the encoder records; the slide carrier
 * type is handed to TestCodeurDiapo instead. A pass sends the resolution and set-points, lets the
 * motor turn, switches it off, and then has JugeRunCodeur read, draw and judge the run. The
 * judgements, the last log line and ok build up over both passes and feed the measures and the
 * verdict. A return of -1 means a command failed, 0 that a verdict was given.
 */
#include "DiagnosticMoteur.h"
#include "toolbase/FonctionsChaines.h"

#include "diag/AnalyseMoteur.h"
#include "diag/ResultatsProcedures.h"

#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"

#include <array>
#include <memory>

namespace
{

constexpr int ECHANTILLONS = 3000;
constexpr int TYPE_DIAPO = 3;

} // namespace

int CDiagnostic::EncoderTest(HWND)
{
    CScannerTq4400& scanner = *m_pScanner;
    bool ok = true;
    SetGraphRange(0, ECHANTILLONS, 0, 1500);
    if (scanner.Donne_TypePasseVue() == TYPE_DIAPO)
        return TestCodeurDiapo();
    std::array<analysemoteur::SJugementCodeur, 2> jugements;
    std::string derniere;
    for (int sens = 0; sens < 2; ++sens)
    {
        const char* mot = sens == 0 ? "Forward  " : "Backward ";
        {
            // The inner block ends the guard's life before the records are read, and covers the
            // early returns while the motor turns.
            moteur::CMoteurAllume moteur(scanner);
            const ConsignesPV consignes = moteur::Consignes(300, sens, 600, 60000, 300, 3000, 15);
            if (!scanner.GEN_Control_ResolutionScan(8) || !scanner.MT_Control_ConsignesPV(&consignes) ||
                !moteur.Allume())
                return -1;
            // 3000 * 3 / 2 makes a run of 4500 ms.
            Sleep(ECHANTILLONS * 3 / 2);
            if (!moteur.Eteint())
                return -1;
        }
        Sleep(200);
        // Forward the film carrier's encoder counts down.
        if (!moteur::JugeRunCodeur(*this, mot, sens == 0 ? RGB(128, 128, 255) : RGB(255, 128, 128), sens != 0,
                                   analysemoteur::LIMITES_PORTE_FILM,
                                   jugements[static_cast<std::size_t>(sens)], derniere, ok))
            return -1;
    }
    SaveGraphPicture(nullptr, nullptr);
    moteur::MesuresCodeur(*this, jugements[0], jugements[1]);
    moteur::Conclut(*this, ok, ok ? std::string(resultats::OK) : derniere);
    return 0;
}
