#pragma once

#include <QSlider>

// A blend slider acts once each move ends: a drag at its release, a click on the
// track, a key or the wheel at once, so the thumb never shows a step the picture does not.
// The action reads the slider's position, already moved when a key or a click calls it.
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
