// The infrared image of a scan photo, rebuilt on the colour rows through the encoder data, and the
// defect removal that uses it, on the treatment thread.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "acquisition/DonneesPhotoScanIR.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "carriers/PasseVue.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/ScannerTq4400Log.h"
#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerInterface.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/SpkManager.h"
#include "scanner/VecteurDonneesCodeur.h"

namespace
{

constexpr const char* ORIGINE_DEFERE = "ScanDefere";
constexpr const char* ORIGINE_DATA = "ScanData";
constexpr int GS_ERREUR_DONNEES_CODEUR = 0xC014;
constexpr int GS_ACTION_CODEUR = 7;
constexpr std::uint8_t GRIS = 128;
// Gain of 1.0 in the compensation table, whose factors are in 1/1024.
constexpr int UNITE_COMPENSATION = 1024;
constexpr int MEDIA_POSITIF = 2;
constexpr std::int32_t ERREUR_TAILLE_IR = static_cast<std::int32_t>(0x80000001u);

std::string Formate(const char* format, const std::string& dossier, int index)
{
    char texte[1024];
    std::snprintf(texte, sizeof(texte), format, dossier.c_str(), index);
    return texte;
}

// The raw infrared lines into the bitmap, buffer line i (pasLigne bytes apart) on bitmap row i from the
// top, as many of its first pixels as the bitmap is wide.
void CopieIRBrut(CDib& dib, const CBufferOctets* buffer, int pasLigne)
{
    const int largeur = dib.Width();
    // Stops at the first line whose visible pixels would run past the buffer. A null buffer copies
    // nothing, and rows not reached keep what they held.
    for (int i = 0; buffer && i < dib.Height() &&
                    static_cast<std::size_t>(i) * static_cast<std::size_t>(pasLigne) +
                            static_cast<std::size_t>(largeur) <=
                        buffer->Donne_Taille();
         ++i)
        std::copy_n(buffer->Donne_Donnees() + static_cast<std::size_t>(i) * pasLigne, largeur,
                    dib.PixelPtrTopLeft(0, i));
}

// Bytes from one infrared line to the next: the line has the colour line's pixels, which a slide's
// photo does not take whole.
int PasLigneIR(const CDonneesPhoto& photo, int largeur)
{
    // Never less than the width, so neighbouring rows do not overlap when the photo reports fewer
    // pixels than the bitmap has.
    return std::max(photo.Donne_PixelsParLigne(), largeur);
}

} // namespace

