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

#include <memory>
#include <string>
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

// The ASPK merge page over two flat scans, black and grey 200, in the measurement sheet as the program opens
// it.
struct PageMelangeAspk
{
    PageMelangeAspk()
    {
        mesure.Affecte_Titre("ASPK Efficacity");
        EnregistrePagesMesure(registre);
        feuille = std::make_unique<CPropertySheetSizableScanbench>(3, &liste, "Measures", nullptr, registre);
        feuille->OnInitDialog();
        feuille->show();
        QApplication::processEvents();
        page = dynamic_cast<CDibMesureAspkMergeDialog*>(feuille->GetPage(0));
        if (page)
            pourcent = qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureAspkMergeDialog::ID_POURCENT));
    }

    CDib sans = Plat(0);
    CDib avec = Plat(200);
    CDibMesureAspkMerge mesure{&sans, &avec, nullptr};
    std::vector<CDibMesure*> liste{&mesure};
    CRegistrePagesMesure registre;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;
    CDibMesureAspkMergeDialog* page = nullptr;
    QLineEdit* pourcent = nullptr;
};

TEST(AspkMergePage, OpensAtFiftyPercentAndBlendsWhenTheThumbIsLetGo)
{
    PageMelangeAspk p;
    ASSERT_TRUE(p.page && p.pourcent);
    EXPECT_EQ(p.pourcent->text(), "50%");
    EXPECT_EQ(Niveau(p.mesure), 100);
    p.page->Donne_Curseur()->setValue(8);
    EXPECT_EQ(Niveau(p.mesure), 100) << "a value set by the program is no move of the operator";
    emit p.page->Donne_Curseur()->sliderReleased();
    EXPECT_EQ(p.pourcent->text(), "100%");
    EXPECT_EQ(Niveau(p.mesure), 200);
    p.page->Donne_Curseur()->setValue(0);
    emit p.page->Donne_Curseur()->sliderReleased();
    EXPECT_EQ(p.pourcent->text(), "0%");
    EXPECT_EQ(Niveau(p.mesure), 0);
    EXPECT_FALSE(viewtest::grab_to_png(*p.feuille, "aspk").empty());
}

// The mouse letting the slider go blends, at the end of a drag or of a click on the track; a key or the wheel
// moves the thumb alone, as the system control's released-capture notification gives.
TEST(AspkMergePage, OnlyTheMouseLettingTheSliderGoBlends)
{
    PageMelangeAspk p;
    ASSERT_TRUE(p.page && p.pourcent);
    VerifieChaqueGeste(*p.page->Donne_Curseur(),
                       [&](int pas, const std::string& quand)
                       {
                           EXPECT_EQ(p.pourcent->text().toStdString(), PourcentAffiche(pas)) << quand;
                           EXPECT_EQ(Niveau(p.mesure), 25 * pas) << quand;
                       });
    EXPECT_FALSE(viewtest::grab_to_png(*p.feuille, "after-the-wheel").empty());
}

// A click on the track moves the thumb by the system control's default page, a fifth of the range: one step
// of eight, not to the end.
TEST(AspkMergePage, AClickOnTheTrackMovesOneStep)
{
    PageMelangeAspk p;
    ASSERT_TRUE(p.page && p.pourcent);
    gestes_curseur::CliqueRail(*p.page->Donne_Curseur());
    EXPECT_EQ(p.page->Donne_Curseur()->value(), 3);
    EXPECT_EQ(p.pourcent->text(), "37%");
    EXPECT_EQ(Niveau(p.mesure), 75);
}

} // namespace
