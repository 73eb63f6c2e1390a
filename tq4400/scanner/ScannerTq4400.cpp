// The scanner object: opening, its members and destruction.
#include "scanner/ScannerTq4400.h"

#include "scanner/SpkManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/window.h"
#include "runtime/ModeDebug.h"
#include "runtime/SmartVersion.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/DossierDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/SpkManager.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_MODE = "ScanMode";
// Compared with the device name in capitals, so this text must stay in capitals too.
constexpr const char* MODELE_PRO = "TQ4400 PRO";

// The index is the bit number in the debug mode word: entry 5 goes with mask 0x20. Inserting or
// reordering names would shift the labels against the bits.
constexpr const char* NOMS_MODE_DEBUG[26] = {
    "MODE_DEBUG_BUFFER_COMPLET",  "MODE_DEBUG_DIB_PRESCAN_LOG",    "MODE_DEBUG_DIB_PRESCAN_BASCULE",
    "MODE_DEBUG_LOG_LUT_AE",      "MODE_DEBUG_SAVE_SUMG",          "MODE_DEBUG_SCAN_LOG_LUT",
    "MODE_DEBUG_INFORMATIONS_IR", "MODE_DEBUG_APPLICATION_AE",     "MODE_DEBUG_LOG_INFOPRNU",
    "MODE_DEBUG_LOG_INFOLOGLIN",  "MODE_DEBUG_DIB_MESURENOIR",     "MODE_DEBUG_DIB_TEMPS_INTEGRATION",
    "MODE_DEBUG_SAUVE_PLANAR",    "MODE_DEBUG_SAUVE_SCAN_BRUT",    "MODE_DEBUG_INFOS_CODEUR",
    "MODE_DEBUG_PAS_DE_PRNU",     "MODE_DEBUG_IMAGES_COMPLETES",   "MODE_DEBUG_SAUVE_PRESCAN_BRUT",
    "MODE_DEBUG_CODE_BARRE",      "MODE_DEBUG_CYCLE_PRESCAN_SCAN", "MODE_DEBUG_SAUVE_BMP_IR",
    "MODE_DEBUG_BYPASS_ASPK",     "MODE_DEBUG_BYPASS_LBAOFFSET",   "MODE_DEBUG_OVERTORQUE",
    "MODE_DEBUG_SAUVE_ERREUR_DX", "MODE_DEBUG_SAUVE_PLANAR_IS",
};

std::string Majuscules(std::string texte)
{
    // toupper is undefined for negative values other than EOF, which accented characters give
    // where char is signed; hence the cast to unsigned char.
    for (char& c : texte)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return texte;
}

} // namespace

// The base is constructed first from the device name, so InitialiseDonnees can already ask
// EstOuvert for the outcome. The other constructor differs only in choosing the device by index.
CScannerTq4400::CScannerTq4400(HWND fenetreClient, const char* nomDevice, SServicesScanner services)
    : CScannerTq4400BasNiveau(fenetreClient, nomDevice)
{
    InitialiseDonnees(std::move(services));
}

CScannerTq4400::CScannerTq4400(HWND fenetreClient, int indexDevice, SServicesScanner services)
    : CScannerTq4400BasNiveau(fenetreClient, indexDevice)
{
    InitialiseDonnees(std::move(services));
}

// Takes the object down from its users to its data. After a failed opening most of these pointers
// are null; reset accepts that, so only the call to Arrete needs a test.
CScannerTq4400::~CScannerTq4400()
{
    // The worker goes first: it calls back into everything below, its own last step included (which
    // may start the next cycle through it), so it is stopped while still in place.
    if (m_pThread)
        m_pThread->Arrete();
    m_pThread.reset();
    LibereDocuments();
    Affecte_BufferPrescan(nullptr);
    // Released in the reverse of their creation order: the SPK manager was built with a name
    // supplied by the parameter set.
    m_pSpkManager.reset();
    m_pGestionDonnees.reset();
    for (auto& buffer : m_BuffersCourants)
        buffer.reset();
}

