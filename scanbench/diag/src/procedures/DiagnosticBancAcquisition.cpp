/*
 * Runs fixed acquisitions on the scanner and turns the raw lines into images of one channel.
 * Prepare fills the record's parameters and has to come before Acquiert, which reads the lines
 * into the record's buffer; Remplit then decodes that buffer once for each image wanted.
 * LaunchAcquisition chains these steps for a whole set of images, while AcquisitionBufferRGB does
 * the reading alone and leaves the decoding to its caller.
 */
#include "diag/BufferAcquisition.h"
#include "diag/Diagnostic.h"

#include "measure/MeasureImage.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include <cstring>

namespace
{

constexpr int CANAL_RGB = 0;
constexpr int CANAL_IR = 1;
constexpr int SET_NORMAL = 0;

// A colour pixel is one 32-bit word: red in the top 10 bits, green in the next 10, blue in the low
// 12. For example 0x00401002 gives red 1, green 1, blue 2, and 4 for their sum.
std::uint32_t Canal(std::uint32_t mot, char lettre)
{
    const std::uint32_t rouge = mot >> 22 & 0x3FF;
    const std::uint32_t vert = mot >> 12 & 0x3FF;
    const std::uint32_t bleu = mot & 0xFFF;
    switch (lettre)
    {
    case 'R':
    case 'r':
        return rouge;
    case 'G':
    case 'g':
    case 'V':
    case 'v':
        return vert;
    case 'B':
    case 'b':
        return bleu;
    // 'A' comes here for the sum; Remplit turns unknown letters away before calling.
    default:
        return rouge + vert + bleu;
    }
}

// One acquisition into the record's buffer; traced on failure.
bool Acquiert(CScannerTq4400* scanner, CBufferAcquisition& acquisition, int canal)
{
    const ResultatCalibration& parametres = acquisition.Donne_Parametres();
    // A null scanner ends in the same traced failure as a refused acquisition.
    if (scanner && scanner->AcquisitionFixe(
                       canal, acquisition.Donne_Resolution(), acquisition.Donne_NbLignes(), parametres,
                       SET_NORMAL, acquisition.Donne_pPixelsParLigne(), acquisition.Donne_Buffer(), false))
        return true;
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__,
               "CAL_AcquisitionBuffer(%d,%d,%d,%p,%p,%p) failed)", canal, acquisition.Donne_Resolution(),
               acquisition.Donne_NbLignes(), static_cast<const void*>(&parametres.consignes[0]),
               static_cast<const void*>(&parametres.timings[0]),
               static_cast<const void*>(&parametres.gains[0]));
    return false;
}

// The asked images from the record's lines; false (traced) when the lines do not hold them.
bool Convertit(const CBufferAcquisition& acquisition,
               std::initializer_list<std::pair<CMeasureImage*, char>> images)
{
    // A null image was not asked for and is passed over. The first one that does not fit stops the
    // loop.
    for (const auto& [image, lettre] : images)
        if (image && !acquisition.Remplit(*image, lettre))
        {
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                       "Acquisition '%s': %d pixels per line do not fit %d lines of %zu bytes",
                       acquisition.Donne_Nom().c_str(), acquisition.Donne_PixelsParLigne(),
                       acquisition.Donne_NbLignes(), acquisition.Donne_Buffer().size());
            return false;
        }
    return true;
}

} // namespace

CBufferAcquisition::CBufferAcquisition(int resolution, int typePasseVue)
    : m_nResolution(resolution), m_nTypePasseVue(typePasseVue)
{
}

// Fills slot 0 of the set-points, timings and gains; the set-points are looked up for the record's
// own resolution and carrier type.
void CBufferAcquisition::Prepare(const CGestionDonnees& gestion, const TimingsCCD& timings,
                                 const GainsADC& gains)
{
    m_Parametres.consignes[0] = gestion.Donne_ConsignesPV(m_nResolution, m_nTypePasseVue);
    m_Parametres.timings[0] = timings;
    m_Parametres.gains[0] = gains;
}

