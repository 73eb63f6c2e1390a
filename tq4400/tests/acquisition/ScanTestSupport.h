#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "AnalyseRenduTest.h"
#include "CycleTestSupport.h"
#include "acquisition/DonneesPhotoScan.h"
#include "acquisition/FabriquePhotosScan.h"
#include "platform/profile.h"
#include "scanner/ResultatCalibration.h"
#include "testsupport/TempFolder.h"

// The documents of the simulated film as a prescan would cut them: picture k on prescan rows
// (8 motor steps each), as wide across as the scan line.
struct DocumentsFilm
{
    scannersim::FilmProfile film;
    int hauteur = 0; // prescan pixels across
    std::array<std::int32_t, 3> minima{20, 20, 20};

    SDocumentScan operator()(int index) const
    {
        SDocumentScan document;
        const double debut = film.start + film.leader + index * (film.frameLength + film.gap);
        document.nDebut = static_cast<std::int32_t>(debut / 8);
        document.nFin = static_cast<std::int32_t>((debut + film.frameLength) / 8);
        document.nLargeur = document.nFin - document.nDebut;
        document.nHauteur = hauteur;
        document.minima = minima;
        return document;
    }

    // Fills the frames and minima of the scanner's documents.
    void Remplit(CScannerTq4400& scanner) const
    {
        for (int i = 0; i < scanner.Donne_NbDocuments(); ++i)
        {
            const SDocumentScan d = (*this)(i);
            CPhotoPrescan& photo = *scanner.Donne_PhotoPrescan(i);
            photo.Cadre.nDebut = d.nDebut;
            photo.Cadre.nFin = d.nFin;
            photo.Cadre.nLargeur = d.nLargeur;
            photo.Cadre.dwHauteur = d.nHauteur;
            photo.nMinimaCanaux = d.minima;
        }
    }
};

// One key of the driver's constants or settings.
struct SReglage
{
    const char* section;
    const char* cle;
    const char* valeur;
};

