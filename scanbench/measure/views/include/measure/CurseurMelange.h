#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QSlider>

#include <algorithm>
#include <functional>
#include <utility>

// The slider's range, with the page a click on its track moves by as the system's slider control gives it
// by default: a fifth of the range, at least one step (Qt's own page of 10 would jump a 0..8 slider to its
// end).
inline void AffecteIntervalle(QSlider& curseur, int minimum, int maximum)
{
    curseur.setRange(minimum, maximum);
    curseur.setPageStep(std::max(1, (maximum - minimum) / 5));
}

// The system control's "released capture": the slider acts when the mouse lets it go, at the end of a drag
// or of a click on its track; a key or the wheel moves the thumb alone.
class RelacheSouris : public QObject
{
  public:
    RelacheSouris(QSlider& curseur, std::function<void()> action)
        : QObject(&curseur), m_Curseur(curseur), m_Action(std::move(action))
    {
        QObject::connect(&curseur, &QSlider::sliderReleased, this, [this] { m_Action(); });
        curseur.installEventFilter(this);
    }

    bool eventFilter(QObject* objet, QEvent* evenement) override
    {
        if (objet != &m_Curseur || evenement->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(evenement)->button() != Qt::LeftButton || m_Curseur.isSliderDown())
            return false;
        // A click on the track: the slider takes the release first, then the page acts on where it stands.
        static_cast<QObject&>(m_Curseur).event(evenement);
        m_Action();
        return true;
    }

  private:
    QSlider& m_Curseur;
    std::function<void()> m_Action;
};
