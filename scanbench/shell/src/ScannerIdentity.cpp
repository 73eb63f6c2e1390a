/*
 * Holds a scanner's identity: part, serial and version numbers per component, plus lens, distance
 * and test values. Text lines of key and value separated by ';' serve saving, reading back and
 * printing. One table of member pointers keeps the six numeric values in the same order in all of
 * these. A component that lacks a kind of number has a null pointer in its place, which the loops
 * test before use.
 */
#include "shell/ScannerIdentity.h"

#include "shell/FichierTexte.h"
#include "shell/PartNumber.h"
#include "toolbase/TexteNombre.h"

#include "shell/SerialNumber.h"
#include "shell/VersionNumber.h"

#include <algorithm>

namespace
{

// A row ties a key and a width to a member, so a value added to the table is copied, saved, read
// and printed without further code. Reinitialise and EstValide name the members directly and must
// be extended by hand.
struct ValeurImprimee
{
    const char* cle;
    int largeur;
    float CScannerIdentity::*valeur;
};

// The six values of the file and of the printed identity, in their order.
constexpr ValeurImprimee kValeurs[] = {
    {"RGB Lens Focal Length", 4, &CScannerIdentity::m_FocaleRGB},
    {"Bar Code Lens Focal Length", 4, &CScannerIdentity::m_FocaleCodeBarre},
    {"InitialWedge", 1, &CScannerIdentity::m_CoinInitial},
    {"ActualWedge", 1, &CScannerIdentity::m_CoinActuel},
    {"L_CcdToFilmDistance", 3, &CScannerIdentity::m_DistanceCcdFilm},
    {"S_CcdToLensDistance", 3, &CScannerIdentity::m_DistanceCcdObjectif},
};
constexpr int kNbValeurs = static_cast<int>(std::size(kValeurs));

// Text without a point is returned untouched, or "100" would shrink to "1". With one, "59.70"
// becomes "59.7" and "233.00" becomes "233".
std::string SansZerosFinaux(std::string text)
{
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string Ligne(CIdentityComponent& component)
{
    return std::string(component.Donne_NomComposant()) + "_" + component.Donne_Cle() + ";" +
           component.Donne_Texte() + ";";
}

} // namespace

CScannerIdentity::CScannerIdentity()
{
    Reinitialise();
}

CScannerIdentity::~CScannerIdentity() = default;

// Builds new number objects and destroys the old ones, so pointers obtained earlier from the
// Donne_Numero methods no longer hold. The print position is not touched.
void CScannerIdentity::Reinitialise()
{
    for (int i = 0; i < NB_COMPOSANTS_IDENTITE; ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        m_Pieces[index].reset(CIdentityComponent::PossedeNumeroPiece(i) ? new CPartNumber(i) : nullptr);
        m_Series[index].reset(CIdentityComponent::PossedeNumeroSerie(i) ? new CSerialNumber(i) : nullptr);
        m_Versions[index].reset(CIdentityComponent::PossedeNumeroVersion(i) ? new CVersionNumber(i)
                                                                            : nullptr);
    }
    m_FocaleRGB = 59.7f;
    m_FocaleCodeBarre = 51.0f;
    m_CoinInitial = 1.9f;
    m_CoinActuel = 1.9f;
    m_DistanceCcdFilm = 233.0f;
    m_DistanceCcdObjectif = 155.0f;
    m_ContinuiteMasse = 0;
    m_CourantMoteurAps = 0;
    m_RigiditeElectrique = false;
    m_Message.clear();
    m_GenreEchec = m_ComposantEchec = m_SousChampEchec = 0;
}

// Copies contents into the objects already here instead of replacing them, so pointers handed out
// stay valid. The last failure and the print position are not copied.
CScannerIdentity& CScannerIdentity::operator=(const CScannerIdentity& other)
{
    if (this == &other)
        return *this;
    for (std::size_t i = 0; i < NB_COMPOSANTS_IDENTITE; ++i)
    {
        if (m_Pieces[i] && other.m_Pieces[i])
            *m_Pieces[i] = *other.m_Pieces[i];
        if (m_Series[i] && other.m_Series[i])
            *m_Series[i] = *other.m_Series[i];
        if (m_Versions[i] && other.m_Versions[i])
            *m_Versions[i] = *other.m_Versions[i];
    }
    for (const ValeurImprimee& valeur : kValeurs)
        this->*valeur.valeur = other.*valeur.valeur;
    m_ContinuiteMasse = other.m_ContinuiteMasse;
    m_CourantMoteurAps = other.m_CourantMoteurAps;
    m_RigiditeElectrique = other.m_RigiditeElectrique;
    return *this;
}

// The identity keeps ownership. Null answers both an index out of range and a component without a
// part number; the two methods below work alike.
CPartNumber* CScannerIdentity::Donne_NumeroPiece(int component) const
{
    return component >= 0 && component < NB_COMPOSANTS_IDENTITE
               ? m_Pieces[static_cast<std::size_t>(component)].get()
               : nullptr;
}

CSerialNumber* CScannerIdentity::Donne_NumeroSerie(int component) const
{
    return component >= 0 && component < NB_COMPOSANTS_IDENTITE
               ? m_Series[static_cast<std::size_t>(component)].get()
               : nullptr;
}

CVersionNumber* CScannerIdentity::Donne_NumeroVersion(int component) const
{
    return component >= 0 && component < NB_COMPOSANTS_IDENTITE
               ? m_Versions[static_cast<std::size_t>(component)].get()
               : nullptr;
}

// The whole text is built first and written by one Ecrit call. The keys must stay equal to those
// Lecture asks for, or a saved value would not be found again.
void CScannerIdentity::Sauvegarde(CFichierTexte& file)
{
    std::string text;
    for (std::size_t i = 0; i < NB_COMPOSANTS_IDENTITE; ++i)
    {
        if (m_Pieces[i])
            text += Ligne(*m_Pieces[i]) + "\n";
        if (m_Series[i])
            text += Ligne(*m_Series[i]) + "\n";
        if (m_Versions[i])
            text += Ligne(*m_Versions[i]) + "\n";
    }
    for (const ValeurImprimee& valeur : kValeurs)
        text += std::string(valeur.cle) + ";" +
                texte_nombre::FormatFixe(this->*valeur.valeur, valeur.largeur, 2) + ";\n";
    text += "Ground Continuity;" + std::to_string(m_ContinuiteMasse) + ";\n";
    text += std::string("Electric Rigidity;") + (m_RigiditeElectrique ? "OK" : "NOK") + ";\n";
    text += "APS Gear Motor DC;" + std::to_string(m_CourantMoteurAps) + ";\n";
    file.Ecrit(text);
}

// For the key "InitialWedge", the line "InitialWedge;1.90;" gives "1.90"; no matching line gives
// an empty text. Only the beginning of a line is compared, so a new key must not also begin an
// earlier line that holds another value.
std::string CScannerIdentity::Lecture_Valeur(CFichierTexte& file, const std::string& key)
{
    std::string text;
    file.ParcourtDepuisLeDebut(
        [&](const std::string& line)
        {
            if (line.compare(0, key.size(), key) != 0)
                return false;
            // Without the length test, substr would throw on a line that holds nothing but the
            // key.
            const std::string rest =
                line.size() > key.size() + 1 ? line.substr(key.size() + 1) : std::string();
            text = rest.substr(0, rest.find(';'));
            return true;
        });
    return text;
}

void CScannerIdentity::Lecture(CFichierTexte& file)
{
    for (std::size_t i = 0; i < NB_COMPOSANTS_IDENTITE; ++i)
    {
        if (m_Pieces[i])
            m_Pieces[i]->Affecte_Texte(m_Pieces[i]->Lecture(file));
        if (m_Series[i])
            m_Series[i]->Affecte_Texte(m_Series[i]->Lecture(file));
        if (m_Versions[i])
            m_Versions[i]->Affecte_Version(m_Versions[i]->Lecture(file));
    }
    for (const ValeurImprimee& valeur : kValeurs)
        this->*valeur.valeur =
            static_cast<float>(texte_nombre::LectureFlottante(Lecture_Valeur(file, valeur.cle)));
    // An actual wedge that reads as zero takes the initial one, which must therefore be read
    // first: 1.90 and 0.00 in the file leave both at 1.9.
    if (m_CoinActuel == 0.0f)
        m_CoinActuel = m_CoinInitial;
    m_ContinuiteMasse = texte_nombre::LectureInt(Lecture_Valeur(file, "Ground Continuity"));
    // Anything other than exactly "OK", an absent line included, reads as false.
    m_RigiditeElectrique = Lecture_Valeur(file, "Electric Rigidity") == "OK";
    m_CourantMoteurAps = texte_nombre::LectureInt(Lecture_Valeur(file, "APS Gear Motor DC"));
}

// Works on a copy of the serial text and keeps digits and '-': "12-34/5" gives "Scanner_12-34_5".
std::string CScannerIdentity::Donne_NomScanner()
{
    std::string serial = m_Series[COMPOSANT_SCANNER]->Donne_Texte();
    for (char& c : serial)
        if (!((c >= '0' && c <= '9') || c == '-'))
            c = '_';
    return "Scanner_" + serial;
}

bool CScannerIdentity::Echec(int genre, int composant, int sousChamp, std::string message)
{
    m_GenreEchec = genre;
    m_ComposantEchec = composant;
    m_SousChampEchec = sousChamp;
    m_Message = std::move(message);
    return false;
}

// Stops at the first failure, which Echec records before returning false. Part numbers are checked
// only for components that are not EstPasseVue, and a version only for COMPOSANT_CLOCK.
bool CScannerIdentity::EstValide()
{
    std::string message;
    int sousChamp = 0;
    for (int i = 0; i < NB_COMPOSANTS_IDENTITE; ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        if (m_Series[index] && !m_Series[index]->Verifie(message, sousChamp))
            return Echec(CHAMP_NUMERO_SERIE, i, sousChamp, message);
        // The extra ++i adds to the loop's own step: a carrier at index 4 with a null serial makes
        // 6 the next one checked. Each interface card must therefore stay right after its carrier
        // in the component order.
        if (CIdentityComponent::EstPasseVue(i))
        {
            // A carrier that is not fitted takes its interface card with it.
            if (m_Series[index] && m_Series[index]->EstNul())
                ++i;
            continue;
        }
        if (m_Pieces[index] && !m_Pieces[index]->Verifie(message, sousChamp))
            return Echec(CHAMP_NUMERO_PIECE, i, sousChamp, message);
        if (i == COMPOSANT_CLOCK && m_Versions[index] && !m_Versions[index]->Verifie(message, sousChamp))
            return Echec(CHAMP_NUMERO_VERSION, i, sousChamp, message);
    }
    const struct
    {
        float valeur;
        int genre;
        const char* message;
    } kNonNuls[] = {
        {m_FocaleRGB, CHAMP_FOCALE_RGB, "RGB Lens must have non zero value"},
        {m_FocaleCodeBarre, CHAMP_FOCALE_CODE_BARRE, "Bar Code Lens must have non zero value"},
        {m_CoinInitial, CHAMP_COIN, "Wedge must have non zero value"},
        {m_DistanceCcdFilm, CHAMP_DISTANCE_CCD_FILM, "CCD distance to film must have non zero value"},
        {m_DistanceCcdObjectif, CHAMP_DISTANCE_CCD_OBJECTIF, "CCD distance to Lens must have non zero value"},
    };
    for (const auto& champ : kNonNuls)
        if (champ.valeur == 0.0f)
            return Echec(champ.genre, 0, 0, champ.message);
    m_Message.clear();
    return true;
}

void CScannerIdentity::ReinitialiseImpression()
{
    m_CurseurImpression = 0;
    m_EtapeImpression = 0;
}

// Gives one line per call; an empty string marks the end and rewinds for the next run. Past
// NB_COMPOSANTS_IDENTITE the cursor indexes kValeurs: two places beyond, it prints the third
// value, "InitialWedge;1.9" by default.
std::string CScannerIdentity::Donne_TexteImpression()
{
    while (m_CurseurImpression < NB_COMPOSANTS_IDENTITE)
    {
        const auto index = static_cast<std::size_t>(m_CurseurImpression);
        CIdentityComponent* const kinds[] = {m_Pieces[index].get(), m_Series[index].get(),
                                             m_Versions[index].get()};
        while (m_EtapeImpression < 3)
        {
            // The step moves on before the return, so the next call resumes with the following
            // kind of number.
            CIdentityComponent* component = kinds[m_EtapeImpression++];
            if (component)
                return Ligne(*component);
        }
        ++m_CurseurImpression;
        m_EtapeImpression = 0;
    }
    const int valeur = m_CurseurImpression - NB_COMPOSANTS_IDENTITE;
    if (valeur < kNbValeurs)
    {
        ++m_CurseurImpression;
        const ValeurImprimee& v = kValeurs[valeur];
        return std::string(v.cle) + ";" +
               SansZerosFinaux(texte_nombre::FormatFixe(this->*v.valeur, v.largeur, 2));
    }
    ReinitialiseImpression();
    return {};
}

// Widths only grow, so calls for several lines keep the largest, and the caller must set the
// starting values. A width is the field length plus one: from zeros, "AB;CDE;" gives 3 and 4, and
// an empty field between two separators gives 1.
void CScannerIdentity::MesureColonnes(const std::string& line, int* widths, int count)
{
    if (!widths)
        return;
    count = std::min(count, NB_COLONNES_MAX);
    // Fields as the tokens of the line: a trailing ';' opens none.
    if (line.empty())
        return;
    std::size_t debut = 0;
    for (int column = 0; column < count; ++column)
    {
        const std::size_t separateur = line.find(';', debut);
        const std::size_t fin = separateur == std::string::npos ? line.size() : separateur;
        widths[column] = std::max(widths[column], static_cast<int>(fin - debut) + 1);
        if (separateur == std::string::npos || separateur + 1 >= line.size())
            break;
        debut = separateur + 1;
    }
}
