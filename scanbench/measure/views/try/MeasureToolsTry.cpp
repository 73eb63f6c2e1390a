// Opens the measurement sheet of a kind on painted charts, as the diagnostics
// will: measure_tools_try [--kind K] [--grab FILE]. With --grab the sheet is
// laid out, written as a PNG and the program ends.

#include "measure/DibMesure.h"
#include "measure/PagesMesure.h"

#include "shell/MesuresSheet.h"

#include "testcharts/TestCharts.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr unsigned NOMBRE_TYPES = 18;

int Usage()
{
    std::fprintf(stderr, "usage: measure_tools_try [--kind 0..%u] [--grab FILE.png]\n", NOMBRE_TYPES - 1);
    return 2;
}

// The engine's measures: painted charts, each owned by its measure, titled.
std::vector<std::unique_ptr<CDibMesure>> Mesures()
{
    struct Charte
    {
        const char* nom;
        testcharts::Options options;
        const char* titre;
    };
    const Charte chartes[] = {
        {"coordinates", {{"width", 1200}, {"height", 800}}, "Coordinates"},
        {"cross", {}, "Cross"},
        {"bar-pattern", {}, "Bars"},
    };
    std::vector<std::unique_ptr<CDibMesure>> mesures;
    for (const Charte& charte : chartes)
    {
        testcharts::Chart chart;
        std::string erreur;
        if (!testcharts::Paint(charte.nom, charte.options, chart, &erreur))
        {
            std::fprintf(stderr, "measure_tools_try: %s: %s\n", charte.nom, erreur.c_str());
            continue;
        }
        auto mesure = std::make_unique<CDibMesure>(new CDib(chart.picture), true, nullptr);
        mesure->Affecte_Titre(charte.titre);
        mesure->ResetMarks();
        mesures.push_back(std::move(mesure));
    }
    return mesures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    unsigned type = 1;
    std::string grab;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string valeur = argv[++i];
        if (option == "--kind")
        {
            try
            {
                std::size_t fin = 0;
                const long k = std::stol(valeur, &fin);
                if (fin != valeur.size() || k < 0 || k >= static_cast<long>(NOMBRE_TYPES))
                    return Usage();
                type = static_cast<unsigned>(k);
            }
            catch (const std::exception&)
            {
                return Usage();
            }
        }
        else if (option == "--grab")
            grab = valeur;
        else
            return Usage();
    }

    EnregistrePagesMesure(CRegistrePagesMesure::Instance());
    // Kind 1 is the free viewer: the engine gives it no measure.
    std::vector<std::unique_ptr<CDibMesure>> mesures;
    if (type != 1)
        mesures = Mesures();
    std::vector<CDibMesure*> liste;
    for (const auto& mesure : mesures)
        liste.push_back(mesure.get());
    CPropertySheetSizableScanbench feuille(type, &liste, QString("Measures of kind %1").arg(type), nullptr);
    if (grab.empty())
    {
        feuille.DoModal();
        return 0;
    }
    feuille.OnInitDialog();
    feuille.show();
    QApplication::processEvents();
    if (!feuille.grab().save(QString::fromStdString(grab), "PNG"))
    {
        std::fprintf(stderr, "measure_tools_try: cannot write %s\n", grab.c_str());
        return 1;
    }
    return 0;
}
