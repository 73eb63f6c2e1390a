/*
 * Gives the measure and diagnostic displays a default body for their operations, so that a derived
 * display needs to override just the ones it shows. The commands drop their arguments and do
 * nothing. The operations that return something give a neutral answer instead: -1 for a curve,
 * null for an object, an empty string for a text. Code that drives a display must therefore accept
 * these answers as normal.
 */
#include "shell/DiagnosticInterface.h"

void CMeasuresInterface::SetRange(double, double, double, double) {}

int CMeasuresInterface::AddCurve(const CMeasureVector*, COLORREF, bool)
{
    // No curve was created. The default AddPoint() and RemoveCurve() ignore their arguments, so
    // handing this -1 on to them has no effect.
    return -1;
}

void CMeasuresInterface::ClearCurves() {}

int CMeasuresInterface::NewCurve(COLORREF, const char*)
{
    return -1;
}

void CMeasuresInterface::AddPoint(int, int, double) {}

CDib* CMeasuresInterface::CreateGraphDib(int, int)
{
    // A display without a graph has no image to give; test for null before using the result.
    return nullptr;
}

void CDiagnosticInterface::ResetDisplay(bool) {}

void CDiagnosticInterface::SetTestCheck(int, bool) {}

void CDiagnosticInterface::AddTestLine(int, const char*) {}

void CDiagnosticInterface::EnableLoad(bool) {}

void CDiagnosticInterface::EnableSave(bool) {}

void CDiagnosticInterface::EnableSaveCD(bool) {}

void CDiagnosticInterface::EnableEdit(bool) {}

void CDiagnosticInterface::EnableReset(bool) {}

void CDiagnosticInterface::EnableExtraCommand(bool) {}

void CDiagnosticInterface::EnableTestSelection(bool) {}

void CDiagnosticInterface::EnableRun(bool) {}

void CDiagnosticInterface::EnableAbort(bool) {}

void CDiagnosticInterface::EnableVerdictReset(bool) {}

void CDiagnosticInterface::EnableReject(bool) {}

void CDiagnosticInterface::EnableAccept(bool) {}

void CDiagnosticInterface::EnableHelp(bool) {}

void CDiagnosticInterface::EnableResults(bool) {}

void CDiagnosticInterface::SetTitleText(const char*) {}

void CDiagnosticInterface::SetVersionText(const char*) {}

void CDiagnosticInterface::SetStateText(const char*) {}

void CDiagnosticInterface::SetInstructionText(const char*) {}

void CDiagnosticInterface::SetResultText(const char*) {}

void CDiagnosticInterface::SetAdviceText(const char*) {}

void CDiagnosticInterface::SetExtraText(const char*) {}

void CDiagnosticInterface::AddLogLine(const char*) {}

void CDiagnosticInterface::AddLogLineColour(int, int, const char*) {}

void CDiagnosticInterface::ShowHelp(const char*) {}

void CDiagnosticInterface::ReplaceLastLogLine(const char*) {}

void CDiagnosticInterface::Reserved34() {}

void CDiagnosticInterface::Reserved35() {}

const char* CDiagnosticInterface::Donne_TexteAffichage()
{
    // An empty literal and not null, so that a caller can build a string from it without a test.
    return "";
}

void CDiagnosticInterface::RemoveCurve(int) {}

CProgressInterface* CDiagnosticInterface::Donne_ProgressCtrl()
{
    // Unlike the text above, this can be null, and ShowProgress() does not change that.
    return nullptr;
}

void CDiagnosticInterface::ShowProgress(bool) {}
