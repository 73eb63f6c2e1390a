/*
 * Binds a defect-removal library at run time and runs it over a scanned image with its infrared
 * plane. Construction loads the library and looks up its functions, all or nothing; after a
 * failure the object remains usable, but its calls answer with a null context or -1.
 * RetireDefautsSpk builds the image descriptors, creates a context, applies the settings in a
 * fixed order, launches the correction and destroys the context. A negative code means failure
 * throughout, so an unbound function stops that sequence just as a library error does. The
 * corrected pixels end up in the caller's own colour planes.
 */
#include "scanner/SpkManager.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "platform/paths.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE_DEFERE = "ScanDefere";

constexpr std::uint32_t FORMAT_RGB_16 = 0x88010010;
constexpr std::uint32_t FORMAT_IR_8 = 0x88010008;
// The top bit is set, so the value is negative as a signed integer and meets the same code < 0
// test as library errors. The traces print it unsigned, as 80000001.
constexpr std::int32_t ERREUR_SANS_MANAGER = static_cast<std::int32_t>(0x80000001);
// Returned by the wrappers when their function isn't bound. It has to stay negative for
// RetireDefautsSpk to stop on it.
constexpr std::int32_t NON_LIE = -1;

// The pointer's own type decides the signature, so each member must be declared exactly as the
// library exports the function; the lookup by name can't check it. A missing name stores null and
// returns false.
template <class F> bool Trouve(const platform::DynamicLibrary& dll, const char* nom, F& pointeur)
{
    pointeur = dll.function<F>(nom);
    return pointeur != nullptr;
}

} // namespace

// A failed load isn't reported to the creator here, only traced. The object then exists without a
// library.
CSpkManager::CSpkManager(std::string_view nomDll)
{
    Lie(nomDll);
}

CSpkManager::~CSpkManager()
{
    if (m_Dll.loaded())
    {
        // The pointers are cleared before the unload, because they refer to code that is gone once
        // the library is released. When nothing is loaded, Lie has already cleaned up or never
        // bound anything.
        Delie();
        m_Dll.unload();
        TraceInfo(GetTracer(), "", __FILE__, __LINE__, "[SPK] - libération de la DLL");
    }
}

