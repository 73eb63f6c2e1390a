// Registration of a scan photo on the prescan by the SumG line sums, and the shift of its data by
// whole lines that the registration asks for.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "acquisition/DonneesPhotoScan.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "carriers/PasseVue.h"
#include "link/FenetreSumG.h"
#include "platform/clock.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurSumG.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_SUMG = "ScanSumG";
constexpr const char* ORIGINE_DATA = "ScanData";
constexpr int TYPE_APS = 1;
constexpr int MEDIA_POSITIF = 2;
// Added to one end of the window only, in the unit of fs, which is motor steps: GestionSumG
// divides by PasParLigne() to get lines. With 4 steps a line, 128 is 32 more lines to search.
constexpr std::int32_t MARGE_SUMG = 128;
constexpr DWORD ATTENTE_RECALAGE_MS = 1000;
constexpr DWORD PAS_ATTENTE_MS = 10;

} // namespace

// Registration is best effort: every case where it does not apply, and a comparison that finds no
// match, still returns true and leaves the photo where it was scanned. False comes back only when
// a shift was decided and RecaleLignes could not carry it out.
bool CDonneesPhotoScan::GestionSumG()
{
    CTracer* tracer = GetTracer();
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const SFenetreAcquisition& fenetre = m_ParamPhoto.Fenetre[CANAL_RGB];
    SFenetreSumG fs{fenetre.dwDebut, fenetre.dwFin};
    if (gestion.EstModeDebug(MODE_DEBUG_BYPASS_LBAOFFSET))
    {
        TraceInfo(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "Pas de LBA Offset ** BYPASS_LBAOFFSET **");
        return true;
    }
    if (m_pScanner->Donne_ModeAcquisition() != 0)
    {
        TraceInfo(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "Pas de LBA Offset ** mode calibration **");
        return true;
    }
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (!passeVue)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "PhotoScan::GestionSumG() : pas d'object Passe Vue courant!!");
        return true;
    }
    if (passeVue->Donne_Type() == TYPE_APS)
    {
        TraceWarning(tracer, ORIGINE_SUMG, __FILE__, __LINE__,
                     "Pas de LBA Offset en APS ** pour l'instant **");
        return true;
    }
    CVecteurSumG* sumG = m_pScanProcess->Donne_VecteurSumG();
    if (!sumG)
    {
        TraceWarning(tracer, ORIGINE_SUMG, __FILE__, __LINE__,
                     "Pas de LBA Offset ** pas de SumG du prescan **");
        return true;
    }

    // Both values follow the scan resolution: masque picks the carrier's settings and the sums,
    // pas turns motor steps into lines and back.
    const int masque = Masque();
    const int pas = PasParLigne();
    // The side that gets the margin depends on the carrier's direction. The end may grow freely,
    // but the start is held at 0: a start of 100 less 128 becomes 0, not -28.
    if (gestion.Donne_ConsignesPV(masque, passeVue->Donne_Type()).dwDirection == 1)
        fs.nFin += MARGE_SUMG;
    else
        fs.nDebut = std::max(0, fs.nDebut - MARGE_SUMG);
    TraceDebug(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "fs = [%d %d]", fs.nDebut, fs.nFin);
    const SLba& lba = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    // Lines the photo's LBA has moved since its initial value, turned into motor steps. An offset
    // gone from 10 to 12 lines at 4 steps a line gives 8.
    const int decalTopMoteur = (lba.nOffsetLigne - lba.nOffsetLigneInitial) * pas;
    TraceDebug(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "decaltopmoteur = %d", decalTopMoteur);

    // The && keeps CompareSumG from running on sums that RecupereSumG could not get. On success fs
    // is read below as the registered window, no longer as the widened one.
    bool recale = sumG->RecupereSumG(fs, decalTopMoteur, m_nSetCalibration, m_nPixelsParLigne, masque) &&
                  sumG->CompareSumG(m_nIndex, fs, decalTopMoteur, gestion.Donne_MinimumSumGDynamic(),
                                    m_pScanner->Donne_Media() == MEDIA_POSITIF);
    bool ok = true;
    if (!recale)
        TraceWarning(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "Impossible de recaler SCAN sur PRESCAN");
    else
    {
        // Measured from the photo's own window start, not from the widened one. A start of 1000
        // registered at 1016 with 2 steps a line gives 8 lines; the division drops any part of a
        // line, so 5 steps also give 2 and -5 give -2.
        const int lignes = (fs.nDebut - fenetre.dwDebut) / pas;
        TraceDebug(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "Recalage SCAN : %d lignes (%d,%d -> %d,%d)",
                   lignes, fenetre.dwDebut, fenetre.dwFin, fs.nDebut, fs.nFin);
        // This must come before RecaleLignes: RecaleCanal asks the scan process for the photo's
        // LBA again and reads the missing lines from there. The shift applied is the one returned
        // here, which need not be the one asked for.
        const int decalage = m_pScanProcess->DecaleLBA(m_nNumeroAcquisition, lignes, m_nPixelsParLigne);
        // The threshold is a whole-number division: a masque of 4 with 1 step a line would leave
        // shifts of under 4 lines alone. The sign picks the end of the buffer that gets new lines,
        // the absolute value says how many.
        if (std::abs(decalage) >= masque / pas)
            ok = RecaleLignes(decalage < 0 ? -1 : 1, std::abs(decalage));
    }
    // Reached after a failed registration too, so the sums can be looked at in that case; the
    // early returns above write no file.
    if (gestion.EstModeDebug(MODE_DEBUG_SAVE_SUMG))
        sumG->SauveFichier((DossierImages() + "sumg.txt").c_str());
    return ok;
}

