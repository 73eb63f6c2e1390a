// The flat functions: each logs its call, answers a forced code when the control file
// holds one, and never lets an exception out.
#include "merixorb/MerixOrb.h"

#include "ControlePartenaire.h"
#include "MoteurOrbel.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace
{

// Thin wrapper that fixes MO_UNEXPECTED_ERROR as the code for an unexpected failure, so each entry
// point below passes just its name, its argument text and its work. That work is a lambda, which
// lets the shared wrapper skip it when a code is forced.
template <class Operation> int appel(const char* nom, const std::string& arguments, Operation&& operation)
{
    return controle::appel(nom, arguments, MO_UNEXPECTED_ERROR, std::forward<Operation>(operation));
}

// An operation the renderer takes part in: it waits on a hung renderer, then fails.
template <class Operation> int avecRenderer(Operation&& operation)
{
    // Any code but MO_OK goes back unchanged and the operation never runs. The entry points use
    // this inside appel, so the wait counts as part of the logged call.
    const int etat = MoteurOrbel::instance().attendRenderer();
    return etat != MO_OK ? etat : operation();
}

MoteurOrbel& moteur()
{
    return MoteurOrbel::instance();
}

} // namespace

// C linkage keeps the names unmangled, which the tests need because they look the functions up by
// plain name.
extern "C"
{

    // Only the two bit depths reach the engine; the modes and options are accepted and appear just
    // in the logged arguments.
    int MO_Init(int thumbnailBits, int thumbnailMode, int thumbnailOption, int printBits, int printMode,
                int printOption)
    {
        return appel("MO_Init",
                     controle::nombres({double(thumbnailBits), double(thumbnailMode), double(thumbnailOption),
                                        double(printBits), double(printMode), double(printOption)}),
                     [&] { return moteur().initialise(thumbnailBits, printBits); });
    }

    int MO_Analysis(SSerieImagesOrbel* series, SParametresTraitementOrbel* parameters,
                    SResultatsSerieOrbel* results)
    {
        // A null series is tested here because the count is read for the log before the engine
        // sees the pointer; the pointer itself is passed on as it came.
        return appel("MO_Analysis", series ? std::to_string(series->NbImages) : "(null)",
                     [&]
                     { return avecRenderer([&] { return moteur().analyse(series, parameters, results); }); });
    }

    int MO_Render(SCorrectionImageOrbel* request, int option)
    {
        // Built before appel is entered, so the null test has to stand here. The order of the
        // values is what the log shows: series, image, output, correction flag, neutral, red,
        // green, blue, then option, which the engine does not receive.
        const std::string arguments =
            request ? controle::nombres({double(request->IdSerie), double(request->IdImage),
                                         double(request->Sortie), double(request->bCorrection),
                                         double(request->Neutre), double(request->Rouge),
                                         double(request->Vert), double(request->Bleu), double(option)})
                    : "(null)";
        return appel("MO_Render", arguments,
                     [&] { return avecRenderer([&] { return moteur().rendu(request); }); });
    }

    int MO_Cleanup(int seriesId)
    {
        return appel("MO_Cleanup", std::to_string(seriesId),
                     [&] { return avecRenderer([&] { return moteur().libereSerie(seriesId); }); });
    }

    int MO_UnInit(void)
    {
        // No avecRenderer here, so shutting down does not first wait on a hung renderer.
        return appel("MO_UnInit", "", [] { return moteur().termine(); });
    }

    int MO_Get_ORBEL_Params(SParametresOrbel* parameters)
    {
        return appel("MO_Get_ORBEL_Params", "", [&] { return moteur().donneParametres(parameters); });
    }

    int MO_Set_ORBEL_Params(SParametresOrbel* parameters, int option)
    {
        // Parameter calls skip avecRenderer too: they can be made before MO_Init. As in MO_Render,
        // option is logged and goes no further.
        const std::string arguments =
            parameters
                ? controle::nombres({double(parameters->EchelleTons), double(parameters->bSousExposition),
                                     double(parameters->bLockBeam), double(parameters->bDyeFade),
                                     double(parameters->RegionNegatif), double(parameters->ContrasteNegatif),
                                     double(parameters->RegionInversible),
                                     double(parameters->ContrasteInversible), parameters->DecalageDensite,
                                     parameters->DecalageCyan, parameters->DecalageMagenta,
                                     parameters->DecalageJaune, double(parameters->bReductionBruit),
                                     double(parameters->bYeuxRouges), double(option)})
                : "(null)";
        return appel("MO_Set_ORBEL_Params", arguments,
                     [&] { return moteur().affecteParametres(parameters); });
    }

    int MO_GetRegionList(SListeRegionsOrbel* list, int kind)
    {
        return appel("MO_GetRegionList", std::to_string(kind),
                     [&] { return moteur().donneRegions(list, kind); });
    }

#ifndef MERIXORB_SANS_FREE
    // Absent when MERIXORB_SANS_FREE is defined, so a caller that looks it up by name must cope
    // with not finding it.
    int MO_FreeRegionList(SListeRegionsOrbel* list)
    {
        return appel("MO_FreeRegionList", "", [&] { return moteur().libereRegions(list); });
    }
#endif
}
