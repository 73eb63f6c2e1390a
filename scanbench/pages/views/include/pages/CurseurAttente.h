#pragma once

#include <QApplication>

// What a page's wait callback does on screen: the wait cursor while the scanner works, the cursor the
// operator had once it is done. A drop without a raise changes nothing. A box the work shows meanwhile
// has the normal cursor while it waits for the operator (the program's message box sees to it).
inline void CurseurAttente(bool enAttente)
{
    if (enAttente)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// The wait cursor over a view's own command, dropped however the command ends.
class CCurseurAttente
{
  public:
    CCurseurAttente() { CurseurAttente(true); }
    ~CCurseurAttente() { CurseurAttente(false); }
    CCurseurAttente(const CCurseurAttente&) = delete;
    CCurseurAttente& operator=(const CCurseurAttente&) = delete;
};
