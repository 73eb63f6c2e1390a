/*
 * Checks that a display which overrides nothing can still be driven through every kind of call.
 * The calls go through a reference to the base class, as a diagnostic would make them, and the
 * results are compared with the neutral answers of the default bodies.
 */
#include "shell/DiagnosticInterface.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Left empty on purpose: it also proves at compile time that no operation is pure virtual.
class Silent : public CDiagnosticInterface
{
};

TEST(DiagnosticInterfaceTest, DisplayThatOverridesNothingAnswersEveryOperationHarmlessly)
{
    Silent display;
    CDiagnosticInterface& d = display;
    d.SetRange(0, 1, 0, 1023);
    // A null curve is accepted because the default body never looks at it.
    EXPECT_EQ(d.AddCurve(nullptr, 0x00C000, true), -1);
    d.ClearCurves();
    EXPECT_EQ(d.NewCurve(0xFF0000, "curve"), -1);
    d.AddPoint(0, 1, 2.0);
    EXPECT_EQ(d.CreateGraphDib(100, 50), nullptr);
    d.ResetDisplay(true);
    d.SetTestCheck(3, true);
    d.AddTestLine(3, "test");
    for (bool on : {true, false})
    {
        d.EnableLoad(on);
        d.EnableSave(on);
        d.EnableSaveCD(on);
        d.EnableEdit(on);
        d.EnableReset(on);
        d.EnableExtraCommand(on);
        d.EnableTestSelection(on);
        d.EnableRun(on);
        d.EnableAbort(on);
        d.EnableVerdictReset(on);
        d.EnableReject(on);
        d.EnableAccept(on);
        d.EnableHelp(on);
        d.EnableResults(on);
        d.ShowProgress(on);
    }
    for (const char* text : {"text", ""})
    {
        d.SetTitleText(text);
        d.SetVersionText(text);
        d.SetStateText(text);
        d.SetInstructionText(text);
        d.SetResultText(text);
        d.SetAdviceText(text);
        d.SetExtraText(text);
        d.AddLogLine(text);
        d.AddLogLineColour(16, 1, text);
        d.ShowHelp(text);
        d.ReplaceLastLogLine(text);
    }
    d.Reserved34();
    d.Reserved35();
    // ASSERT stops the test here on null, since the next line builds a std::string from the
    // pointer.
    ASSERT_NE(d.Donne_TexteAffichage(), nullptr);
    EXPECT_EQ(std::string(d.Donne_TexteAffichage()), "");
    d.RemoveCurve(0);
    EXPECT_EQ(d.Donne_ProgressCtrl(), nullptr);
}

} // namespace