// Works in three stages: plain state first, then the objects that need an open device, then the
// dialogue with the scanner. m_bInitialise is set only at the very end, so an object can hold its
// parameter set and worker and still not be initialised.
void CScannerTq4400::InitialiseDonnees(SServicesScanner services)
{
    m_Services = std::move(services);
    SetGS_Error(0, 0);
    m_nGSWarning = 0;
    m_nDernierWarning = 0;
    // Parameter 2 starts with both halves at 1, the other three at 0.
    constexpr std::array<std::pair<int, int>, 4> PARAMETRES_DEPART{{{0, 0}, {0, 0}, {1, 1}, {0, 0}}};
    for (std::size_t i = 0; i < PARAMETRES_DEPART.size(); ++i)
    {
        m_ParametresCourants[i].first = PARAMETRES_DEPART[i].first;
        m_ParametresCourants[i].second = PARAMETRES_DEPART[i].second;
    }
    Affecte_ResetEnCours(false);
    m_InterfaceAnalyse.Raz();
    // With a closed device the parameter set, SPK manager, worker and buffers are not created;
    // EstModeDebug tests its pointer for that reason.
    if (!EstOuvert())
        return;

    // Must come before the SPK manager, which takes its DLL name from it, and before
    // TraceModeDebug, which reads the mode from it.
    m_pGestionDonnees =
        std::make_unique<CGestionDonnees>(this, CheminFichierConstantes(), CheminFichierParametres(), true);
    // The comparison ignores case: "tq4400 Pro" gives model 1, and a name with anything more or
    // less gives 0.
    m_pGestionDonnees->Affecte_ModeleScanner(Majuscules(Donne_Nom()) == MODELE_PRO ? 1 : 0);
    m_pSpkManager = std::make_unique<CSpkManager>(m_pGestionDonnees->Donne_NomDllSpk());
    TraceModeDebug();
    // The factory is optional: without one m_pThread stays null, which the destructor allows for.
    // It receives this object, so it is called after the parameter set and SPK manager are in
    // place.
    if (m_Services.travailleur)
        m_pThread = m_Services.travailleur(*this);
    // make_unique zeroes each buffer, so a reader sees zeros until something is written.
    for (auto& buffer : m_BuffersCourants)
        buffer = std::make_unique<std::uint8_t[]>(TAILLE_PARAMETRE_COURANT);

    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Verifying Protocole Version ...");
    std::uint32_t version = 0;
    // No answer ends the initialisation here, but what was built above stays in place.
    if (!GEN_Status_Version(&version))
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Le scanner ne reponds pas ( pas telechargé ?)");
        return;
    }
    const CSmartVersion attendue(2, 0, 0);
    // The top byte is the major number, the next the minor, the lowest the last: 0x02010003 reads
    // as 2, 1, 3. Bits 8 to 15 do not appear in the text, although the test below compares the
    // whole word.
    const CSmartVersion retournee(static_cast<int>(version >> 24), static_cast<int>((version >> 16) & 0xFF),
                                  static_cast<int>(version & 0xFF));
    if (version != PROTOCOLE_ATTENDU)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                     "Expected Protocole Version (%s) != Returned Protocole Version (%s)",
                     attendue.Donne_Texte(), retournee.Donne_Texte());
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "ResetAndInit() required");
        return;
    }
    // A failure here is only traced; the object still becomes initialised.
    if (!GEN_Control_PC_Restarted())
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Control_PC_Restarted() failed");
    m_bInitialise = true;
}

// Uses m_pGestionDonnees without a test, so it may be called only once the parameter set exists.
void CScannerTq4400::TraceModeDebug() const
{
    CTracer* tracer = GetTracer();
    const std::uint32_t mode = m_pGestionDonnees->Donne_ModeDebug();
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__,
               "lecture tq44000data.cst, section [MODE_DEBUG], cle=debug, format=0x00000000");
    // %lx expects an unsigned long, which can be wider than the 32-bit mode, hence the cast.
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "MODE_DEBUG=%lx", static_cast<unsigned long>(mode));
    // The bound must match the size of NOMS_MODE_DEBUG. Bits 26 to 31 get no line of their own and
    // show only in the hexadecimal value above.
    for (int bit = 0; bit < 26; ++bit)
    {
        char nomBit[16];
        std::snprintf(nomBit, sizeof nomBit, "BIT(%d)", bit);
        const std::uint32_t masque = 1u << bit;
        TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "%-34s%-8s[0x%08X] = %s", NOMS_MODE_DEBUG[bit],
                   nomBit, masque, (mode & masque) ? "OUI" : "non");
    }
}

// The list owns the photos, so a pointer obtained from Donne_PhotoPrescan must not be used after
// this call.
void CScannerTq4400::LibereDocuments()
{
    m_vPhotosPrescan.clear();
}

void CScannerTq4400::Affecte_ResetEnCours(bool enCours)
{
    // Same mutex as in EstResetEnCours. It is not recursive, so neither method may be called by a
    // thread already holding it.
    std::lock_guard<std::mutex> garde(m_Mutex);
    m_bResetEnCours = enCours;
}

