#pragma once

#include "shell/QtPaintingWait.h"

#include <QWindow>

#include <memory>

class CFermetureX11;

// The program's top-level window whose native window has that id; a window not yet made native is
// left so, as the window manager cannot name it.
QWindow* FenetreNative(WId id);

// scanbench's loop on its GUI thread for the platform while it lives (made after the application
// object): the painting wait and the message pump of QtPaintingWait, and under X11 the window
// manager's close request held as the other events are. X11 counts that request among the
// operator's input, which a painting pass leaves with the window system: the first box of the work
// would read it while the main window waits behind the box, and Qt drops it there.
class CPompeMessagesQt
{
  public:
    CPompeMessagesQt();
    ~CPompeMessagesQt();
    CPompeMessagesQt(const CPompeMessagesQt&) = delete;
    CPompeMessagesQt& operator=(const CPompeMessagesQt&) = delete;

    QtPaintingWait& Donne_Attente() { return m_Attente; }

  private:
    QtPaintingWait m_Attente;
    std::unique_ptr<CFermetureX11> m_pFermeture;
};
