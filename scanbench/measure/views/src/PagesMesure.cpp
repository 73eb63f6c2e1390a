/*
 * Fills a registry that ties each kind of measure page to a function creating it. The functions
 * run later, when a page is wanted: they get the model as a plain CDibMesure, a flag and the
 * parent widget, cast the model to the class the page expects and return a new page. Two kinds
 * also register a test telling whether a model suits them, and one more function supplies the
 * caption.
 */
#include "measure/PagesMesure.h"

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"
#include "measure/OutilsAutofocus.h"
#include "measure/OutilsBord.h"
#include "measure/OutilsCroix.h"
#include "measure/OutilsMelange.h"
#include "measure/OutilsOffset.h"
#include "measure/PagesDecalage.h"
#include "measure/PagesNettete.h"
#include "measure/PagesReglage.h"

#include "shell/MesuresSheet.h"

// The lambdas capture nothing, so the registry may keep them after this call returns. A new page
// needs its entry here, along with the headers of both its dialog and its model, because
// dynamic_cast requires the complete class.
void EnregistrePagesMesure(CRegistrePagesMesure& registre)
{
    // Works with any model, so the pointer is passed on without a cast.
    registre.Enregistre(ePageMesure::Image, [](CDibMesure* mesure, int, QWidget* parent)
                        { return new CDibMesureDialog(CDibMesureDialog::MODELE_IMAGE, mesure, parent); });
    // The only entry that reads the integer flag: zero becomes false and any other value true. The
    // others leave that parameter unnamed.
    registre.Enregistre(ePageMesure::DibTool, [](CDibMesure* mesure, int drapeau, QWidget* parent)
                        { return new CDibMesureDibToolDialog(mesure, drapeau != 0, parent); });
    // A model of another class gives a page without a model.
    registre.Enregistre(
        ePageMesure::OffsetLedCcd, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureOffsetLedCcdDialog(dynamic_cast<CDibMesureOffsetLedCcd*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::OffsetPerfo, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureOffsetPerfoDialog(dynamic_cast<CDibMesureOffsetPerfo*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::PrescanScan, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesurePrescanScanDialog(dynamic_cast<CDibMesurePrescanScan*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::HOffset, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureHOffsetDialog(dynamic_cast<CDibMesureHOffset*>(mesure), parent); });
    // The second function lets the registry ask whether a model fits this page before creating it.
    // It casts the address, not the reference: a mismatch then gives a null pointer, where a
    // reference cast would throw std::bad_cast.
    registre.Enregistre(
        ePageMesure::AspkMerge,
        [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureAspkMergeDialog(dynamic_cast<CDibMesureAspkMerge*>(mesure), parent); },
        [](const CDibMesure& mesure)
        { return dynamic_cast<const CDibMesureAspkMerge*>(&mesure) != nullptr; });
    // Same pair as for AspkMerge. Creation and test must name the same class, or a model could
    // pass the test and still give a page without a model.
    registre.Enregistre(
        ePageMesure::AspkMergeRGBIR,
        [](CDibMesure* mesure, int, QWidget* parent) {
            return new CDibMesureAspkMergeRGBIRDialog(dynamic_cast<CDibMesureAspkMergeRGBIR*>(mesure),
                                                      parent);
        },
        [](const CDibMesure& mesure)
        { return dynamic_cast<const CDibMesureAspkMergeRGBIR*>(&mesure) != nullptr; });
    registre.Enregistre(
        ePageMesure::CrossFinder, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureCrossFinderDialog(dynamic_cast<CDibMesureCrossFinder*>(mesure), parent); });
    // CDibMesureCoefGSharp and CDibMesureWhiteEdge derive from CDibMesureSharp, so this cast also
    // succeeds for their models, and the plain sharpness page can show them.
    registre.Enregistre(ePageMesure::Sharp,
                        [](CDibMesure* mesure, int, QWidget* parent) {
                            return new CDibMesureSharpDialog(dynamic_cast<CDibMesureSharp*>(mesure), parent);
                        });
    // The reverse does not hold: a plain CDibMesureSharp gives a null pointer here, as it does for
    // WhiteEdge below.
    registre.Enregistre(
        ePageMesure::CoefGSharp, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureCoefGSharpDialog(dynamic_cast<CDibMesureCoefGSharp*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::WhiteEdge, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureWhiteEdgeDialog(dynamic_cast<CDibMesureWhiteEdge*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::CodeBarLens, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureCodeBarLensDialog(dynamic_cast<CDibMesureCodeBarLens*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::BlackEdge, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureBlackEdgeDialog(dynamic_cast<CDibMesureBlackEdge*>(mesure), parent); });
    registre.Enregistre(
        ePageMesure::Autofocus, [](CDibMesure* mesure, int, QWidget* parent)
        { return new CDibMesureAutofocusDialog(dynamic_cast<CDibMesureAutofocus*>(mesure), parent); });
    // The title is read from the model each time the function is called, not at registration.
    registre.Affecte_Legende([](const CDibMesure& mesure) { return mesure.Donne_Titre(); });
}