// Reads octets bytes of a channel from the scanner's memory, starting at location, into
// destination, which must have room for them. The order is fixed: place the read position, wait
// until enough bytes are ready, then read. Any failure is traced and returns false, with nothing
// read in the first two steps.
bool CDonneesPhotoScan::LitLignesRecalees(int canal, std::uint32_t location, std::uint8_t* destination,
                                          std::uint32_t octets)
{
    CTracer* tracer = GetTracer();
    const char* nom = canal == CANAL_RGB ? "RGB" : "IR";
    if (!m_pScanner->GEN_Control_LBA(static_cast<std::uint8_t>(canal), location))
    {
        TraceError(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "GEN_Control_LBA(%s, %d)", nom, location);
        return false;
    }
    // Elapsed time is taken as an unsigned difference, which stays right when the tick counter
    // wraps: from 0xFFFFFFF0 to 0x10 is still 32 ms.
    const DWORD debut = GetTickCount();
    std::uint32_t pret = 0;
    for (;;)
    {
        if (!m_pScanner->GEN_Status_TailleDataScan(static_cast<std::uint8_t>(canal), &pret))
        {
            TraceError(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "GEN_Status_TailleDataScan()");
            return false;
        }
        // The status is read before the time is looked at, so there is at least one reading, and
        // bytes found ready on the last one count even past the limit. Leaving the loop therefore
        // does not mean success: the test on pret after it decides.
        if (pret >= octets || GetTickCount() - debut >= ATTENTE_RECALAGE_MS)
            break;
        Sleep(PAS_ATTENTE_MS);
    }
    TraceDebug(tracer, ORIGINE_SUMG, __FILE__, __LINE__,
               "Transfert %s de %d BYTES supplémentaires apres %d ms", nom, octets,
               static_cast<int>(GetTickCount() - debut));
    if (pret < octets)
    {
        // Reading now would fill the photo with what the memory holds beyond its data.
        TraceError(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "%s : %d octets prets sur %d", nom, pret,
                   octets);
        return false;
    }
    const bool lu = canal == CANAL_RGB ? m_pScanner->GEN_Status_LectureDataScan(destination, octets, 0)
                                       : m_pScanner->GEN_IR_Status_LectureDataScan(destination, octets, 0);
    if (!lu)
        TraceError(tracer, ORIGINE_SUMG, __FILE__, __LINE__,
                   canal == CANAL_RGB ? "GEN_Status_LectureDataScan()" : "GEN_IR_Status_LectureDataScan()");
    return lu;
}