// Ends in one of two states: library loaded with each function bound, or nothing loaded. Each
// refusal writes its reason to the trace.
void CSpkManager::Lie(std::string_view nomDll)
{
    // The library lies beside the driver (the program's folder), else on the library path; the
    // lines name the file the loader looks for, never a folder taken from the settings.
    const std::string dossier = platform::program_folder().string() + "/";
    // An empty result means that the name can't be turned into a library file name. The raw name
    // is then kept for the trace only, and no load is tried.
    const std::optional<std::string> fichier = platform::DynamicLibrary::file_name_for(nomDll);
    const std::string nomFichier = fichier ? *fichier : std::string(nomDll);
    TraceInfo(GetTracer(), "", __FILE__, __LINE__, "[SPK] - DLL=%s%s", dossier.c_str(), nomFichier.c_str());
    if (!fichier)
    {
        TraceError(GetTracer(), "", __FILE__, __LINE__, "Abandon - impossible d'ouvrir la DLL SPK %s",
                   nomFichier.c_str());
        return;
    }
    const std::string chemin = dossier + nomFichier;
    // The loader gets the plain name and does its own search. The full path built above serves
    // only to explain a failure.
    if (!m_Dll.load(nomDll))
    {
        std::error_code erreur;
        // Separates a file that is there but won't load, for instance because one of its
        // dependencies is missing, from one that isn't beside the program. The error_code overload
        // keeps a file system error from throwing.
        const bool present = std::filesystem::exists(chemin, erreur);
        TraceError(GetTracer(), "", __FILE__, __LINE__,
                   present ? "Abandon - impossible de charger la DLL SPK %s"
                           : "Abandon - impossible d'ouvrir la DLL SPK %s",
                   present ? chemin.c_str() : nomFichier.c_str());
        return;
    }
    // Traces what the loader really opened, which may differ from the path beside the program.
    const std::string charge = m_Dll.loadedAs();
    TraceInfo(GetTracer(), "", __FILE__, __LINE__, "[SPK] - tentative de chargement de %s", charge.c_str());

    // Looked up in the library's own order: the carrier type before the media type.
    const bool complet = Trouve(m_Dll, "SPK_create_context", m_pCreateContext) &&
                         Trouve(m_Dll, "SPK_set_config_file_path", m_pSetConfigFilePath) &&
                         Trouve(m_Dll, "SPK_destroy_context", m_pDestroyContext) &&
                         Trouve(m_Dll, "SPK_verify_context", m_pVerifyContext) &&
                         Trouve(m_Dll, "SPK_set_FC_type", m_pSetFCType) &&
                         Trouve(m_Dll, "SPK_set_media_type", m_pSetMediaType) &&
                         Trouve(m_Dll, "SPK_set_film_aging", m_pSetFilmAging) &&
                         Trouve(m_Dll, "SPK_set_resolution", m_pSetResolution) &&
                         Trouve(m_Dll, "SPK_set_result_image", m_pSetResultImage) &&
                         Trouve(m_Dll, "SPK_set_correct_grain", m_pSetCorrectGrain) &&
                         Trouve(m_Dll, "SPK_set_callback", m_pSetCallback) &&
                         Trouve(m_Dll, "SPK_find_and_remove_defects", m_pFindAndRemoveDefects) &&
                         Trouve(m_Dll, "SPK_get_defect_count", m_pGetDefectCount) &&
                         Trouve(m_Dll, "SPK_get_defect_size", m_pGetDefectSize) &&
                         Trouve(m_Dll, "SPK_get_defect_pixels", m_pGetDefectPixels);
    // The && chain stops at the first missing name, so some pointers may already be set at this
    // point. They are cleared before the unload, and a partly matching library is never used.
    if (!complet)
    {
        TraceError(GetTracer(), "", __FILE__, __LINE__, "Abandon - il manque des fonctions dans %s",
                   charge.c_str());
        Delie();
        m_Dll.unload();
        return;
    }
    TraceInfo(GetTracer(), "", __FILE__, __LINE__, "[SPK] - chargement de %s OK", charge.c_str());
}

// Must list each pointer that Lie binds. A function added there but not here would keep an address
// inside the library after it is unloaded.
void CSpkManager::Delie()
{
    m_pCreateContext = nullptr;
    m_pSetConfigFilePath = nullptr;
    m_pDestroyContext = nullptr;
    m_pVerifyContext = nullptr;
    m_pSetMediaType = nullptr;
    m_pSetFCType = nullptr;
    m_pSetFilmAging = nullptr;
    m_pSetResolution = nullptr;
    m_pSetResultImage = nullptr;
    m_pSetCorrectGrain = nullptr;
    m_pSetCallback = nullptr;
    m_pFindAndRemoveDefects = nullptr;
    m_pGetDefectCount = nullptr;
    m_pGetDefectSize = nullptr;
    m_pGetDefectPixels = nullptr;
}

// Null stands for an unbound function here, since a handle has no error code. RetireDefautsSpk
// doesn't test it directly; its first step passes the handle to SPK_verify_context and acts on
// that code.
SPK_HANDLE CSpkManager::SPK_create_context(const ALGImage* rgb, const ALGImage* infrared) const
{
    return m_pCreateContext ? m_pCreateContext(rgb, infrared) : nullptr;
}

std::int32_t CSpkManager::SPK_set_config_file_path(SPK_HANDLE context, const char* folder) const
{
    return m_pSetConfigFilePath ? m_pSetConfigFilePath(context, folder) : NON_LIE;
}

