/*
 * Adds one row per module to the list, with its number under Qt::UserRole, and returns a
 * parentless box that takes over the list.
 */
#include "pages/ModulesSpiVue.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

QGroupBox* GroupeModulesSpi(QListWidget& liste, const std::vector<SModuleSpi>& modules)
{
    for (const SModuleSpi& module : modules)
    {
        auto* ligne = new QListWidgetItem(QString::fromStdString(module.nom), &liste);
        ligne->setData(Qt::UserRole, module.numero);
    }
    auto* groupe = new QGroupBox("Modules");
    (new QVBoxLayout(groupe))->addWidget(&liste);
    return groupe;
}
