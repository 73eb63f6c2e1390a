// Opens the measurement sheet of a kind on painted charts, as the diagnostics
// will: measure_tools_try [--kind K] [--grab FILE]. With --grab the sheet is
// laid out, written as a PNG and the program ends. --dialog endurance|lens
// opens the endurance or the lens adjustment dialog instead.

#include "measure/DibBorderFinder.h"
#include "measure/DibMesure.h"
#include "measure/EnduranceDialog.h"
#include "measure/LensAdjustment.h"
#include "measure/LensAdjustmentDialog.h"
#include "measure/MeasureImage.h"
#include "measure/MeasureSeries.h"
#include "measure/OutilsAutofocus.h"
#include "measure/OutilsBord.h"
#include "measure/OutilsCroix.h"
#include "measure/OutilsDecalage.h"
#include "measure/OutilsMelange.h"
#include "measure/OutilsNettete.h"
#include "measure/OutilsOffset.h"
#include "measure/PagesMesure.h"

#include "shell/MesuresSheet.h"
#include "shell/QtMessageBox.h"

#include "testcharts/TestCharts.h"

#include "platform/scoped_install.h"

#include "toolbase/TexteNombre.h"

#include <QApplication>
#include <QPixmap>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Kinds run from 0 to NOMBRE_TYPES - 1, so --kind takes 0 to 17. The usage text and the check in
// main both follow this constant; a new kind needs it raised, and its own branch in Construit
// unless the three general charts will do.
constexpr unsigned NOMBRE_TYPES = 18;

// Returns the exit code so that callers can write return Usage(). The 2 tells a bad command line
// from the 1 of a PNG that could not be written.
int Usage()
{
    std::fprintf(stderr,
                 "usage: measure_tools_try [--kind 0..%u | --dialog endurance|lens] [--grab FILE.png]\n",
                 NOMBRE_TYPES - 1);
    return 2;
}

// Lays the window out and writes it as a PNG.
int Grab(QWidget& fenetre, const std::string& grab)
{
    // No event loop runs on this path, so the pending show and layout events are delivered by hand
    // before the picture is taken.
    fenetre.show();
    QApplication::processEvents();
    if (!fenetre.grab().save(QString::fromStdString(grab), "PNG"))
    {
        std::fprintf(stderr, "measure_tools_try: cannot write %s\n", grab.c_str());
        return 1;
    }
    return 0;
}

// The dialogs the engine opens on its own: the end of an endurance test, and
// the actions of a lens adjustment measured 1 % too large.
int Dialogue(const std::string& nom, const std::string& grab)
{
    if (nom == "endurance")
    {
        CEnduranceDialog dialogue;
        // DoModal would wait for a user, so the grab path initialises the dialog itself and never
        // enters the modal loop.
        if (!grab.empty())
        {
            dialogue.OnInitDialog();
            return Grab(dialogue, grab);
        }
        const int resultat = dialogue.DoModal();
        const std::time_t fin = dialogue.Donne_FinTest();
        // Starts empty because strftime is skipped when the end time is 0 or cannot be converted;
        // the line printed below then ends without a date.
        char date[64] = "";
        std::tm local{};
        if (fin != 0 && ::localtime_r(&fin, &local))
            std::strftime(date, sizeof date, "%A, %B %d, %Y %H:%M:%S", &local);
        std::printf("result %d, end %lld %s\n", resultat, static_cast<long long>(fin), date);
        return 0;
    }
    if (nom == "lens")
    {
        // The dialog receives the address of reglage, so reglage is declared first and outlives
        // it. 1010 against 1000 is the 1 % excess.
        CLensAdjustment reglage;
        reglage.Calcule(1010, 1000, 50, 0.3, 2.5);
        CLensAdjustmentDialog dialogue(&reglage, nullptr);
        if (!grab.empty())
        {
            dialogue.Create();
            return Grab(dialogue, grab);
        }
        std::printf("result %d\n", dialogue.DoModal());
        return 0;
    }
    return Usage();
}