// The scanner object on the simulator with the real scan photos: prescans run with the stand-in
// photos (their documents filled by the test), scans with the photos of the driver, rendered by
// the minimal analysis into a folder of their own.
class ScanSimule
{
  public:
    // reglages: keys written to the constants and settings files before the scanner opens; autour wraps
    // the simulator's backend as GoldenTraffic's does.
    explicit ScanSimule(std::string_view profil = "running", const std::vector<SReglage>& reglages = {},
                        const testsupport::InstalledScanners::Wrap& autour = {})
        : m_Trafic(profil, autour)
    {
        for (const SReglage& r : reglages)
            for (const std::string& fichier : {m_Racine.Constantes(), m_Racine.Parametres()})
                platform::profile_write(fichier, r.section, r.cle, r.valeur);
        SServicesScanner services;
        services.travailleur = [this](CScannerTq4400& scanner)
        {
            auto travailleur = std::make_unique<CScannerTq4400Thread>(
                scanner,
                [this](CScannerTq4400& s, CManagerDonneesPhoto& m, const SPhotoDemandee& d)
                {
                    std::unique_ptr<CDonneesPhoto> photo = FabriquePhotoScan(s, m, d, s.Donne_SpkManager());
                    if (!photo)
                        photo = std::make_unique<CPhotoEssai>(s, m, d, m_Essai);
                    return photo;
                });
            m_pTravailleur = travailleur.get();
            return std::unique_ptr<ITravailleurScanner>(std::move(travailleur));
        };
        m_pScanner = std::make_unique<CScannerTq4400>(m_Fenetre, GoldenTraffic::NOM, std::move(services));
        m_pScanner->Affecte_FormatNomImage(true, m_Images.file("scan%04d.jpg").c_str());
    }
    ~ScanSimule()
    {
        m_pScanner.reset();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    CScannerTq4400& Scanner() const { return *m_pScanner; }
    CScannerTq4400Thread& Travailleur() const { return *m_pTravailleur; }
    scannersim::SimScanner& Sim() const { return m_Trafic.Sim(); }
    GoldenTraffic& Trafic() { return m_Trafic; }
    SEssaiPhotos& Essai() { return m_Essai; }
    AnalyseRenduTest& Analyse() { return m_Analyse; }
    DocumentsFilm& Documents() { return m_Documents; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }
    std::string Dossier() const { return m_Images.path().string() + "/"; }
    std::string Image(int index) const
    {
        char nom[32];
        std::snprintf(nom, sizeof(nom), "scan%04d.jpg", index);
        return m_Images.file(nom);
    }

    // The carrier accepted, a prescan of seven documents (none selected), the scan calibrated at
    // the carrier's own timings for resolution code res (1 high scan, 2 middle scan).
    void Prepare(int res = 2, int media = 2, std::function<void(scannersim::FilmProfile&)> film = {},
                 scannersim::SimCarrier support = scannersim::SimCarrier::Film135)
    {
        if (support != scannersim::SimCarrier::Film135)
        {
            Sim().InsertCarrier(support);
            Sim().LoadFilm(scannersim::DefaultFilm(support));
            if (support == scannersim::SimCarrier::Aps)
                Sim().SetCartridge(true);
            Sleep(1000);
        }
        for (int i = 0;
             i < 50 && (!m_pScanner->Donne_PasseVueCourante() ||
                        m_pScanner->Donne_PasseVueCourante()->Donne_Type() != static_cast<int>(support));
             ++i)
            Sleep(100);
        Sleep(50);
        ASSERT_NE(m_pScanner->Donne_PasseVueCourante(), nullptr);
        ASSERT_EQ(m_pScanner->Donne_PasseVueCourante()->Donne_Type(), static_cast<int>(support));
        scannersim::FilmProfile profil = Sim().Film();
        if (film)
            film(profil);
        Sim().LoadFilm(profil);
        m_pScanner->Affecte_Media(2); // no edge-code pass
        m_Essai.selection.clear();
        ASSERT_TRUE(m_pScanner->Prescan(&m_Analyse.gia));
        // APS films read their film code in a pass of their own first (0x8002).
        const std::vector<UINT> prescan = Suite(Messages());
        ASSERT_FALSE(prescan.empty());
        ASSERT_EQ(prescan.back(), 0x8003u) << prescan.size();
        m_pScanner->Affecte_Media(media);
        m_pScanner->Affecte_Resolution(res);
        Calibre();
    }

    // Calibration result of the scan's resolution: one set at the carrier's tuning.
    void Calibre()
    {
        const int masque = m_pScanner->Donne_MasqueResolution();
        const int type = m_pScanner->Donne_PasseVueCourante()->Donne_Type();
        CGestionDonnees& g = *m_pScanner->Donne_GestionDonnees();
        ResultatCalibration r(g.Donne_OffsetsADC(), g.Donne_GainsADCGlobaux());
        r.nbSets = 1;
        r.timings[0] = g.Donne_TimingsCCD(masque, type);
        // Integration from the log registers to TgF, as a calibration of the simulated lamp finds it.
        r.timings[0].dwLogR = r.timings[0].dwLogG = r.timings[0].dwLogB = r.timings[0].dwLogIR = 14000;
        r.timings[0].dwTgF = 20000;
        r.timings[1] = r.timings[0];
        r.consignes[0] = r.consignes[1] = g.Donne_ConsignesPV(masque, type);
        r.gains[0] = r.gains[1] = g.Donne_GainsADC(masque, type);
        g.Affecte_ResultatCalibration(masque, r);
        // Zero density at the full light of the lamp: the scanner's log tables then span the film.
        for (int set = 0; set < 2; ++set)
            g.Affecte_NiveauxNoir(masque, set, {4000.0, 4000.0, 4000.0});
        // The filter of the media in the light path, as the calibration pass leaves it.
        ASSERT_TRUE(m_pScanner->CTL_PositionFiltreMedia(true, true));
        m_Documents.film = Sim().Film();
        const int pixels = m_pScanner->GEN_Donne_NbPixelsParLigne(r.timings[0], masque);
        m_Documents.hauteur = pixels / (masque == 1 ? 8 : 4);
        m_Documents.Remplit(*m_pScanner);
        // The carrier's nominal photo is the simulated film's picture; infrared compensation at unity.
        const SDocumentScan document = m_Documents(0);
        const int facteur = masque == 1 ? 8 : 4;
        g.Affecte_TaillePhoto(masque, type, {document.nLargeur * facteur, document.nHauteur * facteur});
        if (std::uint16_t* compensation = g.Donne_TableCompensation16(masque))
            std::fill_n(compensation, CGestionDonnees::NB_PIXELS_TABLE, std::uint16_t{1024});
    }

    void Selectionne(std::initializer_list<int> documents)
    {
        for (int i = 0; i < m_pScanner->Donne_NbDocuments(); ++i)
            m_pScanner->Affecte_EtatSelection(i, false);
        for (int i : documents)
            m_pScanner->Affecte_EtatSelection(i, true);
    }

    std::vector<MSG> Messages() { return MessagesJusquA({0x8003, 0x8005, 0x8009, 0x800B}); }
    std::vector<MSG> MessagesJusquA(std::initializer_list<UINT> fins)
    {
        return MessagesClientJusquA(m_Fenetre, fins);
    }

    // The traffic of the cycle up to the scanner's return to standby, clock-dependent records masked.
    std::vector<std::string> TraficCycle() const { return TraficJusquAuRepos(m_Trafic.Lignes()); }

  private:
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    platform::ClockParticipant m_Participant;
    testsupport::TempFolder m_Images{"scans"};
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    GoldenTraffic m_Trafic;
    SEssaiPhotos m_Essai;
    AnalyseRenduTest m_Analyse;
    DocumentsFilm m_Documents;
    CScannerTq4400Thread* m_pTravailleur = nullptr;
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

// A decoded JPEG file: RGB triples, rows from the top.
struct ImageDecodee
{
    int largeur = 0;
    int hauteur = 0;
    std::vector<std::uint8_t> rgb;
};

inline bool DecodeJpeg(const std::string& chemin, ImageDecodee& image)
{
    std::FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> octets;
    unsigned char bloc[65536];
    for (std::size_t n; (n = std::fread(bloc, 1, sizeof(bloc), f)) > 0;)
        octets.insert(octets.end(), bloc, bloc + n);
    std::fclose(f);
    tjhandle d = tjInitDecompress();
    int sousEchantillon = 0;
    int espace = 0;
    bool ok = tjDecompressHeader3(d, octets.data(), octets.size(), &image.largeur, &image.hauteur,
                                  &sousEchantillon, &espace) == 0;
    if (ok)
    {
        image.rgb.resize(static_cast<std::size_t>(image.largeur) * image.hauteur * 3);
        ok = tjDecompress2(d, octets.data(), octets.size(), image.rgb.data(), image.largeur, 0, image.hauteur,
                           TJPF_RGB, 0) == 0;
    }
    tjDestroy(d);
    return ok;
}
