/*
 * Keeps one process-wide dialog pointer in an atomic; storing a new one returns the previous one.
 */
#include "toolbase/ComConfigDialog.h"

#include <atomic>

namespace
{
std::atomic<IComConfigDialog*> g_dialog{nullptr};
}

IComConfigDialog* Donne_ComConfigDialog()
{
    return g_dialog.load();
}

IComConfigDialog* Affecte_ComConfigDialog(IComConfigDialog* dialog)
{
    return g_dialog.exchange(dialog);
}