// The engine's measures: painted charts, each titled; the pictures the tools
// do not own are kept beside them.
struct Mesures
{
    // The measures hold plain pointers to these pictures. Keeping each picture on the heap leaves
    // its address unchanged when the vector grows or the whole structure is moved out of
    // Construit. Declared before mesures, the pictures are also destroyed after the measures that
    // use them.
    std::vector<std::unique_ptr<CDib>> images;
    std::vector<std::unique_ptr<CDibMesure>> mesures;
    // The engine's series that the history pages show and store into.
    std::unique_ptr<CMeasureSeries> serie;
    // Set for kind 11 alone, in place of serie, which kinds 5, 6 and 9 use. Whatever a kind does
    // not use stays null, and AfficheResultats skips it.
    std::unique_ptr<CMeasureSeriesColored> bas;
    std::unique_ptr<CMeasureSeriesColored> haut;

    // Paints a chart and keeps a copy in images, which owns it; the returned pointer is only
    // borrowed. On failure it prints the reason and returns null, and callers then leave out the
    // measure instead of stopping the program.
    CDib* Image(const char* nom, const testcharts::Options& options)
    {
        testcharts::Chart chart;
        std::string erreur;
        if (!testcharts::Paint(nom, options, chart, &erreur))
        {
            std::fprintf(stderr, "measure_tools_try: %s: %s\n", nom, erreur.c_str());
            return nullptr;
        }
        images.push_back(std::make_unique<CDib>(chart.picture));
        return images.back().get();
    }
    void Ajoute(std::unique_ptr<CDibMesure> mesure, const char* titre)
    {
        // The title goes in before the move, since mesure is empty afterwards.
        mesure->Affecte_Titre(titre);
        mesures.push_back(std::move(mesure));
    }
};

// The engine's step labels: n steps of a turn divided by parts, whole turns
// marked, the reference in the middle.
std::string Pas(int demi, int parts)
{
    // Builds 2 * demi + 1 labels, each closed by a semicolon. Pas(24, 8) gives 49: "-24/8 ccw
    // (-3T)" comes first, the reference is the 25th, and every eighth label carries its whole
    // turns, such as "+8/8 cw  (+1T)".
    std::string texte;
    for (int i = -demi; i <= demi; ++i)
    {
        // snprintf cuts a label that does not fit, which would lose the closing semicolon and run
        // it into the next one. The labels asked for here stay under 20 characters.
        char ligne[40];
        // Zero has to be tested first: it is also a multiple of parts and would otherwise be
        // written as "+0/8 cw  (+0T)".
        if (i == 0)
            std::snprintf(ligne, sizeof ligne, " 0       (ref)   ;");
        else if (i % parts == 0)
            std::snprintf(ligne, sizeof ligne, "%+d/%d %-3s (%+dT)  ;", i, parts, i < 0 ? "ccw" : "cw",
                          i / parts);
        else
            std::snprintf(ligne, sizeof ligne, "%+d/%d %-3s        ;", i, parts, i < 0 ? "ccw" : "cw");
        texte += ligne;
    }
    return texte;
}

// Five labels half a turn apart with the reference third, in the same semicolon-closed form that
// Pas produces.
constexpr const char* DEMI_TOURS =
    " -1   ccw (-1T)   ; -1/2 ccw (-0.5T) ;  0       (ref)   ; +1/2 cw  (+0.5T) ; +1   cw  (+1T)   ;";
// Nine labels from two turns one way to two turns the other, the reference fifth.
constexpr const char* DEUX_TOURS =
    " -2   T ccw ; -1.5   ccw ; -1   T ccw ; -0.5   ccw ;  0         ; +0.5   cw  ; "
    "+1   T cw  ; +1.5   cw  ; +2   T cw  ;";

// Joins the name to four suffixes to find the edges: "top" reads top_left, top_top, top_right and
// top_bottom. The conversion to int drops any fraction.
CRect Zone(const testcharts::Truth& truth, const std::string& nom)
{
    return {int(truth.number(nom + "_left")), int(truth.number(nom + "_top")),
            int(truth.number(nom + "_right")), int(truth.number(nom + "_bottom"))};
}

