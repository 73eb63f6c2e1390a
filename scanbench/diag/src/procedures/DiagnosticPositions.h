#pragma once

#include "diag/Diagnostic.h"
#include "toolbase/FonctionsChaines.h"

#include <memory>
#include <string>

namespace platform
{
class DrawingSurface;
}

// What the evaluations of positions share: their parameters, their learned values and their verdicts.
namespace positions
{

// The diagnostic settings file, where calibrations keep what they learned.
std::string FichierReglagesDiag();
// The program's settings file.
std::string FichierProgramme();
// The section of the program's settings holding a test target's expected values for the topic (1 135,
// 2 APS, 3 120, 4 slides), empty for the others; its values read (the default when missing) and written
// (a failed write traced).
std::string SectionValeursAttendues(int theme);
int LitValeurAttendue(const std::string& section, const char* cle, int defaut);
double LitValeurAttendue(const std::string& section, const char* cle, double defaut);
void EcritValeurAttendue(const std::string& section, const char* cle, int valeur);
void EcritValeurAttendue(const std::string& section, const char* cle, double valeur);

// A parameter of the test's section of the constants file.
int Constante(const CDiagnostic& test, const char* cle, int defaut);
double Constante(const CDiagnostic& test, const char* cle, double defaut);
// The same, overridden by the test's section of the settings file.
int Reglage(const CDiagnostic& test, const char* cle, int defaut);
void EcritReglage(const CDiagnostic& test, const char* cle, int valeur);

// The text in front of the result text, then the state (saved) and the display.
void Conclut(CDiagnostic& test, const std::string& devant, bool accepte);

// A cross of two dashed blue segments, as the detection pictures show a found point.
void CroixPointillee(platform::DrawingSurface& surface, CPoint centre);
// The picture as a JPEG of quality 95, its folder made; false (traced, and said by the test) when it was
// not written.
bool SauveJpeg(CDiagnostic& test, const std::string& chemin, const CDib& image);

// A copy of the picture turned by a multiple of 90 degrees; null without a picture.
std::unique_ptr<CDib> CopieTournee(const CDib* image, int degres);

constexpr int CATEGORIE_CAL = 1;
constexpr int CATEGORIE_CHK = 2;
constexpr int CATEGORIE_VAL = 3;

constexpr int TABLE_PRESCAN = 0;
constexpr int TABLE_SCAN_BRUT = 1;
constexpr int TABLE_SCAN = 3;
constexpr int TABLE_IR_RECONSTRUIT = 5;

// The evaluations of each part, registered by test id.
void EnregistreCroix(CDiagnosticManager& manager);
void EnregistreDiapo(CDiagnosticManager& manager);
void EnregistreCalibrations(CDiagnosticManager& manager);
void EnregistreBords(CDiagnosticManager& manager);
void EnregistreCodeur(CDiagnosticManager& manager);

} // namespace positions
