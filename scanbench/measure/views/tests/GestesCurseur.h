#pragma once

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The ways an operator moves a blend slider, each from its thumb in the middle of the range. A gesture of two
// halves has not ended after the first: a drag's button still down, or a key before a click. `agit`: the page
// acts on the thumb once the gesture ends (the mouse let the slider go); otherwise the thumb moves alone.
struct GesteCurseur
{
    const char* nom;
    void (*debut)(QSlider&);
    void (*fin)(QSlider&);
    bool agit;
};

namespace gestes_curseur
{

inline QPoint Milieu(const QSlider& curseur)
{
    return curseur.rect().center();
}

inline QPoint BoutDroit(const QSlider& curseur)
{
    return {curseur.width() - 2, curseur.height() / 2};
}

inline void Saisit(QSlider& curseur)
{
    QTest::mousePress(&curseur, Qt::LeftButton, Qt::NoModifier, Milieu(curseur));
    QTest::mouseMove(&curseur, BoutDroit(curseur));
}

inline void Lache(QSlider& curseur)
{
    QTest::mouseRelease(&curseur, Qt::LeftButton, Qt::NoModifier, BoutDroit(curseur));
}

// On the track left of the thumb: a page step down.
inline void CliqueRail(QSlider& curseur)
{
    QTest::mouseClick(&curseur, Qt::LeftButton, Qt::NoModifier, {3, curseur.height() / 2});
}

// On the track right of the thumb: a page step up.
inline void CliqueRailDroit(QSlider& curseur)
{
    QTest::mouseClick(&curseur, Qt::LeftButton, Qt::NoModifier, {curseur.width() - 3, curseur.height() / 2});
}

inline void Fleche(QSlider& curseur)
{
    QTest::keyClick(&curseur, Qt::Key_Right);
}

inline void Molette(QSlider& curseur)
{
    const QPointF ou = Milieu(curseur);
    QWheelEvent cran(ou, curseur.mapToGlobal(ou), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&curseur, &cran);
}

} // namespace gestes_curseur

inline const GesteCurseur GESTES_CURSEUR[] = {
    {"drag and release", gestes_curseur::Saisit, gestes_curseur::Lache, true},
    {"click on the track", gestes_curseur::CliqueRail, nullptr, true},
    {"arrow key", gestes_curseur::Fleche, nullptr, false},
    {"wheel", gestes_curseur::Molette, nullptr, false},
    {"arrow key, then a click on the track", gestes_curseur::Fleche, gestes_curseur::CliqueRailDroit, true},
};

// The blend's box at a step: its percentage, "%d%%".
inline std::string PourcentAffiche(int pas)
{
    return std::to_string(CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(pas))) + "%";
}

// Each gesture from the thumb at 4 (put there and let go): before the gesture ends the page still shows 4;
// once it ends the page shows the thumb's new step when the gesture acts, and still 4 when it moved the thumb
// alone. `montre` expects the box and the picture at a step.
inline void VerifieChaqueGeste(QSlider& curseur,
                               const std::function<void(int pas, const std::string& quand)>& montre)
{
    for (const GesteCurseur& geste : GESTES_CURSEUR)
    {
        curseur.setValue(4);
        emit curseur.sliderReleased();
        geste.debut(curseur);
        if (geste.fin)
        {
            EXPECT_NE(curseur.sliderPosition(), 4) << geste.nom;
            montre(4, std::string(geste.nom) + ", before its end");
            geste.fin(curseur);
        }
        EXPECT_NE(curseur.value(), 4) << geste.nom << ": the thumb moved";
        montre(geste.agit ? curseur.sliderPosition() : 4, geste.nom);
    }
}