bool CBufferAcquisition::Remplit(CMeasureImage& image, char lettre) const
{
    const bool infrarouge = lettre == 'I' || lettre == 'i';
    // Infrared lines hold one byte per pixel, colour lines four: 10 lines of 1000 pixels need
    // 10000 bytes or 40000.
    const std::size_t octets = infrarouge ? 1 : 4;
    const int largeur = m_nPixelsParLigne;
    // The lines before m_nPremiereLigne are left out of the image, but the size check below still
    // counts them because they sit in the buffer too.
    const int hauteur = m_nNbLignes - m_nPremiereLigne;
    // The device reports the pixels per line: never more than a line holds, nor more than was read.
    if (largeur <= 0 || largeur > CGestionDonnees::NB_PIXELS_TABLE || hauteur <= 0 ||
        m_Buffer.size() < static_cast<std::size_t>(largeur) * static_cast<std::size_t>(m_nNbLignes) * octets)
    {
        image.SetSize(0, 0);
        return false;
    }
    // strchr also finds the closing zero of its string, so '\0' has to be ruled out first.
    const bool connue = infrarouge || (lettre != '\0' && std::strchr("RrGgVvBbAa", lettre) != nullptr);
    // An unknown letter gives an image of zeros; a known one writes every value.
    if (!connue)
    {
        image.SetSize(largeur, hauteur);
        return true;
    }
    if (!image.SetSizeForOverwrite(largeur, hauteur))
        return true;
    const std::uint8_t* debut =
        m_Buffer.data() + static_cast<std::size_t>(m_nPremiereLigne) * largeur * octets;
    double* valeurs = image.Valeurs();
    const std::size_t nombre = static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur);
    for (std::size_t pixel = 0; pixel < nombre; ++pixel)
    {
        if (infrarouge)
        {
            valeurs[pixel] = debut[pixel];
            continue;
        }
        std::uint32_t mot = 0;
        // Copying the bytes avoids reading a 32-bit word through a byte pointer that may not be
        // aligned for it.
        std::memcpy(&mot, debut + 4 * pixel, sizeof mot);
        valeurs[pixel] = Canal(mot, lettre);
    }
    return true;
}

// Returns 0 on success and -1 on failure. It traces the failure but sets no state on the test, so
// the caller has to end the test itself, as FilterDetect does.
int CDiagnostic::LaunchAcquisition(int resolution, int lenD, int hBlankD, int hBlankF, int lenF, int gainR,
                                   int gainG, int gainB, int offsetR, int offsetG, int offsetB, int logR,
                                   int logG, int logB, int logIR, int tgD, int tgF, CMeasureImage* rouge,
                                   CMeasureImage* vert, CMeasureImage* bleu, CMeasureImage* infrarouge,
                                   CMeasureImage* somme)
{
    constexpr int TYPE_120 = 2;
    CBufferAcquisition acquisition(resolution, TYPE_120);
    const CGestionDonnees* gestion = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    if (!gestion)
    {
        TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "LaunchAcquisition: no scanner");
        return -1;
    }
    const auto u = [](int valeur) { return static_cast<std::uint32_t>(valeur); };
    // The values follow the order of the structure, not that of the parameters: lenF moves up
    // beside lenD, ahead of the two hBlank values.
    const TimingsCCD timings{u(lenD), u(lenF), u(hBlankD), u(hBlankF), u(logR),
                             u(logG), u(logB), u(logIR),   u(tgD),     u(tgF)};
    const GainsADC gains{u(gainR), u(gainG), u(gainB), u(offsetR), u(offsetG), u(offsetB)};
    acquisition.Prepare(*gestion, timings, gains);
    // Colour and infrared are two separate acquisitions, and one with no image asked for is
    // skipped.
    if (rouge || vert || bleu || somme)
    {
        if (!Acquiert(m_pScanner, acquisition, CANAL_RGB) ||
            !Convertit(acquisition, {{rouge, 'R'}, {vert, 'G'}, {bleu, 'B'}, {somme, 'A'}}))
            return -1;
        // The colour lines are already decoded into the images, so the buffer can go before the
        // infrared reading fills it again.
        acquisition.LibereBuffer();
    }
    if (infrarouge)
    {
        if (!Acquiert(m_pScanner, acquisition, CANAL_IR) || !Convertit(acquisition, {{infrarouge, 'I'}}))
            return -1;
        acquisition.LibereBuffer();
    }
    return 0;
}

// The lines stay in the record's buffer; the caller decodes them with Remplit and then releases
// them.
bool CDiagnostic::AcquisitionBufferRGB(CBufferAcquisition& acquisition)
{
    return Acquiert(m_pScanner, acquisition, CANAL_RGB);
}