// A zone's figure as the engine computes it: the mean of MaxLocalDifference.
double Nettete(const CDib& image, const CRect& zone)
{
    // Only the pixels inside the zone enter the figure. The cropped source is a temporary that
    // ends with the call, leaving the differences to be averaged.
    CMeasureImage differences;
    differences.MaxLocalDifference(CMeasureImage(image, 'A', &zone));
    return differences.Donne_Moyenne();
}

// A scene kept among the measures' pictures, with its truth in chart.
CDib* Scene(Mesures& m, const char* nom, testcharts::Chart& chart)
{
    // Works like Mesures::Image but passes no options and leaves the chart with the caller, who
    // needs its truth to place zones and crosses. A null return means the reason has already been
    // printed.
    std::string erreur;
    if (!testcharts::Paint(nom, {}, chart, &erreur))
    {
        std::fprintf(stderr, "measure_tools_try: %s: %s\n", nom, erreur.c_str());
        return nullptr;
    }
    m.images.push_back(std::make_unique<CDib>(chart.picture));
    return m.images.back().get();
}

// The tools that keep a position history, on their scenes, with the series the
// engine hands their pages; earlier positions already measured.
bool ConstruitHistorique(unsigned type, Mesures& m)
{
    // True means the kind belongs here, even when its scene could not be painted and no measure
    // was added. Construit then stops, rather than filling the sheet with the general charts.
    // False hands the kind back to it.
    testcharts::Chart chart;
    if (type == 5 || type == 6)
    {
        CDib* cible = Scene(m, "sharpness-zones", chart);
        if (!cible)
            return true;
        // The order top, middle, bottom is the one the tool is built with, and the figures 1, 2
        // and 3 set further down follow it.
        const CRect zones[] = {Zone(chart.truth, "top"), Zone(chart.truth, "middle"),
                               Zone(chart.truth, "bottom")};
        std::unique_ptr<CDibMesureSharp> sharp;
        if (type == 5)
        {
            sharp = std::make_unique<CDibMesureSharp>(cible, zones[0], zones[1], zones[2]);
            sharp->Affecte_NetteteMax(12);
            m.serie = std::make_unique<CMeasureSeriesSharp>(Pas(24, 8).c_str(), true);
            m.serie->SetMeasure(20, 9.5);
        }
        else
        {
            // Kept under its own type while the distances are set, then moved into sharp so that
            // kinds 5 and 6 share the code that fills in the figures. After that move coef is
            // empty.
            auto coef = std::make_unique<CDibMesureCoefGSharp>(cible, zones[0], zones[1], zones[2], nullptr);
            // The measured distance from the reference crosses the search finds.
            const CDibBorderFinder chercheur(cible);
            CPoint gauche, droite;
            // Each cross is searched for in a square reaching 80 pixels either way from its
            // painted centre. The height of the first cross serves both, so the scene must have
            // them on about the same row.
            const int cy = int(chart.truth.number("cross1_y"));
            for (const auto& [x, centre] :
                 {std::pair<int, CPoint*>{int(chart.truth.number("cross1_x")), &gauche},
                  std::pair<int, CPoint*>{int(chart.truth.number("cross2_x")), &droite}})
                chercheur.FindDarkCross(CRect(x - 80, cy - 80, x + 80, cy + 80), *centre);
            // Only the horizontal distance counts, right minus left, in picture pixels; it is
            // positive as long as cross2 lies to the right of cross1.
            coef->Affecte_Distance(droite.x - gauche.x);
            coef->Affecte_DistanceAttendue(1000);
            sharp = std::move(coef);
            m.serie = std::make_unique<CMeasureSeriesSharp>(DEMI_TOURS, true);
            m.serie->SetMeasure(1, 8.25);
        }
        // Figures are computed on the same picture and zones the tool was given, so what it shows
        // belongs to what is painted. A change to one zone must reach both places.
        sharp->Affecte_Nettete1(Nettete(*cible, zones[0]));
        sharp->Affecte_Nettete2(Nettete(*cible, zones[1]));
        sharp->Affecte_Nettete3(Nettete(*cible, zones[2]));
        m.Ajoute(std::move(sharp), type == 5 ? "Sharpness" : "CoefG");
        return true;
    }
    if (type == 9)
    {
        CDib* cadre = Scene(m, "white-edge-120", chart);
        if (!cadre)
            return true;
        const CRect zones[] = {Zone(chart.truth, "top"), Zone(chart.truth, "middle"),
                               Zone(chart.truth, "bottom")};
        auto bord = std::make_unique<CDibMesureWhiteEdge>(cadre, zones[0], zones[1], zones[2], nullptr);
        // The white edge tool gets the same kind of figure as the sharpness tools, one per zone.
        bord->Affecte_Mesure1(Nettete(*cadre, zones[0]));
        bord->Affecte_Mesure2(Nettete(*cadre, zones[1]));
        bord->Affecte_Mesure3(Nettete(*cadre, zones[2]));
        m.Ajoute(std::move(bord), "120 White Edge");
        m.serie = std::make_unique<CMeasureSeriesSharp>(DEUX_TOURS, true);
        m.serie->SetMeasure(3, 6.5);
        return true;
    }
    if (type == 11)
    {
        // A failed chart only leaves out the measure here: both series are still built and handed
        // to the sheet.
        if (CDib* code = m.Image("dx-area", {}))
            m.Ajoute(std::make_unique<CDibMesureCodeBarLens>(code, nullptr), "Dx Area");
        m.haut = std::make_unique<CMeasureSeriesColored>(Pas(16, 4).c_str(), true);
        m.bas = std::make_unique<CMeasureSeriesColored>(Pas(16, 4).c_str(), true);
        m.haut->Affecte_NomCourbe(1, "Top Dx Distance");
        m.haut->Affecte_CouleurCourbe(1, 0x008200);
        m.bas->Affecte_NomCourbe(1, "Bottom Dx Distance");
        m.bas->Affecte_CouleurCourbe(1, 0x00FF00);
        // Both series use the same 33 labels and store their earlier measure on the same line, so
        // the two distances, 92 and 88, belong to one position.
        m.haut->SetMeasure(14, 92);
        m.bas->SetMeasure(14, 88);
        return true;
    }
    return false;
}

