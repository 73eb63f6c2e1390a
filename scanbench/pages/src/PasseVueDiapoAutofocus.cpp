// The slide gate page's autofocus: a sweep of the focus motor over one film line, the focus of each
// line interpolated between the scanner's samples, and the sharpest line's focus.
#include "pages/PasseVueDiapoPage.h"

#include "PasseVueDiapoCommun.h"

#include "acquisition/tq4400util.h"
#include "carriers/PasseVue.h"
#include "image/DescripteurImage.h"
#include "link/TimingsCCD.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

constexpr int MEDIA_AUTOFOCUS = 1;
// The sweep asked of the scanner: colour, 1200 lines, a focus sample every 4 x 16384 bytes.
constexpr std::uint32_t CANAL_COULEUR = 0;
constexpr std::uint32_t NB_LIGNES_BALAYAGE = 1200;
constexpr int ESPACEMENT_ECHANTILLONS = 16384;
// The scanner reports this many bytes beyond the sweep's lines.
constexpr std::uint32_t TAILLE_FIN = 131072;
constexpr std::uint32_t NB_ECHANTILLONS_MAX = 2048;
constexpr std::uint32_t TAILLE_LECTURE_MAX = 1048576;
constexpr std::uint8_t LECTURE_SUITE = 16;
constexpr DWORD PERIODE_BALAYAGE_MS = 200;
constexpr DWORD DELAI_BALAYAGE_MS = 20000;

struct FermeFichier
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool Erreur(const char* texte)
{
    diapo::Erreur(texte);
    return false;
}

// The size, the number of samples and the busy flag of the sweep under way.
bool LitEtatBalayage(CScannerTq4400& scanner, std::uint32_t& taille, std::uint32_t& nombre)
{
    if (!scanner.DIA_Status_TailleAutofocus(&taille))
        return Erreur("Erreur USB/SCSI : DIA_Status_TailleAutofocus()");
    if (!scanner.DIA_Status_NbLignesAutofocus(&nombre))
        return Erreur("Erreur USB/SCSI : DIA_Status_NbLignesAutofocus()");
    return true;
}

bool AttendBalayage(CScannerTq4400& scanner)
{
    const std::uint64_t echeance = GetTickCount64() + DELAI_BALAYAGE_MS;
    for (;;)
    {
        std::uint32_t taille = 0;
        std::uint32_t nombre = 0;
        std::uint32_t occupe = 0;
        if (!LitEtatBalayage(scanner, taille, nombre))
            return false;
        if (!scanner.DIA_Status_Autofocus(&occupe))
            return Erreur("Erreur USB/SCSI : DIA_Status_Autofocus()");
        if (occupe == 0)
            return true;
        if (GetTickCount64() >= echeance)
            return Erreur("Erreur Timeout : DIA_Control_DebutAutofocus()");
        Sleep(PERIODE_BALAYAGE_MS);
    }
}

bool LitImage(CScannerTq4400& scanner, std::vector<std::uint8_t>& image)
{
    for (std::size_t lu = 0; lu < image.size();)
    {
        const auto longueur =
            static_cast<std::uint32_t>(std::min<std::size_t>(image.size() - lu, TAILLE_LECTURE_MAX));
        if (!scanner.GEN_Status_LectureDataScan(image.data() + lu, longueur, lu == 0 ? 0 : LECTURE_SUITE))
            return Erreur("Erreur USB/SCSI : GEN_Status_LectureDataScan()");
        lu += longueur;
    }
    return true;
}

} // namespace

void CPasseVueDiapoPage::PrepareMediaAutofocus()
{
    m_pScanner->Affecte_Media(MEDIA_AUTOFOCUS);
    m_pScanner->CTL_LampeVoltageMedia(false);
    m_pScanner->CTL_PositionFiltreMedia(true, true);
}

void CPasseVueDiapoPage::OnAutofocus()
{
    EchangeDonnees(true);
    if (m_pScanner)
        PrepareMediaAutofocus();
    if (m_pScanner && FaitAutofocus())
        diapo::Information("Autofocus OK");
    else
        diapo::Erreur("Erreur General : DoAutofocus()");
    EchangeDonnees(false);
}

int CPasseVueDiapoPage::NetteteLigne(const std::uint32_t* ligne, int largeur)
{
    int somme = 0;
    for (int x = std::max(largeur / 3, 1); x < 2 * largeur / 3; ++x)
    {
        const std::uint32_t a = ligne[x - 1];
        const std::uint32_t b = ligne[x];
        const auto rouge = static_cast<int>((b >> 22) & 0x3FF) - static_cast<int>((a >> 22) & 0x3FF);
        const auto vert = static_cast<int>((b >> 12) & 0x3FF) - static_cast<int>((a >> 12) & 0x3FF);
        const auto bleu = static_cast<int>(b & 0xFFF) - static_cast<int>(a & 0xFFF);
        somme += std::abs(rouge >> 2) + std::abs(vert >> 2) + std::abs(bleu >> 4);
    }
    return somme;
}

