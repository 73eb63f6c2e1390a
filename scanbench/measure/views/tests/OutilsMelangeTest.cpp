#include "measure/OutilsMelange.h"
#include "measure/PagesMesure.h"

#include "shell/ControlId.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "GestesCurseur.h"

#include "platform/gdi_constants.h"
#include "rasterlib/Dib.h"

#include <QApplication>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace
{

CDib Plat(int niveau)
{
    CDib dib(40, 30, 24);
    dib.Fill24Bits(RGB(niveau, niveau, niveau));
    return dib;
}

int Niveau(CDibMesure& mesure)
{
    return mesure.Donne_pDib()->PixelPtrTopLeft(20, 15)[0];
}

TEST(AspkMerge, EachStepBlendsItsEighthsOfTheSecondPicture)
{
    CDib sans = Plat(0);
    CDib avec = Plat(200);
    CDibMesureAspkMerge mesure(&sans, &avec, nullptr);
    EXPECT_EQ(mesure.Donne_Pas(), 4);
    EXPECT_EQ(Niveau(mesure), 100);
    struct Cas
    {
        int pas, niveau, pourcent;
    };
    for (const Cas& cas : {Cas{0, 0, 0}, Cas{1, 25, 12}, Cas{2, 50, 25}, Cas{3, 75, 37}, Cas{4, 100, 50},
                           Cas{5, 125, 62}, Cas{6, 150, 75}, Cas{7, 175, 87}, Cas{8, 200, 100}})
    {
        mesure.Affecte_Pas(cas.pas);
        EXPECT_EQ(Niveau(mesure), cas.niveau) << cas.pas;
        EXPECT_EQ(CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(cas.pas)), cas.pourcent) << cas.pas;
    }
    EXPECT_EQ(sans.PixelPtrTopLeft(3, 3)[0], 0) << "the scans are not touched";

    CDib invalide;
    CDibMesureAspkMerge seul(&avec, &invalide, nullptr);
    for (const int pas : {0, 5, 8})
    {
        seul.Affecte_Pas(pas);
        EXPECT_EQ(Niveau(seul), 200) << pas;
    }
}

TEST(AspkMergePage, OpensAtFiftyPercentAndBlendsWhenTheThumbIsLetGo)
{
    CDib sans = Plat(0);
    CDib avec = Plat(200);
    CDibMesureAspkMerge mesure(&sans, &avec, nullptr);
    mesure.Affecte_Titre("ASPK Efficacity");
    std::vector<CDibMesure*> liste{&mesure};
    CRegistrePagesMesure registre;
    EnregistrePagesMesure(registre);
    CPropertySheetSizableScanbench feuille(3, &liste, "Measures", nullptr, registre);
    feuille.OnInitDialog();
    feuille.show();
    QApplication::processEvents();
    auto* page = dynamic_cast<CDibMesureAspkMergeDialog*>(feuille.GetPage(0));
    ASSERT_TRUE(page);
    auto* pourcent = qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureAspkMergeDialog::ID_POURCENT));
    EXPECT_EQ(pourcent->text(), "50%");
    EXPECT_EQ(Niveau(mesure), 100);
    page->Donne_Curseur()->setValue(8);
    EXPECT_EQ(Niveau(mesure), 100) << "a value set by the program is no move of the operator";
    emit page->Donne_Curseur()->sliderReleased();
    EXPECT_EQ(pourcent->text(), "100%");
    EXPECT_EQ(Niveau(mesure), 200);
    page->Donne_Curseur()->setValue(0);
    emit page->Donne_Curseur()->sliderReleased();
    EXPECT_EQ(pourcent->text(), "0%");
    EXPECT_EQ(Niveau(mesure), 0);
    EXPECT_FALSE(viewtest::grab_to_png(feuille, "aspk").empty());
}

TEST(AspkMergePage, EveryWayTheSliderMovesBlendsOnceTheMoveEnds)
{
    CDib sans = Plat(0);
    CDib avec = Plat(200);
    CDibMesureAspkMerge mesure(&sans, &avec, nullptr);
    std::vector<CDibMesure*> liste{&mesure};
    CRegistrePagesMesure registre;
    EnregistrePagesMesure(registre);
    CPropertySheetSizableScanbench feuille(3, &liste, "Measures", nullptr, registre);
    feuille.OnInitDialog();
    feuille.show();
    QApplication::processEvents();
    auto* page = dynamic_cast<CDibMesureAspkMergeDialog*>(feuille.GetPage(0));
    ASSERT_TRUE(page);
    auto* pourcent = qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureAspkMergeDialog::ID_POURCENT));
    VerifieChaqueGeste(
        *page->Donne_Curseur(),
        [&](int pas, const std::string& quand)
        {
            EXPECT_EQ(pourcent->text().toStdString(),
                      std::to_string(CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(pas))) + "%")
                << quand;
            EXPECT_EQ(Niveau(mesure), 25 * pas) << quand;
        });
    EXPECT_FALSE(viewtest::grab_to_png(feuille, "after-the-wheel").empty());
}

} // namespace