// What the engine reads back after the sheet of a history kind, and the
// series' line where the page stored its result.
void AfficheResultats(unsigned type, const Mesures& m)
{
    // Without a painted scene there is no mesures[0] to read. The series lines are skipped as well
    // in that case.
    if (m.mesures.empty())
        return;
    // Returns a string by value. The c_str() pointers taken from it below live until the end of
    // the printf statement, so none may be stored for later.
    const auto deux = [](double v) { return texte_nombre::FormatFixe(v, 0, 2); };
    // Each branch checks the tool's class and the kind. CDibMesureCoefGSharp is also a
    // CDibMesureSharp, so a cast to the latter would succeed for kind 6 too; the kind test and the
    // order of the branches keep the two apart.
    if (const auto* bord = dynamic_cast<const CDibMesureWhiteEdge*>(m.mesures[0].get()); bord && type == 9)
        std::printf("New White Edge Offset = %d\n", bord->Donne_Offset());
    else if (const auto* coef = dynamic_cast<const CDibMesureCoefGSharp*>(m.mesures[0].get());
             coef && type == 6)
        std::printf("CoefG = %s (measured %s, expected %s), Middle = %s, Max = %s\n",
                    texte_nombre::FormatFixe(coef->Donne_CoefG(), 0, 4).c_str(),
                    deux(coef->Donne_Distance()).c_str(), deux(coef->Donne_DistanceAttendue()).c_str(),
                    deux(coef->Donne_Nettete2()).c_str(), deux(coef->Donne_NetteteMax()).c_str());
    else if (const auto* sharp = dynamic_cast<const CDibMesureSharp*>(m.mesures[0].get()); sharp && type == 5)
        std::printf("Top = %s, Middle = %s, Bottom = %s, Avg = %s, Max = %s\n",
                    deux(sharp->Donne_Nettete1()).c_str(), deux(sharp->Donne_Nettete2()).c_str(),
                    deux(sharp->Donne_Nettete3()).c_str(), deux(sharp->Donne_NetteteMoyenne()).c_str(),
                    deux(sharp->Donne_NetteteMax()).c_str());
    else if (const auto* code = dynamic_cast<const CDibMesureCodeBarLens*>(m.mesures[0].get());
             code && type == 11)
        std::printf("Top DX Offset = %d, Bottom DX Offset = %d, Height = %s mm\n", code->Donne_Mesure1(),
                    code->Donne_Mesure2(), deux(code->Donne_HauteurDX()).c_str());
    // Null entries are passed over: kinds 5, 6 and 9 print one line from serie, kind 11 prints
    // two, bottom before top.
    const std::pair<const char*, const CMeasureSeries*> series[] = {
        {"Series", m.serie.get()}, {"Bottom series", m.bas.get()}, {"Top series", m.haut.get()}};
    for (const auto& [nom, serie] : series)
        if (serie)
            std::printf("%s line %d: %s\n", nom, serie->Donne_IndexCourant(),
                        serie->Donne_LibelleLigne(serie->Donne_IndexCourant()).c_str());
}

