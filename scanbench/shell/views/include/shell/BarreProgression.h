#pragma once

#include "shell/DiagnosticInterface.h"

#include <QProgressBar>

// A progress bar the engine and the firmware loader move through the display interface. A new bar starts as
// Win32's does: range 0 to 100, at 0.
class CBarreProgression : public QProgressBar, public CProgressInterface
{
  public:
    explicit CBarreProgression(QWidget* parent = nullptr) : QProgressBar(parent)
    {
        setRange(0, 100);
        setValue(0);
    }

    void SetRange(int lower, int upper) override { setRange(lower, upper); }
    void GetRange(int& lower, int& upper) const override
    {
        lower = minimum();
        upper = maximum();
    }
    int SetPos(int position) override
    {
        const int previous = value();
        setValue(position);
        return previous;
    }
    int GetPos() const override { return value(); }
};