// Each context obtained from SPK_create_context has to be given back here once, and before the
// manager is destroyed, since that unloads the library.
std::int32_t CSpkManager::SPK_destroy_context(SPK_HANDLE context) const
{
    return m_pDestroyContext ? m_pDestroyContext(context) : NON_LIE;
}

std::int32_t CSpkManager::SPK_verify_context(SPK_HANDLE context) const
{
    return m_pVerifyContext ? m_pVerifyContext(context) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_media_type(SPK_HANDLE context, std::int32_t media) const
{
    return m_pSetMediaType ? m_pSetMediaType(context, media) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_FC_type(SPK_HANDLE context, std::int32_t type) const
{
    return m_pSetFCType ? m_pSetFCType(context, type) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_film_aging(SPK_HANDLE context, std::int32_t aging) const
{
    return m_pSetFilmAging ? m_pSetFilmAging(context, aging) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_resolution(SPK_HANDLE context, std::int32_t resolution) const
{
    return m_pSetResolution ? m_pSetResolution(context, resolution) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_result_image(SPK_HANDLE context, const ALGImage* result) const
{
    return m_pSetResultImage ? m_pSetResultImage(context, result) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_correct_grain(SPK_HANDLE context, std::int32_t correct) const
{
    return m_pSetCorrectGrain ? m_pSetCorrectGrain(context, correct) : NON_LIE;
}

std::int32_t CSpkManager::SPK_set_callback(SPK_HANDLE context, std::int32_t kind, void* function) const
{
    return m_pSetCallback ? m_pSetCallback(context, kind, function) : NON_LIE;
}

// Called last by RetireDefautsSpk, after the settings and the result image have been given to the
// context.
std::int32_t CSpkManager::SPK_find_and_remove_defects(SPK_HANDLE context) const
{
    return m_pFindAndRemoveDefects ? m_pFindAndRemoveDefects(context) : NON_LIE;
}

std::int32_t CSpkManager::SPK_get_defect_count(SPK_HANDLE context, std::int32_t* count) const
{
    return m_pGetDefectCount ? m_pGetDefectCount(context, count) : NON_LIE;
}

std::int32_t CSpkManager::SPK_get_defect_size(SPK_HANDLE context, std::int32_t index,
                                              std::int32_t* size) const
{
    return m_pGetDefectSize ? m_pGetDefectSize(context, index, size) : NON_LIE;
}

std::int32_t CSpkManager::SPK_get_defect_pixels(SPK_HANDLE context, std::int32_t index, std::int32_t* count,
                                                void* pixels) const
{
    return m_pGetDefectPixels ? m_pGetDefectPixels(context, index, count, pixels) : NON_LIE;
}

// The data root stands for the working folder that holds the driver's data: the libraries read their
// settings files from its constants folder.
std::string CSpkManager::DossierConstantes()
{
    std::error_code erreur;
    // The path is made absolute so that it doesn't depend on how the library resolves a relative
    // one.
    std::string dossier = std::filesystem::absolute(platform::data_root(), erreur).string();
    // Ensures exactly one slash at the join: both "/data" and "/data/" give
    // "/data/Tq4400/Constantes/".
    if (dossier.empty() || dossier.back() != '/')
        dossier += '/';
    return dossier + "Tq4400/Constantes/";
}

// Returns 0 on success, even if the last step gave a positive code, and otherwise the negative
// code of the step that failed. The caller keeps ownership of the pixel buffers, and its colour
// planes are overwritten.
std::int32_t RetireDefautsSpk(const CSpkManager* manager, const SImagesSpk& images, const SParamSpk& param)
{
    // No manager at all is an error with a code of its own. A manager whose library failed to load
    // passes this test and fails at the first step instead.
    if (!manager)
    {
        TraceError(GetTracer(), ORIGINE_DEFERE, __FILE__, __LINE__,
                   "Une erreur ezt survenue pendant le traitement SPK : %08x",
                   static_cast<std::uint32_t>(ERREUR_SANS_MANAGER));
        return ERREUR_SANS_MANAGER;
    }
    const std::string dossier = CSpkManager::DossierConstantes();

    // Value initialisation zeroes the fields that aren't set below, such as the bytes per row,
    // which is given only for the infrared image.
    ALGImage couleur{};
    couleur.dwFlags = 0x8F;
    couleur.dwFormat = FORMAT_RGB_16;
    couleur.nWidth = images.nLargeur;
    couleur.nHeight = images.nHauteur;
    couleur.pPixels = images.pPlans;
    couleur.nChannels = 3;

    ALGImage infrarouge{};
    infrarouge.dwFlags = 0x9F;
    infrarouge.dwFormat = FORMAT_IR_8;
    // Both images are declared with the same width and height, so the infrared plane must match
    // the colour planes pixel for pixel. Its row length in bytes is passed separately and may
    // include padding.
    infrarouge.nWidth = images.nLargeur;
    infrarouge.nHeight = images.nHauteur;
    infrarouge.pPixels = images.pInfrarouge;
    infrarouge.nBytesPerRow = images.nOctetsParLigneIR;
    infrarouge.nChannels = 1;

    // The result is the colour image itself: the library corrects the planes in place.
    const ALGImage resultat = couleur;

    // The library receives the addresses of these local descriptors. They stay valid until the
    // context is destroyed, as both are declared in this function before it is created.
    SPK_HANDLE contexte = manager->SPK_create_context(&couleur, &infrarouge);
    std::int32_t code = 0;
    // Runs the steps in order and stops at the first negative code; zero and positive codes go on.
    // The correction is the default case, step 7, so a step added before it needs its own case and
    // a higher bound.
    for (int etape = 0; etape < 8 && code >= 0; ++etape)
    {
        switch (etape)
        {
        case 0:
            // Checked before any setting is applied, so an unusable context ends the sequence
            // here.
            code = manager->SPK_verify_context(contexte);
            break;
        case 1:
            code = manager->SPK_set_config_file_path(contexte, dossier.c_str());
            break;
        case 2:
            code = manager->SPK_set_media_type(contexte, param.bFilmPositif ? 1 : 0);
            break;
        case 3:
            code = manager->SPK_set_FC_type(contexte, param.nTypePasseVue);
            break;
        case 4:
            // The high quality option is passed on as the film aging level, 2 when on and 0 when
            // off.
            code = manager->SPK_set_film_aging(contexte, param.bQualiteHaute ? 2 : 0);
            break;
        case 5:
            code = manager->SPK_set_resolution(contexte, param.bHauteResolution ? 2 : 0);
            break;
        case 6:
            // This descriptor points to the same planes as the source image, and has to be given
            // before the correction is launched.
            code = manager->SPK_set_result_image(contexte, &resultat);
            break;
        default:
            code = manager->SPK_find_and_remove_defects(contexte);
            break;
        }
    }
    if (code < 0)
    {
        TraceError(GetTracer(), ORIGINE_DEFERE, __FILE__, __LINE__,
                   "Une erreur ezt survenue pendant le traitement SPK : %08x",
                   static_cast<std::uint32_t>(code));
        // The context may be null if its creation failed, and then there is nothing to give back.
        // The result of the destruction is ignored so that the caller gets the code of the step
        // that failed.
        if (contexte)
            manager->SPK_destroy_context(contexte);
        return code;
    }
    // Starts at 0 so that the trace has a defined number even if the call below fails. The count
    // serves the trace only and doesn't change the result.
    std::int32_t nbDefauts = 0;
    manager->SPK_get_defect_count(contexte, &nbDefauts);
    TraceInfo(GetTracer(), ORIGINE_DEFERE, __FILE__, __LINE__, "SPK / trouvé %d défauts", nbDefauts);
    // Comes after the count, which is read from the context and can't be asked for once it is
    // destroyed.
    manager->SPK_destroy_context(contexte);
    return 0;
}
