#pragma once

#include "measure/DibMesure.h"
#include "measure/MeasureImage.h"
#include "measure/PagesMesure.h"

#include "shell/ControlId.h"
#include "shell/MesuresSheet.h"

#include "testcharts/TestCharts.h"

#include "platform/memory_message_box.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A chart of the painter for a page test, which fails when the painter refuses it.
inline testcharts::Chart PeintReglage(const std::string& nom, const testcharts::Options& options = {})
{
    testcharts::Chart chart;
    std::string erreur;
    EXPECT_TRUE(testcharts::Paint(nom, options, chart, &erreur)) << erreur;
    return chart;
}

// A zone of the painter's truth: <nom>_left, _top, _right, _bottom.
inline CRect ZoneReglage(const testcharts::Truth& truth, const std::string& nom)
{
    return {int(truth.number(nom + "_left")), int(truth.number(nom + "_top")),
            int(truth.number(nom + "_right")), int(truth.number(nom + "_bottom"))};
}

// A zone's sharpness figure as the engine computes it: the mean of each
// pixel's largest difference to its neighbours in the blue + green + red image.
inline double NetteteMoteur(const CDib& image, const CRect& zone)
{
    const CMeasureImage source(image, 'A', &zone);
    CMeasureImage differences;
    differences.MaxLocalDifference(source);
    return differences.Donne_Moyenne();
}

// The text of a page's box or label; "<none>" without one.
inline QString TexteReglage(const QWidget& page, int id)
{
    QWidget* controle = FindControl(page, id);
    if (auto* ligne = qobject_cast<QLineEdit*>(controle))
        return ligne->text();
    if (auto* label = qobject_cast<QLabel*>(controle))
        return label->text();
    return "<none>";
}

// The position labels of n steps, as the engine writes them around its reference.
inline std::string PositionsReglage(int n)
{
    std::string texte;
    for (int i = -(n / 2); i < n - n / 2; ++i)
        texte +=
            (i == 0 ? std::string("0       (ref)") : (i > 0 ? "+" : "") + std::to_string(i) + " step") + ";";
    return texte;
}

// A measurement sheet of one kind over one model with the program's
// registration, its message boxes recorded. The engine hands the page its
// series between Cree and Ouvre.
struct FeuilleReglage
{
    platform::MemoryMessageBox boites;
    platform::MessageBoxService* ancienne;
    CRegistrePagesMesure registre;
    std::vector<CDibMesure*> liste;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;

    FeuilleReglage(unsigned type, CDibMesure* mesure)
        : ancienne(platform::install_message_box(&boites)), liste{mesure}
    {
        EnregistrePagesMesure(registre);
        feuille =
            std::make_unique<CPropertySheetSizableScanbench>(type, &liste, "Measures", nullptr, registre);
    }
    ~FeuilleReglage()
    {
        feuille.reset();
        platform::install_message_box(ancienne);
    }
    FeuilleReglage(const FeuilleReglage&) = delete;
    FeuilleReglage& operator=(const FeuilleReglage&) = delete;

    void Ouvre()
    {
        feuille->OnInitDialog();
        feuille->show();
        QApplication::processEvents();
    }
    // The sheet and its pages destroyed, as when the engine's sheet returns.
    void Ferme() { feuille.reset(); }
    template <class Page> Page* PageReglage() const { return dynamic_cast<Page*>(feuille->GetPage(0)); }
};

// Selects line i of a history list as the operator's click does (-1 clears the selection).
inline void ChoisitLigne(QListWidget& liste, int i)
{
    if (i < 0)
        liste.clearSelection();
    else
        liste.setCurrentRow(i);
}