bool CPasseVueDiapoPage::FaitAutofocus()
{
    if (!m_pScanner || !DeplaceChariot(m_PositionChariotAutofocus))
        return false;
    const auto& t = m_TimingsAutofocus;
    TimingsCCD timings;
    timings.dwLenD = t[0];
    timings.dwLenF = t[1];
    timings.dwHBlankD = t[2];
    timings.dwHBlankF = t[3];
    timings.dwLogR = t[4];
    timings.dwLogG = t[5];
    timings.dwLogB = t[6];
    timings.dwLogIR = t[7];
    timings.dwTgD = t[8];
    timings.dwTgF = t[9];
    if (!m_pScanner->CCD_Control_TimingRegs(timings))
        return Erreur("Erreur USB/SCSI : CCD_Control_TimingRegs()");
    if (!m_pScanner->ADC_Control_Gains(0, m_GainsADC.data()))
        return Erreur("Erreur USB/SCSI : ADC_Control_Gains()");
    const std::uint32_t balayage[4] = {CANAL_COULEUR, 1, NB_LIGNES_BALAYAGE, ESPACEMENT_ECHANTILLONS};
    if (!m_pScanner->DIA_Control_DebutAutofocus(balayage))
        return Erreur("Erreur USB/SCSI : DIA_Control_DebutAutofocus()");
    if (!AttendBalayage(*m_pScanner))
        return false;

    std::uint32_t taille = 0;
    std::uint32_t nombre = 0;
    if (!LitEtatBalayage(*m_pScanner, taille, nombre))
        return false;
    nombre = std::min(nombre, NB_ECHANTILLONS_MAX);
    std::vector<std::uint32_t> echantillons(nombre, 0);
    if (!m_pScanner->DIA_Status_ValeursAutofocus(nombre, echantillons.data(), NB_ECHANTILLONS_MAX))
        return Erreur("Erreur USB/SCSI : DIA_Status_LectureInfosAutofocus()");

    // The size and the width come from the scanner and the edited record: checked before any line is
    // counted, a sweep of at most the lines asked for, each of the window's width.
    const std::int64_t largeur =
        static_cast<std::int64_t>(m_TimingsAutofocus[3]) - static_cast<std::int64_t>(m_TimingsAutofocus[2]);
    const std::int64_t octetsParLigne = 4 * largeur;
    if (largeur <= 0 || taille < TAILLE_FIN + octetsParLigne ||
        taille > TAILLE_FIN + octetsParLigne * NB_LIGNES_BALAYAGE)
    {
        char texte[128];
        std::snprintf(texte, sizeof texte, "Erreur Autofocus : taille %u incorrecte pour une largeur de %d",
                      taille, static_cast<int>(largeur));
        return Erreur(texte);
    }
    std::vector<std::uint8_t> image(taille);
    if (!LitImage(*m_pScanner, image))
        return false;

    const int w = static_cast<int>(largeur);
    const int lignes = static_cast<int>((taille - TAILLE_FIN) / octetsParLigne);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(lignes) * static_cast<std::size_t>(w));
    std::memcpy(pixels.data(), image.data(), pixels.size() * sizeof(std::uint32_t));
    image = {};
    // The scanner takes a focus sample every 4 x 16384 = 65536 bytes of this sweep, so that is the span
    // of each sample; the carrier's own interpolation counts it so, across the encoder's wrap past 249.
    // Spans of twice that would give each line the focus of a line twice as far down the sweep.
    const std::vector<float> focus = CPasseVueDiapo::PositionsCodeurLignes(
        echantillons.data(), static_cast<int>(nombre), 4 * w, lignes, ESPACEMENT_ECHANTILLONS);
    std::vector<int> nettete(static_cast<std::size_t>(lignes), 0);
    int meilleure = -1;
    for (int j = 0; j < lignes; ++j)
    {
        const auto k = static_cast<std::size_t>(j);
        if (focus[k] == 0.0f)
            continue;
        nettete[k] = NetteteLigne(pixels.data() + k * static_cast<std::size_t>(w), w);
        if (meilleure < 0 || nettete[k] > nettete[static_cast<std::size_t>(meilleure)])
            meilleure = j;
    }

    if (std::unique_ptr<std::FILE, FermeFichier> fichier{std::fopen(Chemin("testaf.txt").c_str(), "w")})
        for (int j = 0; j < lignes; ++j)
            std::fprintf(fichier.get(), "%.4f\t%d\n", static_cast<double>(focus[static_cast<std::size_t>(j)]),
                         nettete[static_cast<std::size_t>(j)]);
    SDescripteurImage descripteur;
    descripteur.nLargeur = w;
    descripteur.dwHauteur = lignes;
    descripteur.dwTaille = static_cast<std::uint32_t>(pixels.size() * sizeof(std::uint32_t));
    descripteur.pPixels = pixels.data();
    EcritImageBrute16(descripteur, Chemin("testaf.raw"), 0, 0);

    // A sweep with no line sharper than another (no light, no table) measured nothing.
    if (meilleure < 0 || nettete[static_cast<std::size_t>(meilleure)] == 0)
        return Erreur("Erreur Autofocus : aucune ligne nette dans le balayage");
    m_ResultatAutofocus = static_cast<int>(focus[static_cast<std::size_t>(meilleure)]);
    TraceInfo(GetTracer(), diapo::ORIGINE, __FILE__, __LINE__, "Autofocus : ligne %d, nettete %d, focus %d",
              meilleure, nettete[static_cast<std::size_t>(meilleure)], m_ResultatAutofocus);
    EchangeDonnees(false);
    return true;
}
