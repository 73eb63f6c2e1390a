#pragma once

#include "pages/DiagnosticInterface.h"

#include <QProgressBar>

#include <optional>
#include <string>

class QWidget;

// A progress bar the firmware loader moves.
class CBarreProgression final : public QProgressBar, public CProgressInterface
{
  public:
    explicit CBarreProgression(QWidget* parent = nullptr) : QProgressBar(parent) { setValue(0); }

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

// The file-open dialog of the firmware pages: Intel HEX files first, an existing file, starting at
// the current one. Nothing when cancelled.
std::optional<std::string> ChoixFichierHex(QWidget* parent, const std::string& initial);
