#pragma once

#include "diag/AnalyseMoteur.h"
#include "diag/Diagnostic.h"

#include "link/ConsignesPV.h"

#include <cstdint>
#include <string>
#include <vector>

class CScannerTq4400;

// What the film motor, encoder and slide carrier procedures share.
namespace moteur
{

constexpr int GS_SURCOUPLE = 0x4002;

// A failed scanner command: traced at Error level, the test rejected.
void Echec(CDiagnostic& test, const char* texte);

ConsignesPV Consignes(int pwm, int direction, int consigne, int ki, int kp, int kd, int debut);

// Once a procedure switched the film motor on, every way out switches it off again; a failing
// switch-off is traced.
class CMoteurAllume
{
  public:
    explicit CMoteurAllume(CScannerTq4400& scanner) : m_Scanner(scanner) {}
    ~CMoteurAllume() { Eteint(); }
    CMoteurAllume(const CMoteurAllume&) = delete;
    CMoteurAllume& operator=(const CMoteurAllume&) = delete;

    // The motor at 255 without magnetic read; a failing order may still have started it.
    bool Allume();
    // True when the motor was off already or the order went through.
    bool Eteint();

  private:
    CScannerTq4400& m_Scanner;
    bool m_bAllume = false;
};

// The motor current samples of the interface FIFO. False when a command failed or the scanner
// reports more than the FIFO can hold (traced, the test rejected).
bool LitFifo(CDiagnostic& test, std::vector<std::uint32_t>& echantillons);

// The encoder records of the last run (count, time stamp), bounded by the driver's encoder vector.
// False when a command failed or the scanner reports more records than that (traced, rejected).
bool LitEnregistrementsCodeur(CDiagnostic& test, std::vector<std::uint32_t>& comptes,
                              std::vector<std::uint32_t>& temps, bool traceNombre);

// The verdict: the result text, Accepted or Rejected, saved.
void Conclut(CDiagnostic& test, bool accepte, const std::string& resultat);

// Reads the records of the last encoder run, draws its curves in the colour and judges them; false
// when a command failed. The judgement's lines are logged, the last one kept; ok is cleared by a
// failed check.
bool JugeRunCodeur(CDiagnostic& test, const char* mot, COLORREF couleur, bool croissants,
                   const analysemoteur::SLimitesCodeur& limites, analysemoteur::SJugementCodeur& jugement,
                   std::string& derniere, bool& ok);
// The eight measures of both directions.
void MesuresCodeur(CDiagnostic& test, const analysemoteur::SJugementCodeur& avant,
                   const analysemoteur::SJugementCodeur& arriere);

// A real or integer constant of the test's section, with its default.
double Constante(CDiagnostic& test, const char* cle, double defaut);

// The operator's Abort: the running test became Rejected.
inline bool Interrompu(const CDiagnostic& test)
{
    return test.IsRejected();
}

} // namespace moteur
