#pragma once

#include <QApplication>

// What a page's wait callback does on screen: the wait cursor while the scanner works, the cursor the
// operator had once it is done. A drop without a raise changes nothing.
inline void CurseurAttente(bool enAttente)
{
    if (enAttente)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