// What the engine hands the sheet of a history kind before it opens.
void RemetSeries(CPropertySheetSizableScanbench& feuille, unsigned type, const Mesures& m)
{
    // Has to run before the sheet is initialised or opened. The sheet gets plain pointers while
    // the series stay owned by m, which must outlive it. Kinds without a history receive nothing.
    if (type == 5)
    {
        feuille.Affecte_DiagnosticSharp(m.serie.get(), 1);
        feuille.Affecte_OptionSharp(0);
    }
    else if (type == 6)
        feuille.Affecte_DiagnosticCoefGSharp(m.serie.get(), 1);
    else if (type == 9)
        feuille.Affecte_DiagnosticSharp(m.serie.get(), 1);
    else if (type == 11)
    {
        // Bottom comes first, then top. Both have the same type, so swapping them would compile
        // without a complaint.
        feuille.Affecte_DiagnosticCodeBarLens(m.bas.get(), m.haut.get(), 1);
        // Written with doubles to give 0.8; the integer division 8 / 10 would give 0.
        feuille.Affecte_FocaleCodeBarLens(8.0 / 10.0);
    }
}

// The tools that shift pictures get their own scenes; the others image charts.
Mesures Construit(unsigned type)
{
    // History kinds are tried first, then each kind with scenes of its own returns from its
    // branch. Kinds 0, 2, 4 and 14 match none and reach the general charts at the end. A chart
    // that fails to paint can leave the result without measures, which the callers accept.
    Mesures m;
    if (ConstruitHistorique(type, m))
        return m;
    if (type == 8)
    {
        // The three rectangles repeat the painted layout, 600 rows in bands of 200, so a change to
        // the height or band option must be made in them too. The two line options, 600 and 591,
        // are 9 pixels apart.
        if (CDib* bandes = m.Image("led-ccd", {{"width", 1200},
                                               {"height", 600},
                                               {"band", 200},
                                               {"ccd_line", 600},
                                               {"led_line", 591},
                                               {"thickness", 4}}))
            m.Ajoute(std::make_unique<CDibMesureOffsetLedCcd>(bandes, CRect(0, 0, 1200, 200),
                                                              CRect(0, 200, 1200, 400),
                                                              CRect(0, 400, 1200, 600), nullptr),
                     "Led - Ccd");
        return m;
    }
    if (type == 10)
    {
        if (CDib* aps = m.Image("aps-perforation", {}))
            m.Ajoute(std::make_unique<CDibMesureOffsetPerfo>(aps, nullptr), "Perforation");
        return m;
    }
    if (type == 15)
    {
        // Both pictures use the same size and block; only the prescan option differs, so any
        // difference between them comes from it.
        CDib* scan = m.Image("prescan-scan", {{"width", 800}, {"height", 600}, {"block", 12}});
        CDib* prescan =
            m.Image("prescan-scan", {{"width", 800}, {"height", 600}, {"block", 12}, {"prescan", 1}});
        // The tool compares a pair, so a single painted picture gives no measure.
        if (scan && prescan)
            m.Ajoute(std::make_unique<CDibMesurePrescanScan>(scan, prescan, nullptr), "Prescan / Scan");
        return m;
    }
    // The place handed over as found is (640, 430) against the cross at (600, 400): 40 pixels off
    // across and 30 down. The 300-pixel square is centred on the cross and contains both points.
    if (type == 17)
    {
        // The search found a place 40 pixels off the painted cross.
        if (CDib* cible = m.Image("cross", {{"width", 1200}, {"height", 800}, {"cx", 600}, {"cy", 400}}))
            m.Ajoute(std::make_unique<CDibMesureCrossFinder>(
                         cible, CPoint(600, 400), CRect(450, 250, 750, 550), CPoint(640, 430), nullptr),
                     "Cross");
        return m;
    }
    if (type == 3)
    {
        // The engine's three measures without a difference picture: the scans
        // without and with the removal, the infrared mask, and the mask over the scan.
        const testcharts::Options poussiere = {{"width", 800}, {"height", 600}};
        // Copies the common options at each call, so the stage is added to the copy and the size
        // stays the same for all the pictures.
        auto etape = [&](int stage)
        {
            testcharts::Options options = poussiere;
            options["stage"] = stage;
            return m.Image("aspk-dust", options);
        };
        CDib* sans = etape(0);
        CDib* avec = etape(1);
        CDib* infrarouge = etape(2);
        // Stage 2 is painted a second time so that the infrared view and the overlay each have
        // their own picture. The first scan, in contrast, is shared by the first and third
        // measures.
        CDib* masque = etape(2);
        // All or nothing: if one stage fails, none of the three measures is added.
        if (!sans || !avec || !infrarouge || !masque)
            return m;
        m.Ajoute(std::make_unique<CDibMesureAspkMerge>(sans, avec, nullptr), "ASPK Efficacity");
        m.Ajoute(std::make_unique<CDibMesure>(infrarouge, false, nullptr), "Photo IR");
        m.Ajoute(std::make_unique<CDibMesureAspkMergeRGBIR>(sans, false, masque, false, nullptr),
                 "Mixing RGB / IR");
        return m;
    }
    if (type == 12 || type == 13)
    {
        // Borders of 40, 25, 30 and 20 pixels; the engine's proposals a little off.
        const int nombre = type == 12 ? 1 : 2;
        // Kind 12 makes one frame, kind 13 two, the second with a left border of 50 instead of 40.
        // Both get the same proposals: top 36 for 30, right 1170 for 1175, bottom 776 for 780, and
        // left 48 for 40 or 50. Changing a size or border means moving these points as well.
        for (int i = 0; i < nombre; ++i)
            if (CDib* cadre = m.Image("bordered-frame", {{"width", 1200},
                                                         {"height", 800},
                                                         {"left", 40 + 10 * i},
                                                         {"right", 25},
                                                         {"top", 30},
                                                         {"bottom", 20},
                                                         {"noise", 4}}))
                m.Ajoute(std::make_unique<CDibMesureBlackEdge>(cadre, false, CPoint(600, 36),
                                                               CPoint(1170, 400), CPoint(600, 776),
                                                               CPoint(48, 400), nullptr),
                         i == 0 ? "Black Borders" : "Black Borders 2");
        return m;
    }
    if (type == 16)
    {
        std::array<CDib*, CDibMesureAutofocus::NB_IMAGES> pas{};
        // The tool takes the full array, so one failed picture abandons the measure; those already
        // painted simply stay in m.images.
        for (int i = 0; i < CDibMesureAutofocus::NB_IMAGES; ++i)
            if (!(pas[static_cast<std::size_t>(i)] = m.Image("focus-step", {{"step", i - 2}, {"noise", 3}})))
                return m;
        auto autofocus = std::make_unique<CDibMesureAutofocus>(pas, nullptr);
        // The engine's order: step 0, -1, -2, +1, +2.
        const char* libelles[] = {"Step 0 : focus 1812 - 1440 KB", "Step -1 : focus 1210 - 1391 KB",
                                  "Step -2 : focus 704 - 1322 KB", "Step +1 : focus 1198 - 1388 KB",
                                  "Step +2 : focus 690 - 1320 KB"};
        // The loop is bounded by NB_IMAGES and not by the table, so libelles needs an entry for
        // each picture.
        for (int i = 0; i < CDibMesureAutofocus::NB_IMAGES; ++i)
            autofocus->Affecte_Libelle(i, libelles[i]);
        autofocus->Affecte_PositionAF(2140);
        m.Ajoute(std::move(autofocus), "Debug Autofocus results");
        return m;
    }
    if (type == 7)
    {
        // 600 is the middle of the 1200-pixel chart and decides the side. The edge at 160 gets low
        // 0 and high 200, the one at 1050 the reverse, so the two step in opposite directions.
        for (const int position : {160, 1050})
            if (CDib* bord = m.Image("step-edge", {{"width", 1200},
                                                   {"height", 800},
                                                   {"position", position},
                                                   {"low", position < 600 ? 0 : 200},
                                                   {"high", position < 600 ? 200 : 0}}))
                m.Ajoute(std::make_unique<CDibMesureHOffset>(bord, nullptr),
                         position < 600 ? "Left edge" : "Right edge");
        return m;
    }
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
    // Charts are independent here: one that fails is left out and the others still open.
    for (const Charte& charte : chartes)
        if (CDib* image = m.Image(charte.nom, charte.options))
        {
            auto mesure = std::make_unique<CDibMesure>(image, false, nullptr);
            mesure->ResetMarks();
            m.Ajoute(std::move(mesure), charte.titre);
        }
    return m;
}

} // namespace

