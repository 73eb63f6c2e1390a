#pragma once

#include "merixorb/MerixOrb.h"
#include "spotmeasure/SettingsSpotChouchou.h"

#include "platform/win_types.h"

#include <cstdint>

class CDib;

#define ORBELBRIDGE_API __attribute__((visibility("default")))

inline constexpr int TAILLE_CHEMIN_ORBEL = 260;

// What the caller gives the bridge to build its module object.
struct _SOrbelDataInitAnalysis
{
    char CheminSettings[TAILLE_CHEMIN_ORBEL]; // the user settings file
    bool bThreadMoteur;                       // false leaves the object unusable (status 1)
    std::int32_t ModeAttente;                 // 0 dispatches the caller's messages while waiting, 1 does not
    std::int32_t ConversionPrescan;           // prescans arrive packed and are converted to planes
    std::int32_t ConversionHR;                // full-resolution images may arrive packed
};

struct _SOrbelDataSettingsAnalysis
{
    double EchelleBoutonNeutre;
    double EchelleBoutonCouleur;
    std::int32_t NbPasBoutons;
};

// A status other than 0 stays for the object's life.
enum eStatusModuleORBEL : std::int32_t
{
    eStatusOrbelOK = 0,
    eStatusOrbelSansThread = 1,
    eStatusOrbelSansCle = 4,
    eStatusOrbelImageRefusee = 6,
    eStatusOrbelMoteurInutilisable = 7,
};

struct SInfosFilmOrbel
{
    std::int32_t Type;       // 1 film, 2 the second description form
    std::int32_t SecondCode; // read for type 2 only
    std::int32_t Document;   // 0 135, 1 APS, 2 120, 3 mounted slide, 4 none
    std::int32_t Media;      // 0 negative, 1 positive, 2 black and white, 3 none
    std::int32_t ValeurA;
    std::int32_t ValeurB;
};

struct SStatusPhotoOrbel
{
    std::int32_t IdImage;
    bool bPhoto;
    float Niveau;
};

struct SDemandeImagetteOrbel
{
    std::int32_t IdImage;
    bool bBasseResolution; // true: without the spot corrections
    CDib* pCible;          // 24-bit, the preview's size
};

struct SDemandePhotoOrbel
{
    std::int32_t IdImage;
    void* pPixels;
    bool bPacke;
    char Destination[TAILLE_CHEMIN_ORBEL]; // the JPEG file to write
};

// The scene-balance module object as its caller drives it.
class ORBELBRIDGE_API COrbelInterface
{
  public:
    explicit COrbelInterface(const _SOrbelDataInitAnalysis& init);
    COrbelInterface(const COrbelInterface& other) = default;
    COrbelInterface& operator=(const COrbelInterface& other) = default;
    virtual ~COrbelInterface();

    virtual bool IsOK();
    virtual eStatusModuleORBEL DonneStatus();
    virtual bool Initialiser() = 0;
    virtual bool ArreterThread() = 0;
    virtual bool Demarrer() = 0;
    virtual bool Arreter() = 0;
    virtual bool DebuterCycle() = 0;
    virtual bool TerminerCycle() = 0;
    virtual bool AffecterInfosFilm(SInfosFilmOrbel* film) = 0;
    virtual bool AjouterInfosImage(SInfosImageOrbel* image) = 0;
    virtual bool EffectuerAnalysePhoto() = 0;
    virtual bool DonnerStatusPhoto(SStatusPhotoOrbel* status) = 0;
    virtual bool AffecterSpot(std::int32_t imageId, SSettingsSpotChouchou* spots) = 0;
    virtual bool CorrigerImagette(SDemandeImagetteOrbel* request) = 0;
    virtual bool CorrectionPhoto(SDemandePhotoOrbel* request) = 0;
    virtual void DonneSettingsDefaut(_SOrbelDataSettingsAnalysis* defaults);
    // No settings panel.
    virtual void LibereUIPanelSettings();
    virtual HWND DonneUIPanelSettings(HWND parent, const char* name);

  protected:
    eStatusModuleORBEL m_Status;
    _SOrbelDataInitAnalysis m_Init;
    _SOrbelDataSettingsAnalysis m_Defauts;
};

// A new module object, whatever its status; null only when it cannot be allocated.
extern "C" ORBELBRIDGE_API COrbelInterface* OrbelBridge_SelectAnalysis(const _SOrbelDataInitAnalysis* init);