// For each bitmap row the encoder data give the raw infrared line that saw the same film; the
// nearest line is copied with its pixels shifted sideways and scaled by the compensation table. A
// null table means a gain of 1.
bool CDonneesPhotoScanIR::ReconstructionDibIR(CDib& dib, const std::uint16_t* compensation)
{
    CTracer* tracer = GetTracer();
    const CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const int pas = PasParLigne();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    int decalageX = gestion.Donne_FastScanOffset();
    int decalageLignes = passeVue ? gestion.Donne_SlowScanOffset(passeVue->Donne_Type()) : 0;
    // The offsets are taken as they stand at other resolutions and halved at 2 steps per line,
    // with truncation towards zero: 5 becomes 2 and -5 becomes -2.
    if (pas == 2)
    {
        decalageX /= 2;
        decalageLignes /= 2;
    }
    const SLba& lba = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    // Colour rows start 8 steps further into the block than the infrared origin: with an offset of
    // 100 and 4 steps per line, 408 / 4 gives row 102 while oIr stays 100.
    const int oRgb = (lba.nOffsetLigne * pas + 8) / pas;
    const int oIr = lba.nOffsetLigne;
    CCodeurBloc* codeur = m_pScanProcess->Donne_CodeurDePhoto(m_nIndex);
    // Declared outside the test so that the lock lasts until the function returns; CalculeVecteur
    // below works on the vector the block shares.
    std::unique_lock<std::mutex> garde;
    if (codeur)
        garde = codeur->Verrouille();
    CVecteurDonneesCodeur* vecteur = codeur ? codeur->Donne_Vecteur() : nullptr;
    const int largeur = dib.Width();
    const int hauteur = dib.Height();
    const int pasLigne = PasLigneIR(*this, largeur);
    const std::uint8_t* brut = m_pBufferIR ? m_pBufferIR->Donne_Donnees() : nullptr;

    // Common exit for rows that cannot be placed: the scanner's own log is decoded into the traces
    // before the GS error is set. It returns false so that callers can return its result.
    auto echec = [&]
    {
        std::vector<std::uint8_t> log(CScannerTq4400BasNiveau::TAILLE_LOG);
        if (m_pScanner->ERR_Log(log.data()))
            CScannerTq4400Log(log.data(), log.size()).Decode(true);
        else
            TraceError(tracer, ORIGINE_DATA, __FILE__, __LINE__, "ERR_Log() failed");
        m_pScanner->SetGS_Error(GS_ERREUR_DONNEES_CODEUR, GS_ACTION_CODEUR);
        return false;
    };
    if (!vecteur || !brut)
        return echec();

    // This pass goes through the rows once before the bitmap is touched, and writes positions as
    // they are before the clamping and rounding done below.
    if (gestion.EstModeDebug(MODE_DEBUG_INFOS_CODEUR))
    {
        vecteur->Affecte_Debug(true);
        std::FILE* fichier = std::fopen((CheminImage() + ".ir.txt").c_str(), "w");
        if (!fichier)
        {
            vecteur->Affecte_Debug(false);
            return false;
        }
        std::fprintf(fichier, "Orgb = %d, Oir = %d\n\n", oRgb, oIr);
        bool lu = true;
        for (int i = 0; i < hauteur && lu; ++i)
        {
            double position = 0;
            lu = vecteur->CalculeVecteur(i + oRgb, &position);
            if (lu)
                std::fprintf(fichier, "%5d\t-->\t%10.4f\n", i, position - oIr - decalageLignes);
        }
        std::fclose(fichier);
        vecteur->Affecte_Debug(false);
        if (!lu)
            return echec();
    }

    const DWORD debut = GetTickCount();
    // Bounded by the width, so the grey fills below stay inside the row; a shift of a full width
    // or more gives a wholly grey row.
    const int decalage = std::clamp(decalageX, -largeur, largeur);
    // Rows are taken within what was read, even when the photo is taller than its acquisition.
    const auto lignesLues =
        static_cast<int>((m_pBufferIR->Donne_Taille() + static_cast<std::uint32_t>(pasLigne - largeur)) /
                         static_cast<std::uint32_t>(std::max(pasLigne, 1)));
    const int derniere = std::min(hauteur, lignesLues) - 1;
    if (derniere < 0)
        return echec();
    for (int j = 0; j < hauteur; ++j)
    {
        double position = 0;
        if (!vecteur->CalculeVecteur(j + oRgb, &position))
            return echec();
        const double p = std::clamp(position - oIr - decalageLignes, 0.0, static_cast<double>(derniere));
        const auto k = static_cast<std::size_t>(std::nearbyint(p));
        const std::uint8_t* source = brut + k * static_cast<std::size_t>(pasLigne);
        std::uint8_t* ligne = dib.PixelPtrTopLeft(0, j);
        auto f = [&](int s) -> std::uint8_t
        {
            // The factor is looked up by source column, so it follows the sensor pixel and not the
            // shifted place in the bitmap. A value of 200 with a factor of 1100 gives 214.
            const int facteur = compensation ? compensation[s] : UNITE_COMPENSATION;
            return static_cast<std::uint8_t>(source[s] * facteur / UNITE_COMPENSATION);
        };
        if (decalage < 0)
        {
            // With a width of 100 and a shift of -3, columns 1 to 96 take source pixels 4 to 99;
            // column 0 and columns 97 to 99 are grey.
            const int n = largeur + decalage;
            for (int x = 0; x < n; ++x)
                ligne[x] = x == 0 ? GRIS : f(x - decalage);
            std::fill(ligne + std::max(n, 0), ligne + largeur, GRIS);
        }
        else if (decalage == 0)
        {
            for (int x = 0; x < largeur; ++x)
                ligne[x] = f(x);
        }
        else
        {
            // With a width of 100 and a shift of 3, columns 0 to 3 are grey and columns 4 to 99
            // take source pixels 1 to 96.
            std::fill(ligne, ligne + decalage, GRIS);
            for (int x = decalage; x < largeur; ++x)
                ligne[x] = x == decalage ? GRIS : f(x - decalage);
        }
    }
    TraceDebug(tracer, "", __FILE__, __LINE__, "ReconstructionDibIR en = %d\n",
               static_cast<int>(GetTickCount() - debut));
    return true;
}

