#include "measure/PagesMesure.h"

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"

#include "shell/MesuresSheet.h"

void EnregistrePagesMesure(CRegistrePagesMesure& registre)
{
    registre.Enregistre(ePageMesure::Image, [](CDibMesure* mesure, int, QWidget* parent)
                        { return new CDibMesureDialog(CDibMesureDialog::MODELE_IMAGE, mesure, parent); });
    registre.Enregistre(ePageMesure::DibTool, [](CDibMesure* mesure, int drapeau, QWidget* parent)
                        { return new CDibMesureDibToolDialog(mesure, drapeau != 0, parent); });
    registre.Affecte_Legende([](const CDibMesure& mesure) { return mesure.Donne_Titre(); });
}