bool CScannerTq4400::EstResetEnCours() const
{
    std::lock_guard<std::mutex> garde(m_Mutex);
    return m_bResetEnCours;
}

int CScannerTq4400::Donne_ParametreCourant(int i) const
{
    // Gives the first half of the pair only. An index outside 0 to 3 yields 0, which a caller
    // cannot tell from a stored 0.
    return i >= 0 && i < 4 ? m_ParametresCourants[i].first.load() : 0;
}

std::uint8_t* CScannerTq4400::Donne_BufferParametreCourant(int i) const
{
    // Only parameters 0 and 1 have a buffer; other indexes give null, and so do these two when the
    // device did not open. The buffer stays owned by this object.
    return i == 0 || i == 1 ? m_BuffersCourants[i].get() : nullptr;
}

void CScannerTq4400::Affecte_ParametreCourant(int i, int valeur)
{
    // Changes the first half and leaves the second as it was; an index outside 0 to 3 is ignored.
    if (i >= 0 && i < 4)
        m_ParametresCourants[i].first = valeur;
}

CPhotoPrescan* CScannerTq4400::Donne_PhotoPrescan(int index) const
{
    // The size is cast to int so that the comparison with the signed index stays signed.
    if (index < 0 || index >= static_cast<int>(m_vPhotosPrescan.size()))
        return nullptr;
    return m_vPhotosPrescan[index].get();
}

void CScannerTq4400::PostMessageClient(UINT message, WPARAM wParam, LPARAM lParam)
{
    // One copy of the handle serves both the test and the post, so both concern the same window
    // even if the member changes in between. Without a valid window the message is dropped
    // silently.
    const HWND fenetre = m_hFenetreClient;
    if (IsWindow(fenetre))
        PostMessageA(fenetre, message, wParam, lParam);
}

// The carriers' services: the device commands go to the command set as they are, the settings to the
// parameter set.

bool CScannerTq4400::MT_Control_Position(std::int32_t position)
{
    // The base class name is essential here and in the forwarders below: an unqualified call would
    // find this same method and recurse without end.
    return CScannerTq4400BasNiveau::MT_Control_Position(position);
}

bool CScannerTq4400::MT_Control_Eteint()
{
    return CScannerTq4400BasNiveau::MT_Control_Eteint();
}

bool CScannerTq4400::MT_Status_TopMoteurCourant(std::int32_t* top)
{
    return CScannerTq4400BasNiveau::MT_Status_TopMoteurCourant(top);
}

bool CScannerTq4400::FC_Control_Ejecte()
{
    return CScannerTq4400BasNiveau::FC_Control_Ejecte();
}

bool CScannerTq4400::SPI_Control_EcritureReg(std::uint8_t module, std::uint32_t registre,
                                             std::uint32_t valeur)
{
    return CScannerTq4400BasNiveau::SPI_Control_EcritureReg(module, registre, valeur);
}

bool CScannerTq4400::SPI_Control_LectureReg(std::uint8_t module, std::uint32_t registre)
{
    return CScannerTq4400BasNiveau::SPI_Control_LectureReg(module, registre);
}

bool CScannerTq4400::SPI_Status_LectureReg(std::uint8_t module, std::uint32_t registre,
                                           SRegistreSpi* resultat)
{
    return CScannerTq4400BasNiveau::SPI_Status_LectureReg(module, registre, resultat);
}

bool CScannerTq4400::DIA_Control_ZeroChariot()
{
    return CScannerTq4400BasNiveau::DIA_Control_ZeroChariot();
}

bool CScannerTq4400::DIA_Control_DebutAutofocus(const void* parametres16)
{
    // The pointer is untyped and travels without a size, so neither the compiler nor this method
    // catches a record of the wrong layout. ADC_Control_Gains and INT_Control_InfoAcq pass theirs
    // the same way.
    return CScannerTq4400BasNiveau::DIA_Control_DebutAutofocus(parametres16);
}

bool CScannerTq4400::DIA_Control_PositionAutofocus(std::uint8_t position)
{
    return CScannerTq4400BasNiveau::DIA_Control_PositionAutofocus(position);
}

bool CScannerTq4400::DIA_Control_StopAutofocus()
{
    return CScannerTq4400BasNiveau::DIA_Control_StopAutofocus();
}

bool CScannerTq4400::DIA_Control_ConsigneAutofocus(std::uint8_t consigne)
{
    return CScannerTq4400BasNiveau::DIA_Control_ConsigneAutofocus(consigne);
}