// Reads the options, then either opens one dialog or builds the measures and the sheet of a kind.
// Exit codes are 0 for success, 1 for a PNG that could not be written and 2 for a bad command
// line.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The pages ask their questions in real dialogs, as in the program.
    QtMessageBox boite;
    // boite is declared first because its address is installed here; being destroyed in reverse
    // order, it outlasts the installation.
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boiteInstallee(
        &boite);
    unsigned type = 1;
    std::string grab;
    std::string dialogue;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // Every option takes a value, so a lone last argument such as --grab ends in the usage
        // text.
        if (i + 1 >= argc)
            return Usage();
        const std::string valeur = argv[++i];
        if (option == "--kind")
        {
            try
            {
                std::size_t fin = 0;
                // stol stops at the first character it cannot use: "5x" gives 5 with fin at 1,
                // which differs from the length 2 and is refused. Text without a number, or one
                // too large, throws and is caught below. The range is tested while k is signed,
                // since -1 cast to unsigned would become a huge kind.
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
        else if (option == "--dialog")
            dialogue = valeur;
        else
            return Usage();
    }
    // --dialog wins over --kind, which is still checked but then ignored. An empty value counts as
    // not given.
    if (!dialogue.empty())
        return Dialogue(dialogue, grab);

    EnregistrePagesMesure(CRegistrePagesMesure::Instance());
    // Kind 1 is the free viewer: the engine gives it no measure.
    Mesures mesures;
    if (type != 1)
        mesures = Construit(type);
    // The sheet takes the address of this list of borrowed pointers. Both the list and mesures are
    // declared before the sheet, so they are still there when it is destroyed. For kind 1 the list
    // is empty.
    std::vector<CDibMesure*> liste;
    for (const auto& mesure : mesures.mesures)
        liste.push_back(mesure.get());
    auto feuille = std::make_unique<CPropertySheetSizableScanbench>(
        type, &liste, QString("Measures of kind %1").arg(type), nullptr);
    RemetSeries(*feuille, type, mesures);
    if (grab.empty())
    {
        feuille->DoModal();
        // The pages store into the series as the sheet goes.
        feuille.reset();
        AfficheResultats(type, mesures);
        return 0;
    }
    // As in Dialogue, initialisation is called by hand because the modal loop is never entered. No
    // results are printed on this path.
    feuille->OnInitDialog();
    return Grab(*feuille, grab);
}
