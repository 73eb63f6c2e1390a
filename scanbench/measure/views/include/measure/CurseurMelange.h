#pragma once

#include <QSlider>

#include <algorithm>

// A blend slider acts once each move ends: a drag at its release, a click on the
// track, a key or the wheel at once, so the thumb never shows a step the picture does not.
// The action reads the slider's position, already moved when a key or a click calls it.
// The slider's range, with the page a click on its track moves by as the system's slider control gives it
// by default: a fifth of the range, at least one step (Qt's own page of 10 would jump a 0..8 slider to its
// end).
inline void AffecteIntervalle(QSlider& curseur, int minimum, int maximum)
{
    curseur.setRange(minimum, maximum);
    curseur.setPageStep(std::max(1, (maximum - minimum) / 5));
}

template <class Action> void ConnecteFinDeMouvement(QSlider& curseur, QObject& contexte, Action action)
{
    QObject::connect(&curseur, &QSlider::sliderReleased, &contexte, action);
    QObject::connect(&curseur, &QSlider::actionTriggered, &contexte,
                     [&curseur, action](int)
                     {
                         if (!curseur.isSliderDown())
                             action();
                     });
}
