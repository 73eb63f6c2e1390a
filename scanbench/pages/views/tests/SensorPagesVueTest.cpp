#include "pages/TransfScsiPageVue.h"
#include "pages/VoirImageDialVue.h"

#include "ScanBenchRoot.h"
#include "measure/PhotoDialZoom.h"
#include "shell/ControlId.h"
#include "viewtest/GrabToPng.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

template <typename T> T* Control(const QWidget& view, int id)
{
    return qobject_cast<T*>(FindControl(view, id));
}

class SensorPagesVueTest : public ::testing::Test
{
  protected:
    SensorPagesVueTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(SensorPagesVueTest, TheTransferPageReceivesAndDecodesTheSelectedLine)
{
    CTransfScsiPageVue view(scanner.get(), ini);
    view.resize(760, 560);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.OnSetActive());
    Control<QLineEdit>(view, CTransfScsiPage::IDC_NB_BUFFERS)->setText("2");
    Control<QPushButton>(view, CTransfScsiPage::IDC_RECEVOIR)->click();
    Control<QPushButton>(view, CTransfScsiPage::IDC_BOUTON_RGB)->click();
    auto* dump = Control<QListWidget>(view, CTransfScsiPage::IDC_DUMP);
    ASSERT_EQ(dump->count(), 121);
    EXPECT_TRUE(dump->item(60)->text().startsWith("****"));
    dump->setCurrentRow(1);
    auto* pixels = Control<QListWidget>(view, CTransfScsiPage::IDC_PIXELS);
    ASSERT_EQ(pixels->count(), 4);
    EXPECT_EQ(pixels->item(0)->text(),
              QString::fromStdString(CTransfScsiPage::LignePixel(
                  scannersim::SimScanner::IdleByte(0, 16) | scannersim::SimScanner::IdleByte(0, 17) << 8 |
                  scannersim::SimScanner::IdleByte(0, 18) << 16 |
                  std::uint32_t(scannersim::SimScanner::IdleByte(0, 19)) << 24)));
    EXPECT_FALSE(Control<QLineEdit>(view, CTransfScsiPage::IDC_TAILLE_RGB)->text().isEmpty());
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "transfer").empty());
    EXPECT_TRUE(view.OnKillActive());
}

TEST_F(SensorPagesVueTest, TheViewerShowsAReceptionInItsZoomView)
{
    CTransfScsiPage page(scanner.get(), ini);
    page.m_NbBuffers = 64;
    page.OnRecevoir();
    const auto* words = reinterpret_cast<const std::uint32_t*>(page.Donne_Copie());
    CVoirImageDialVue viewer(std::make_unique<CVoirImageDial>(words, page.Donne_LongueurCopie(), ini));
    viewer.resize(800, 600);
    Control<QLineEdit>(viewer, CVoirImageDialVue::IDC_LARGEUR)->setText("1024");
    for (const int id : CVoirImageDialVue::IDC_VOIR)
        Control<QCheckBox>(viewer, id)->setChecked(true);
    Control<QCheckBox>(viewer, CVoirImageDialVue::IDC_NEGA)->setChecked(false);
    Control<QPushButton>(viewer, CVoirImageDialVue::IDC_RAFFRAICHIR)->click();
    ASSERT_NE(viewer.Donne_Modele().Donne_Image(), nullptr);
    EXPECT_EQ(viewer.Donne_Modele().Donne_Image()->Width(), 1024);
    EXPECT_EQ(viewer.Donne_Modele().Donne_Image()->Height(), 1024);
    EXPECT_TRUE(viewer.Donne_Vue()->EstImage());
    EXPECT_FALSE(viewtest::grab_to_png(viewer, "viewer").empty());
}

} // namespace
