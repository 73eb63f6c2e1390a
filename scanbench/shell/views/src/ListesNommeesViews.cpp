/*
 * Fills a list box or a combo box from a named list of the store, showing the item names and
 * attaching their values. The box is emptied first, so an unknown list name returns false and
 * leaves it empty.
 */
#include "shell/ListesNommeesViews.h"

#include <QComboBox>
#include <QListWidget>

bool RemplitListBox(const CListesNommees& store, const std::string& list, QListWidget& box)
{
    box.clear();
    const CListeNommee* liste = store.Donne_Liste(list);
    if (!liste)
        return false;
    for (int i = 0; i < liste->Donne_NbItems(); ++i)
    {
        const CItemListeNommee* item = liste->Donne_Item(i);
        // Naming the box as parent appends the entry and gives the box its ownership.
        auto* entry = new QListWidgetItem(QString::fromStdString(item->Donne_Nom()), &box);
        entry->setData(Qt::UserRole, item->Donne_Valeur());
    }
    return true;
}

bool RemplitComboBox(const CListesNommees& store, const std::string& list, QComboBox& box)
{
    box.clear();
    const CListeNommee* liste = store.Donne_Liste(list);
    if (!liste)
        return false;
    for (int i = 0; i < liste->Donne_NbItems(); ++i)
    {
        const CItemListeNommee* item = liste->Donne_Item(i);
        // addItem keeps the value under Qt::UserRole, the role the list box uses too.
        box.addItem(QString::fromStdString(item->Donne_Nom()), item->Donne_Valeur());
    }
    return true;
}
