#include "pages/CurseurAttente.h"

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

namespace curseurattentetest
{

int Curseur()
{
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
}

// The views' wait callback and a command's wait over it take off only the cursors they put on: the cursor
// another owner raised stays through a drop without a raise, a second drop and a command that never showed
// its wait.
TEST(CurseurAttenteTest, AWaitTakesOffOnlyTheCursorItPutOn)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const RappelAttente attente = CurseurAttente();
    attente(false);
    EXPECT_EQ(Curseur(), Qt::BusyCursor) << "a drop without a raise";
    attente(true);
    EXPECT_EQ(Curseur(), Qt::WaitCursor);
    attente(false);
    attente(false);
    EXPECT_EQ(Curseur(), Qt::BusyCursor) << "a second drop";
    {
        CAttenteCommande commande(CurseurAttente(), false);
        EXPECT_EQ(Curseur(), Qt::BusyCursor) << "not shown until the command asks";
    }
    EXPECT_EQ(Curseur(), Qt::BusyCursor) << "a command that never showed its wait";
    {
        CAttenteCommande commande(CurseurAttente(), false);
        commande.Montre();
        commande.Montre();
        EXPECT_EQ(Curseur(), Qt::WaitCursor);
    }
    EXPECT_EQ(Curseur(), Qt::BusyCursor) << "shown twice, taken off once";
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace curseurattentetest
