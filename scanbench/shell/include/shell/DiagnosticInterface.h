#pragma once

#include "platform/win_types.h"

class CDib;
class CMeasureVector;

// The progress bar a display lends to the diagnostic engine.
class CProgressInterface
{
  public:
    virtual void SetRange(int lower, int upper) = 0;
    virtual void GetRange(int& lower, int& upper) const = 0;
    // Returns the previous position.
    virtual int SetPos(int position) = 0;
    virtual int GetPos() const = 0;

  protected:
    ~CProgressInterface() = default;
};

// The measurement-chart part of a diagnostic display. Every operation has a
// default that does nothing, so a display overrides only what it shows.
// Displays are window objects owned elsewhere, never deleted through this.
class CMeasuresInterface
{
  public:
    virtual void SetRange(double xMin, double xMax, double yMin, double yMax);
    // The curve's index, -1 when none was made.
    virtual int AddCurve(const CMeasureVector* values, COLORREF colour, bool autoScaleY);
    virtual void ClearCurves();
    virtual int NewCurve(COLORREF colour, const char* name);
    virtual void AddPoint(int curve, int x, double y);
    // A picture of the chart that the caller owns, or null.
    virtual CDib* CreateGraphDib(int width, int height);

  protected:
    ~CMeasuresInterface() = default;
};

// Everything the diagnostic engine shows goes through this display: test
// lines, command states, texts, the log, help and the progress bar.
class CDiagnosticInterface : public CMeasuresInterface
{
  public:
    // A log keeps at most this many lines: the oldest goes first.
    static constexpr int kMaxLignesLog = 5000;

    virtual void ResetDisplay(bool keepLog);
    virtual void SetTestCheck(int testId, bool checked);
    virtual void AddTestLine(int testId, const char* text);
    virtual void EnableLoad(bool enable);
    virtual void EnableSave(bool enable);
    virtual void EnableSaveCD(bool enable);
    virtual void EnableEdit(bool enable);
    virtual void EnableReset(bool enable);
    virtual void EnableExtraCommand(bool enable);
    virtual void EnableTestSelection(bool enable);
    virtual void EnableRun(bool enable);
    virtual void EnableAbort(bool enable);
    virtual void EnableVerdictReset(bool enable);
    virtual void EnableReject(bool enable);
    virtual void EnableAccept(bool enable);
    virtual void EnableHelp(bool enable);
    virtual void EnableResults(bool enable);
    virtual void SetTitleText(const char* text);
    virtual void SetVersionText(const char* text);
    virtual void SetStateText(const char* text);
    virtual void SetInstructionText(const char* text);
    virtual void SetResultText(const char* text);
    virtual void SetAdviceText(const char* text);
    virtual void SetExtraText(const char* text);
    virtual void AddLogLine(const char* line);
    virtual void AddLogLineColour(int textColour, int backColour, const char* line);
    virtual void ShowHelp(const char* topic);
    virtual void ReplaceLastLogLine(const char* line);
    virtual void Reserved34();
    virtual void Reserved35();
    virtual const char* Donne_TexteAffichage();
    virtual void RemoveCurve(int curve);
    // The display's progress bar, or null.
    virtual CProgressInterface* Donne_ProgressCtrl();
    virtual void ShowProgress(bool visible);

  protected:
    ~CDiagnosticInterface() = default;
};