// Builds the infrared image, offers it to the client and the debug files, then has the library
// correct the colour planes in place. Planes without values are left alone.
void CDonneesPhotoScanIR::TraitementDonneesDefereSpecifique(CImage3x16Planar& image)
{
    if (image.valeurs.empty())
        return;
    CTracer* tracer = GetTracer();
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const DWORD debut = GetTickCount();
    const SDimensionsScan taille = Donne_TailleScan(image.nLargeur, image.nHauteur);
    // The scan size is used where one exists, the plane size otherwise, and never more than the
    // planes.
    const int largeur = std::min(taille.nLargeur > 0 ? taille.nLargeur : image.nLargeur, image.nLargeur);
    const int hauteur = std::min(taille.nHauteur > 0 ? taille.nHauteur : image.nHauteur, image.nHauteur);
    CDib dib(largeur, hauteur, 8);
    if (CScannerInterface* client =
            InterfaceQuiCapte(m_pScanner->Donne_ScannerInterface(), &CScannerInterface::Donne_CatchIRRaw))
    {
        // The raw lines are shown in the same bitmap that the reconstruction then writes over, so
        // the client must be called before it.
        CopieIRBrut(dib, m_pBufferIR.get(), PasLigneIR(*this, dib.Width()));
        client->CatchIRRaw(&dib, m_nNumeroAcquisition, m_nIndex);
    }
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    // Other carrier types have no encoder placing here: their raw lines are taken in order,
    // without shift or compensation.
    if (type >= 0 && type <= 3)
        ReconstructionDibIR(dib, gestion.Donne_TableCompensation16(Masque()));
    else
        CopieIRBrut(dib, m_pBufferIR.get(), PasLigneIR(*this, dib.Width()));
    // The raw lines are no longer needed once the bitmap is built, so their buffer is given up
    // before the long defect removal.
    m_pBufferIR.reset();

    const std::string dossier = DossierImages();
    if (gestion.EstModeDebug(MODE_DEBUG_INFORMATIONS_IR))
        dib.WriteBMP(Formate("%sDibPlanar16_%04d_IR.bmp", dossier, m_nIndex).c_str());
    else if (gestion.EstModeDebug(MODE_DEBUG_SAUVE_PLANAR) || gestion.EstModeDebug(MODE_DEBUG_SAUVE_BMP_IR))
        dib.WriteBMP(Formate("%sDibIR_%04d.bmp", dossier, m_nIndex).c_str());
    if (CScannerInterface* client =
            InterfaceQuiCapte(m_pScanner->Donne_ScannerInterface(), &CScannerInterface::Donne_CatchIRBuilt))
        client->CatchIRBuilt(&dib, m_nNumeroAcquisition, m_nIndex);
    // Placed after the captures, so the built infrared image can still be seen when the removal is
    // bypassed.
    if (gestion.EstModeDebug(MODE_DEBUG_BYPASS_ASPK))
        return;

    std::int32_t code = ERREUR_TAILLE_IR;
    // A smaller infrared image would make the library read past its rows, so the removal is
    // skipped and the planes stay as composed.
    if (largeur < image.nLargeur || hauteur < image.nHauteur)
        // The library reads the infrared image at the size of the colour planes.
        TraceError(tracer, ORIGINE_DEFERE, __FILE__, __LINE__,
                   "Une erreur ezt survenue pendant le traitement SPK : %08x (IR %dx%d, image %dx%d)",
                   static_cast<std::uint32_t>(code), largeur, hauteur, image.nLargeur, image.nHauteur);
    else
    {
        // Holds bare pointers into the planes and the bitmap, so both must stay alive and
        // unresized until the call returns.
        SImagesSpk images;
        images.pPlans = image.valeurs.data();
        images.nLargeur = image.nLargeur;
        images.nHauteur = image.nHauteur;
        images.pInfrarouge = dib.PixelPtr(0, 0);
        images.nOctetsParLigneIR = static_cast<int>(dib.Pitch());
        SParamSpk param;
        param.bFilmPositif = m_pScanner->Donne_Media() == MEDIA_POSITIF;
        param.nTypePasseVue = type;
        param.bQualiteHaute = m_pScanner->Donne_QualiteSpk() != 0;
        param.bHauteResolution = Masque() == 1;
        code = RetireDefautsSpk(m_pSpk, images, param);
    }
    TraceDebug(tracer, ORIGINE_DEFERE, __FILE__, __LINE__,
               "--- CDonneesPhotoScanIR::TraitementDonneesDefereSpecifique (IR)  %d ms\n",
               static_cast<int>(GetTickCount() - debut));
}
