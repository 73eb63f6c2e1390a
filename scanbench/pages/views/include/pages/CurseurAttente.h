#pragma once

#include "pages/AttenteCommande.h"

#include <QApplication>

#include <memory>

// The views' wait callback: Qt's wait cursor over every window while the scanner works, the cursor the
// operator had once it is done. It takes off only the cursors it put on itself. A box the work shows
// meanwhile has the normal cursor while it waits for the operator (the program's message box sees to it).
inline RappelAttente CurseurAttente()
{
    return [poses = std::make_shared<int>(0)](bool enAttente)
    {
        if (enAttente)
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++*poses;
        }
        else if (*poses > 0 && QApplication::overrideCursor())
        {
            QApplication::restoreOverrideCursor();
            --*poses;
        }
    };
}
