#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/DonneesPhotoPrescan.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "carriers/PasseVue.h"
#include "prescanstrip/RollLayout.h"
#include "scanner/GestionDonnees.h"
#include "scanner/InterfaceAutoBalance.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerObjetTestSupport.h"

// An analysis that records its calls, in order, and answers as told.
struct SAnalyseEnregistree
{
    std::vector<std::string> appels;
    GIAOpenFilmParam film{};
    GIAProcessAnalysis traitement{};
    std::vector<std::pair<int, int>> tailles; // of each image added
    bool refuseAjout = false;
    int premierMotInfo = 0;

    _GIAInterface Interface()
    {
        _GIAInterface gia{};
        gia.pContext = this;
        gia.cbOpenFilm = [](void* c, GIAOpenFilmParam* p)
        {
            auto* a = static_cast<SAnalyseEnregistree*>(c);
            a->appels.push_back("OpenFilm");
            a->film = *p;
            return true;
        };
        gia.cbAddImage = [](void* c, ALGImage* image, GIAAddImageParam*)
        {
            auto* a = static_cast<SAnalyseEnregistree*>(c);
            a->appels.push_back("AddImage");
            a->tailles.emplace_back(static_cast<int>(image->nWidth), static_cast<int>(image->nHeight));
            return !a->refuseAjout;
        };
        gia.cbCloseFilm = [](void* c, GIACloseFilmParam*)
        {
            static_cast<SAnalyseEnregistree*>(c)->appels.push_back("CloseFilm");
            return true;
        };
        gia.cbProcessAnalysis = [](void* c, GIAProcessAnalysis* p)
        {
            auto* a = static_cast<SAnalyseEnregistree*>(c);
            a->appels.push_back("ProcessAnalysis");
            a->traitement = *p;
            return true;
        };
        gia.cbGetAnalysedPhotoInfo = [](void* c, int index, GIAPhotoInfo* info)
        {
            static_cast<SAnalyseEnregistree*>(c)->appels.push_back("GetAnalysedPhotoInfo " +
                                                                   std::to_string(index));
            // Every other photo is accepted, with its index as value.
            info->nNotAnalysed = index % 2;
            info->nValue = index;
            return true;
        };
        gia.cbGetAnalysisInfo = [](void* c, GIAAnalysisInfo* info)
        {
            info->nReserved0 = static_cast<SAnalyseEnregistree*>(c)->premierMotInfo;
            return true;
        };
        return gia;
    }
};

// A 135 roll of regular frames as the prescan shows it: blurred frame lines, frames a little off
// their regular places, some noise.
inline prescanstrip::RollLayout Roll135(int nbVues)
{
    prescanstrip::RollLayout layout;
    layout.frameCount = nbVues;
    layout.noiseSigma = 2.0;
    layout.texture = 0.15;
    layout.edgeSoftness = 3.0;
    layout.pitchJitter = 6.0;
    return layout;
}

// The carrier's cutting parameters that fit the painted rolls (504-row frames, 21-row gaps).
inline ParamDecoup Decoupage135()
{
    ParamDecoup p{};
    p.dwTailleConvolution = 10;
    p.dwFrontConvolution = 5;
    p.dwNbMoyennes = 1;
    p.fMoyenneMinX = 10.0;
    p.fMoyenneMaxX = 90.0;
    p.dwTaillePhoto = 504;
    p.dwTailleIntervue = 21;
    p.fCoefFront = 1.0;
    p.fCoefLongueur = 0.5;
    p.fCoefInter = 0.3;
    return p;
}

// A strip descriptor owning a copy of the painted pixels.
inline SDescripteurImage CopieBande(const prescanstrip::PrescanStrip& bande)
{
    SDescripteurImage d;
    d.nLargeur = bande.width();
    d.dwHauteur = bande.height();
    d.dwTaille = static_cast<std::uint32_t>(bande.pixels().size() * 4);
    d.pPixels = AlloueMots(bande.pixels().size());
    std::copy(bande.pixels().begin(), bande.pixels().end(), d.pPixels);
    return d;
}

// The prescan photo with its strip given by the test.
class CPrescanEssai : public CDonneesPhotoPrescan
{
  public:
    using CDonneesPhotoPrescan::CDonneesPhotoPrescan;
    void PoseBande(const prescanstrip::PrescanStrip& bande)
    {
        LibereImage(m_BufferComplet);
        m_BufferComplet = CopieBande(bande);
    }
    SDescripteurImage& BufferComplet() { return m_BufferComplet; }
    // The film beside the picture band of an APS strip.
    void PoseBandesAps(const prescanstrip::PrescanStrip& avant, const prescanstrip::PrescanStrip& apres)
    {
        LibereImage(m_BufferAvant);
        LibereImage(m_BufferApres);
        m_BufferAvant = CopieBande(avant);
        m_BufferApres = CopieBande(apres);
    }
    // The APS frame finder's centres and count, as the reconstruction leaves them.
    void PosePositionsAps(const std::vector<int>& centres, int nb)
    {
        for (std::size_t i = 0; i < centres.size() && i < m_PositionsAps.size(); ++i)
            m_PositionsAps[i] = centres[i];
        m_nNbPositionsAps = nb;
    }
};

// One simulated scanner whose current carrier cuts the painted rolls, with a recording analysis
// installed as the host would.
class DocumentsPrescanFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        _GIAInterface gia = analyse.Interface();
        Scanner().Prescan(&gia); // installs the analysis; refused without a carrier
        holder = CInterfaceAutoBalance(gia);
        ChoisitPasseVue(0);
        Scanner().Affecte_Media(1);
        Scanner().ForceTypeDocument(true, 1);
    }

    void ChoisitPasseVue(int type)
    {
        CGestionDonnees& gestion = *Scanner().Donne_GestionDonnees();
        const int masque = Scanner().Donne_MasqueResolution();
        gestion.Affecte_Decoupage(masque, type, Decoupage135());
        gestion.Affecte_TaillePhoto(masque, type, TaillePhoto{504, 180});
        Scanner().Affecte_PasseVueCourante(gestion.Donne_PasseVue(type));
    }

    std::unique_ptr<CPrescanEssai> Photo(const prescanstrip::PrescanStrip& bande)
    {
        auto photo = std::make_unique<CPrescanEssai>(&Scanner(), &manager);
        photo->Affecte_InterfaceAnalyse(&holder);
        photo->PoseBande(bande);
        return photo;
    }

    CScannerTq4400& Scanner() { return sim.Scanner(); }
    std::vector<std::unique_ptr<CPhotoPrescan>>& Documents() { return Scanner().Donne_vPhotosPrescan(); }

    ScannerSimule sim;
    CManagerDonneesPhoto manager{&sim.Scanner()};
    SAnalyseEnregistree analyse;
    CInterfaceAutoBalance holder;
};