bool CScannerTq4400::DIA_Status_ZeroChariot(std::uint32_t* etat)
{
    return CScannerTq4400BasNiveau::DIA_Status_ZeroChariot(etat);
}

bool CScannerTq4400::DIA_Status_ZeroChariotInstanne(std::uint32_t* etat)
{
    return CScannerTq4400BasNiveau::DIA_Status_ZeroChariotInstanne(etat);
}

bool CScannerTq4400::DIA_Status_Autofocus(std::uint32_t* etat)
{
    return CScannerTq4400BasNiveau::DIA_Status_Autofocus(etat);
}

bool CScannerTq4400::DIA_Status_TailleAutofocus(std::uint32_t* taille)
{
    return CScannerTq4400BasNiveau::DIA_Status_TailleAutofocus(taille);
}

bool CScannerTq4400::DIA_Status_NbLignesAutofocus(std::uint32_t* nbLignes)
{
    return CScannerTq4400BasNiveau::DIA_Status_NbLignesAutofocus(nbLignes);
}

bool CScannerTq4400::DIA_Status_PositionAutofocus(std::uint32_t* position)
{
    return CScannerTq4400BasNiveau::DIA_Status_PositionAutofocus(position);
}

bool CScannerTq4400::DIA_Status_ValeursAutofocus(std::uint32_t nbLignes, std::uint32_t* valeurs,
                                                 std::uint32_t capacite)
{
    return CScannerTq4400BasNiveau::DIA_Status_ValeursAutofocus(nbLignes, valeurs, capacite);
}

bool CScannerTq4400::ADC_Control_Gains(std::uint8_t frontal, const void* gains24)
{
    return CScannerTq4400BasNiveau::ADC_Control_Gains(frontal, gains24);
}

bool CScannerTq4400::CCD_Control_TimingRegs(TimingsCCD& timings)
{
    // The timings go on as a non-const reference, so a caller should not count on its own record
    // being unchanged afterwards.
    return CScannerTq4400BasNiveau::CCD_Control_TimingRegs(timings);
}

bool CScannerTq4400::INT_Control_InfoAcq(const void* info20)
{
    return CScannerTq4400BasNiveau::INT_Control_InfoAcq(info20);
}

bool CScannerTq4400::INT_Control_Reinit(bool drapeau)
{
    return CScannerTq4400BasNiveau::INT_Control_Reinit(drapeau);
}

bool CScannerTq4400::GEN_Control_LBA(std::uint8_t canal, std::uint32_t adresseBloc)
{
    return CScannerTq4400BasNiveau::GEN_Control_LBA(canal, adresseBloc);
}

bool CScannerTq4400::GEN_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags)
{
    return CScannerTq4400BasNiveau::GEN_Status_LectureDataScan(tampon, longueur, flags);
}

bool CScannerTq4400::GEN_IR_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags)
{
    return CScannerTq4400BasNiveau::GEN_IR_Status_LectureDataScan(tampon, longueur, flags);
}

int CScannerTq4400::GEN_Donne_NbPixelsParLigne(const TimingsCCD& fenetre, int resolution)
{
    return CScannerTq4400BasNiveau::GEN_Donne_NbPixelsParLigne(fenetre, resolution);
}

bool CScannerTq4400::SRAM_Control_Ecriture_LutLogBaseInverse()
{
    return CScannerTq4400BasNiveau::SRAM_Control_Ecriture_LutLogBaseInverse();
}

bool CScannerTq4400::EstModeDebug(std::uint32_t bits) const
{
    // Before the parameter set exists, every debug bit reads as off.
    return m_pGestionDonnees && m_pGestionDonnees->EstModeDebug(bits);
}

ParamAcqIntensite CScannerTq4400::Donne_ParamAcqIntensite(int type) const
{
    // Needs the parameter set, as do the two getters below: unlike EstModeDebug they do not test
    // the pointer, so the device must have opened first.
    return m_pGestionDonnees->Donne_ParamAcqIntensite(type);
}

TimingsCCD CScannerTq4400::Donne_TimingsCalibres(int masque, int set) const
{
    return m_pGestionDonnees->Donne_TimingsCalibres(masque, set);
}

GainsADC CScannerTq4400::Donne_GainsCalibres(int masque, int set) const
{
    return m_pGestionDonnees->Donne_GainsCalibres(masque, set);
}

std::string CScannerTq4400::Donne_DossierDebug() const
{
    // Does not go through the parameter set, unlike the getters above.
    return DossierDebug();
}
