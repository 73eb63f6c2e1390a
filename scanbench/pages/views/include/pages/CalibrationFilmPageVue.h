#pragma once

#include "pages/CalibrationFilmPage.h"

#include "shell/PropertyPageSizable.h"

// The calibration films page on screen: ten framed pictures over a red hatch, each with its label.
class CCalibrationFilmPageVue : public CPropertyPageMsg
{
    Q_OBJECT

  public:
    explicit CCalibrationFilmPageVue(QWidget* parent = nullptr);
    ~CCalibrationFilmPageVue() override;

    // The frame of that control, or null.
    QWidget* Donne_Cadre(int controle) const;
};