// Shifts the colour channel alone; RecaleCanal can also handle the infrared one, given its buffer.
bool CDonneesPhotoScan::RecaleLignes(int direction, int lignes)
{
    return RecaleCanal(CANAL_RGB, m_pBufferRGB.get(), direction, lignes);
}

// Slides the channel's data by whole lines inside its buffer and fetches the lines that are then
// missing. A negative direction moves the data towards the end and fills the front from the LBA;
// otherwise the data move to the front and the tail is filled from LBA + garde. For 3 lines of
// 1000 colour pixels in 400000 bytes, octets is 12000 and garde 388000.
bool CDonneesPhotoScan::RecaleCanal(int canal, CBufferOctets* buffer, int direction, int lignes)
{
    CTracer* tracer = GetTracer();
    const bool rgb = canal == CANAL_RGB;
    const char* nom = rgb ? "RGB" : "IR";
    const std::uint32_t taille = m_ParamPhoto.Fenetre[canal].dwTaille;
    // The colour channel holds four bytes a pixel, the infrared one.
    const std::uint64_t octets64 =
        static_cast<std::uint64_t>(lignes) * (rgb ? 4u : 1u) * static_cast<std::uint32_t>(m_nPixelsParLigne);
    // The product is made in 64 bits so that a large line count cannot wrap and pass this test.
    // Past it, the cast to 32 bits loses nothing and garde cannot go below zero. A shift of the
    // whole window is allowed: garde is then 0 and everything is read again.
    if (!buffer || buffer->Donne_Taille() < taille || lignes <= 0 || octets64 > taille)
    {
        TraceError(tracer, ORIGINE_SUMG, __FILE__, __LINE__, "[%s] recalage de %d lignes impossible", nom,
                   lignes);
        return false;
    }
    const auto octets = static_cast<std::uint32_t>(octets64);
    const std::uint32_t garde = taille - octets;
    const SLba& lbaPhoto = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    const auto lba = static_cast<std::uint32_t>(rgb ? lbaPhoto.nOffsetRGB : lbaPhoto.nOffsetIR);
    std::uint8_t* donnees = buffer->Donne_Donnees();
    std::uint8_t* source = direction < 0 ? donnees : donnees + octets;
    std::uint8_t* cible = direction < 0 ? donnees + octets : donnees;
    std::uint8_t* nouvelles = direction < 0 ? donnees : donnees + garde;
    const std::uint32_t location = direction < 0 ? lba : lba + garde;
    TraceDebug(
        tracer, ORIGINE_DATA, __FILE__, __LINE__,
        "%-5s pos=%d nblignes=%d Lba%s=%d ACopier=%d ATransferer=%d [SrcCopie=%p DstCopie=%p NewData=%p]",
        rgb ? "[RGB]" : "[IR]", direction, lignes, nom, lba, garde, octets, static_cast<void*>(source),
        static_cast<void*>(cible), static_cast<void*>(nouvelles));
    const DWORD debut = GetTickCount();
    // The two ranges overlap whenever more than half the data are kept, hence memmove. It has to
    // run before the read, which overwrites bytes that are being moved here. If that read fails
    // the buffer stays shifted, so a false return means its contents no longer form the photo.
    std::memmove(cible, source, garde);
    TraceDebug(tracer, ORIGINE_DATA, __FILE__, __LINE__, "MemMove [%s] prend %d ms", nom,
               static_cast<int>(GetTickCount() - debut));
    TraceDebug(tracer, ORIGINE_DATA, __FILE__, __LINE__, "Scan%s -> Set LBA of [%s] to %d", nom, nom,
               location);
    return LitLignesRecalees(canal, location, nouvelles, octets);
}
