/*
 * Reads and writes typed settings in INI files through the platform profile functions. Each object
 * remembers a file and a section, and passing either one to a call replaces it for later calls
 * too. Affecte turns a value into text and writes it, and Donne reads it back or supplies a
 * default. Echange does both behind one signature: the object's mode decides the direction, so the
 * same list of calls can load or save a set of settings. The default file name for the application
 * is shared by all objects and guarded by a mutex.
 */
#include "toolbase/Ini.h"

#include "toolbase/FonctionsChaines.h"
#include "toolbase/TexteNombre.h"

#include "platform/profile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

using namespace texte_nombre;

namespace
{

// Marks dates written by formatDate, so that reading can tell them from dates in the local format.
constexpr const char* PREFIXE_DATE = "FRENCH DATE:";

std::mutex& verrouApplication()
{
    // A static inside a function is built at its first use, so a global object's constructor can
    // already call this.
    static std::mutex verrou;
    return verrou;
}

std::string& fichierApplication()
{
    static std::string fichier;
    return fichier;
}

std::string formatCouleur(unsigned long couleur)
{
    char b[48];
    // The lowest byte comes first: 0x0080FF is written "255,128,0". parseRGB does the reverse.
    std::snprintf(b, sizeof b, "%d,%d,%d", static_cast<int>(couleur & 0xFF),
                  static_cast<int>((couleur >> 8) & 0xFF), static_cast<int>((couleur >> 16) & 0xFF));
    return b;
}

std::string formatRect(const CRect& r)
{
    char b[64];
    std::snprintf(b, sizeof b, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
    return b;
}

std::string formatPoint(const CPoint& p)
{
    char b[40];
    std::snprintf(b, sizeof b, "(%d,%d)", p.x, p.y);
    return b;
}

std::string formatDate(const CDateHeure& d)
{
    return std::string(PREFIXE_DATE) + d.FormatFrancais();
}

unsigned long octetBas(long long v)
{
    // Keeps the low eight bits, so 256 becomes 0 and -1 becomes 255.
    return static_cast<unsigned long>(v) & 0xFFul;
}

// Unsigned settings read back whole, up to the largest value we write; a
// negative text wraps as the C library's unsigned reading does.
unsigned long lectureNonSignee(const std::string& texte)
{
    std::size_t pos = 0;
    while (pos < texte.size() && std::isspace(static_cast<unsigned char>(texte[pos])))
        ++pos;
    bool negatif = false;
    if (pos < texte.size() && (texte[pos] == '+' || texte[pos] == '-'))
        negatif = texte[pos++] == '-';
    unsigned long valeur = 0;
    for (; pos < texte.size() && std::isdigit(static_cast<unsigned char>(texte[pos])); ++pos)
    {
        const unsigned long chiffre = static_cast<unsigned long>(texte[pos] - '0');
        // Tested before multiplying, because unsigned overflow would wrap silently. Too large a
        // number gives ULONG_MAX, whatever its sign.
        if (valeur > (ULONG_MAX - chiffre) / 10)
            return ULONG_MAX;
        valeur = valeur * 10 + chiffre;
    }
    // "-1" gives ULONG_MAX, by wrapping modulo the size of the type.
    return negatif ? 0ul - valeur : valeur;
}

bool parseRect(const std::string& texte, CRect& r)
{
    // Drops the first character, taken to be the opening parenthesis, without checking it.
    const std::string t = texte.empty() ? texte : texte.substr(1);
    r.left = LectureInt(t);
    int* suivants[] = {&r.top, &r.right, &r.bottom};
    std::size_t pos = 0;
    for (int* champ : suivants)
    {
        pos = t.find(',', pos);
        // With fewer than four fields the result is false, but the fields already read have been
        // stored in r.
        if (pos == std::string::npos)
            return false;
        ++pos;
        *champ = LectureInt(t.substr(pos));
    }
    return true;
}

bool parsePoint(const std::string& t, CPoint& p)
{
    const auto virgule = t.find(',');
    if (virgule == std::string::npos)
        return false;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')')
    {
        // In "(3,4)" the comma is at 2, so x is the one character at 1 and y the 5 - 2 - 2 = 1
        // character at 3.
        p.x = LectureInt(t.substr(1, virgule - 1));
        p.y = LectureInt(t.substr(virgule + 1, t.size() - virgule - 2));
        return true;
    }
    // The form without parentheses, "3,4", is accepted too. A parenthesis found past the first
    // character refuses the text.
    const auto parenthese = t.find_first_of("()", 1);
    if (parenthese != std::string::npos)
        return false;
    p.x = LectureInt(t.substr(0, virgule));
    p.y = LectureInt(t.substr(virgule + 1));
    return true;
}

bool parseRGB(const std::string& t, unsigned long& couleur)
{
    const auto v1 = t.find(',');
    if (v1 == std::string::npos)
        return false;
    const auto v2 = t.find(',', v1 + 1);
    if (v2 == std::string::npos)
        return false;
    const unsigned long r = octetBas(LectureEntiere(t.substr(0, v1)));
    const unsigned long g = octetBas(LectureEntiere(t.substr(v1 + 1, v2 - v1 - 1)));
    const unsigned long b = octetBas(LectureEntiere(t.substr(v2 + 1)));
    // Reached once both commas are found, so a refused text leaves couleur as it was.
    couleur = r | (g << 8) | (b << 16);
    return true;
}

} // namespace

CIni::CIni()
{
    Constructeur(nullptr, nullptr, eIniAucun, OPTION_BASE | OPTION_ECRIT_DEFAUT);
}

CIni::CIni(const char* file)
{
    Constructeur(file, nullptr, eIniAucun, OPTION_BASE | OPTION_ECRIT_DEFAUT);
}

CIni::CIni(const char* file, const char* section)
{
    Constructeur(file, section, eIniAucun, OPTION_BASE | OPTION_ECRIT_DEFAUT);
}

CIni::CIni(const char* file, const char* section, eIni mode)
{
    Constructeur(file, section, mode, OPTION_BASE | OPTION_ECRIT_DEFAUT);
}

CIni::CIni(const char* file, eIni mode)
{
    Constructeur(file, nullptr, mode, OPTION_BASE | OPTION_ECRIT_DEFAUT);
}

void CIni::Affecte_NomFicIniApplication(const std::string& file)
{
    std::lock_guard<std::mutex> garde(verrouApplication());
    fichierApplication() = file;
}

std::string CIni::Donne_NomFicIniApplication()
{
    std::lock_guard<std::mutex> garde(verrouApplication());
    // Returns a copy made under the lock, so the caller's text does not change if another thread
    // sets a new name.
    return fichierApplication();
}

void CIni::Constructeur(const char* file, const char* section, eIni mode, std::uint32_t options)
{
    // Null selects the application's file, whereas an empty name is kept as it is and later makes
    // reads and writes return false.
    m_Fichier = file ? file : Donne_NomFicIniApplication();
    m_Section = section ? section : "";
    // Any mode other than reading or writing is brought back to eIniAucun.
    m_Mode = (mode == eIniLecture || mode == eIniEcriture) ? mode : eIniAucun;
    m_Options = options;
}

// Replaces the stored file and section when they are given. The change lasts: after a call that
// names a section, calls without one continue in that section.
void CIni::Resout(const char* section, const char* file)
{
    if (file)
        m_Fichier = file;
    if (section)
        m_Section = section;
}

// Values are read whole, however long: a folder or file path cut short would name another place.
bool CIni::Lit(const char* key, std::string& texte) const
{
    if (!key || m_Fichier.empty())
        return false;
    const auto valeur = platform::profile_read(m_Fichier, m_Section, key);
    // A missing key leaves texte untouched, so callers can tell it from a key whose value is
    // empty.
    if (!valeur)
        return false;
    texte = *valeur;
    return true;
}

bool CIni::Ecrit(const char* key, const char* value)
{
    if (!key || m_Fichier.empty())
        return false;
    // A null value is written as an empty text, because a null passed to profile_write is how
    // Delete removes a key.
    return platform::profile_write(m_Fichier, m_Section, key, value ? value : "");
}

// ---- writing

bool CIni::Affecte(const char* value, const char* key, const char* section, const char* file)
{
    Resout(section, file);
    return Ecrit(key, value);
}

bool CIni::Affecte(int value, const char* key, const char* section, const char* file)
{
    // The typed overloads convert to text and end in the const char* one, where the file and
    // section are resolved.
    return Affecte(std::to_string(value).c_str(), key, section, file);
}

bool CIni::Affecte(double value, const char* key, const char* section, const char* file)
{
    return Affecte(FormatFlottant(value).c_str(), key, section, file);
}

bool CIni::Affecte(bool value, const char* key, const char* section, const char* file)
{
    return Affecte(value ? "1" : "0", key, section, file);
}

bool CIni::Affecte(unsigned char value, const char* key, const char* section, const char* file)
{
    return Affecte(std::to_string(value).c_str(), key, section, file);
}

bool CIni::Affecte(const CDateHeure& value, const char* key, const char* section, const char* file)
{
    return Affecte(formatDate(value).c_str(), key, section, file);
}

bool CIni::AffecteCouleur(unsigned long colour, const char* key, const char* section, const char* file)
{
    return Affecte(formatCouleur(colour).c_str(), key, section, file);
}

// ---- reading

bool CIni::Donne(std::string& out, const char* key, const char* defaut, const char* section, const char* file)
{
    Resout(section, file);
    if (!Lit(key, out))
        out = defaut ? defaut : "";
    // The result says whether the text is non-empty, not whether the key exists: a default that is
    // not empty gives true, and a key stored empty gives false.
    return !out.empty();
}

bool CIni::StaticDonne(std::string& out, const char* key, const char* defaut, const char* section,
                       const char* file)
{
    std::optional<std::string> valeur; // whole, as Lit reads it
    // Works without an object, so it needs an explicit file and does not fall back on the
    // application's.
    if (key && file && *file)
        valeur = platform::profile_read(file, section ? section : "", key);
    out = valeur ? *valeur : (defaut ? defaut : "");
    return !out.empty();
}

bool CIni::StaticDonne(int& out, const char* key, int defaut, const char* section, const char* file)
{
    std::string texte;
    // The empty default makes the result mean that a value was really stored.
    if (!StaticDonne(texte, key, "", section, file))
    {
        out = defaut;
        return false;
    }
    out = LectureInt(texte);
    return true;
}

bool CIni::Donne(int* out, const char* key, int defaut, const char* section, const char* file)
{
    std::string texte;
    // Reads with an empty default so that true means a stored text. This comes before the test on
    // out, so file and section are updated even when out is null.
    const bool present = Donne(texte, key, "", section, file);
    if (!out)
        return false;
    *out = present ? LectureInt(texte) : defaut;
    return present;
}

bool CIni::Donne(double* out, const char* key, double defaut, const char* section, const char* file)
{
    std::string texte;
    const bool present = Donne(texte, key, "", section, file);
    if (!out)
        return false;
    if (!present)
    {
        *out = defaut;
        return false;
    }
    // Accepts a decimal comma: "3,5" is read as 3.5.
    const auto virgule = texte.find(',');
    if (virgule != std::string::npos)
        texte[virgule] = '.';
    *out = LectureFlottante(texte);
    return true;
}

bool CIni::Donne(float* out, const char* key, float defaut, const char* section, const char* file)
{
    double v = 0.0;
    // When the key is missing, v already holds the default, so the conversion below serves both
    // cases.
    const bool present = Donne(&v, key, defaut, section, file);
    if (out)
        *out = static_cast<float>(v);
    return present && out;
}

bool CIni::Donne(long* out, const char* key, long defaut, const char* section, const char* file)
{
    double v = 0.0;
    // Goes through double, which accepts a text with decimals but is exact for whole numbers only
    // up to 2^53.
    const bool present = Donne(&v, key, static_cast<double>(defaut), section, file);
    if (out)
        *out = static_cast<long>(Tronque(v, LONG_MIN, LONG_MAX));
    return present && out;
}

bool CIni::Donne(unsigned long* out, const char* key, long defaut, const char* section, const char* file)
{
    double v = 0.0;
    const bool present = Donne(&v, key, static_cast<double>(defaut), section, file);
    // The default is signed, so v may be negative even without a stored value; each sign is
    // bounded on its own range before the conversion.
    if (out)
        *out = v < 0 ? static_cast<unsigned long>(Tronque(v, LONG_MIN, 0))
                     : static_cast<unsigned long>(Tronque(v, 0, LLONG_MAX));
    return present && out;
}

bool CIni::Donne(bool* out, const char* key, bool defaut, const char* section, const char* file)
{
    int v = 0;
    const bool present = Donne(&v, key, defaut ? 1 : 0, section, file);
    if (out)
        *out = v != 0;
    return present && out;
}

bool CIni::Donne(unsigned char* out, const char* key, unsigned char defaut, const char* section,
                 const char* file)
{
    int v = 0;
    const bool present = Donne(&v, key, defaut, section, file);
    // Keeps the low eight bits: a stored 256 gives 0.
    if (out)
        *out = static_cast<unsigned char>(v & 0xFF);
    return present && out;
}

bool CIni::DonneCouleur(unsigned long* out, const char* key, unsigned long defaut, const char* section,
                        const char* file)
{
    std::string texte;
    const bool present = Donne(texte, key, "", section, file);
    if (!out)
        return false;
    if (!present)
    {
        *out = defaut;
        return false;
    }
    unsigned long octets[3] = {};
    int n = 0;
    std::size_t pos = 0;
    while (n < 3)
    {
        // Commas and semicolons both separate, and a run of them counts as one: "255;;128,0" gives
        // 255, 128 and 0.
        pos = texte.find_first_not_of(",;", pos);
        if (pos == std::string::npos)
            break;
        const auto fin = texte.find_first_of(",;", pos);
        octets[n++] = octetBas(LectureEntiere(texte.substr(pos, fin == std::string::npos ? fin : fin - pos)));
        // After the last field pos is npos, and the next search from there ends the loop.
        pos = fin;
    }
    // A stored text with fewer than three numbers fails without touching out; the default serves
    // only when the text is missing or empty.
    if (n < 3)
        return false;
    *out = octets[0] | (octets[1] << 8) | (octets[2] << 16);
    return true;
}

bool CIni::DonneHexaDec(unsigned long* out, const char* key, int defaut, const char* section,
                        const char* file)
{
    std::string texte;
    // The default is passed as text, so a missing key follows the same path as a decimal value.
    Donne(texte, key, std::to_string(defaut).c_str(), section, file);
    if (!out)
        return false;
    if (texte.size() >= 2 && texte[0] == '0' && (texte[1] == 'x' || texte[1] == 'X'))
    {
        unsigned long valeur = 0;
        // "0x1F" gives 31. A bad digit falls through to the decimal reading below.
        if (ToHexa(texte.c_str() + 2, valeur))
        {
            *out = valeur;
            return true;
        }
    }
    // File and section are not repeated, since the first read has already stored them in the
    // object.
    return Donne(out, key, static_cast<long>(defaut));
}

bool CIni::Donne(CDateHeure& out, const char* key, const CDateHeure& defaut, const char* section,
                 const char* file)
{
    // The default goes in first, so any failure below leaves it in place.
    out = defaut;
    std::string texte;
    bool ok = false;
    if (Donne(texte, key, "", section, file))
    {
        if (texte.rfind(PREFIXE_DATE, 0) == 0)
        {
            const CDateHeure lue = CDateHeure::LectureFrancais(texte.substr(std::strlen(PREFIXE_DATE)));
            if (lue.EstValide())
            {
                out = lue;
                ok = true;
            }
        }
        else
        {
            const CDateHeure lue = CDateHeure::LectureLocale(texte);
            if (lue.EstValide())
            {
                out = lue;
                // A date found in the local format is rewritten at once in the prefixed form. A
                // read can therefore modify the file.
                Affecte(lue, key);
                ok = true;
            }
        }
    }
    // When neither the file nor the default gives a valid date, the current time is used. The
    // result is still false.
    if (!ok && !out.EstValide())
        out = CDateHeure::Maintenant();
    return ok;
}

// ---- deleting and listing

bool CIni::Delete(const char* key, const char* section, const char* file)
{
    Resout(section, file);
    if (m_Fichier.empty())
        return false;
    // A null key removes the whole section; for a single key, the null value asks profile_write to
    // remove it.
    if (!key)
        return platform::profile_delete_section(m_Fichier, m_Section);
    return platform::profile_write(m_Fichier, m_Section, key, nullptr);
}

bool CIni::DeleteSectionComplete(const char* section, const char* file)
{
    // A section without keys gives false and nothing is deleted.
    if (!RechercheChamps(section, file))
        return false;
    // Delete does not touch m_Champs, so the list can be walked while its keys go. The first
    // failure stops the work, with the earlier keys already removed.
    for (const std::string& champ : m_Champs)
        if (!Delete(champ.c_str()))
            return false;
    return Delete(nullptr);
}

bool CIni::RechercheSections(const char* file)
{
    Resout(nullptr, file);
    // Cleared before the test on the file, so a failed search does not leave the names of an
    // earlier one.
    m_Sections.clear();
    if (m_Fichier.empty())
        return false;
    m_Sections = platform::profile_sections(m_Fichier);
    return !m_Sections.empty();
}

bool CIni::RechercheChamps(const char* section, const char* file)
{
    // The section and file searched become the object's current ones, on which
    // DeleteSectionComplete relies.
    Resout(section, file);
    m_Champs.clear();
    if (m_Fichier.empty())
        return false;
    m_Champs = platform::profile_keys(m_Fichier, m_Section);
    return !m_Champs.empty();
}

std::string CIni::Donne_Section(int n) const
{
    // An index out of range gives an empty text, so a loop on a stale count does no harm.
    return n >= 0 && n < Donne_NbSection() ? m_Sections[static_cast<std::size_t>(n)] : std::string();
}

std::string CIni::Donne_Champs(int n) const
{
    return n >= 0 && n < Donne_NbChamps() ? m_Champs[static_cast<std::size_t>(n)] : std::string();
}

// ---- exchange

bool CIni::EchangeTexte(std::string& texte, const std::string& defaut, const char* key, const char* section,
                        const char* file)
{
    // Common path of the Echange overloads that go through text. In writing mode it stores texte;
    // otherwise it loads texte from the file, or from the default when the key is missing.
    Resout(section, file);
    if (m_Mode == eIniEcriture)
        return Ecrit(key, texte.c_str());
    std::string lu;
    if (!Lit(key, lu))
        lu = TEXTE_ABSENT;
    if (lu.empty())
        return false;
    if (lu == TEXTE_ABSENT)
    {
        texte = defaut;
        // Writes the default back so that the setting appears in the file. The constructors here
        // set this option.
        if (m_Options & OPTION_ECRIT_DEFAUT)
            Ecrit(key, defaut.c_str());
    }
    else
    {
        texte = lu;
    }
    return true;
}

bool CIni::Echange(std::string& value, std::string defaut, const char* key, const char* section,
                   const char* file)
{
    if (m_Mode == eIniEcriture)
        return EchangeTexte(value, "", key, section, file);
    // A separate text receives the reading, so value is unchanged when the exchange fails.
    std::string texte;
    if (!EchangeTexte(texte, defaut, key, section, file))
        return false;
    value = texte;
    return true;
}

bool CIni::Echange(int& value, int defaut, const char* key, const char* section, const char* file)
{
    // Holds the value to write, or else the default. It is passed below both as the text and as
    // the default, which is harmless: when the key is missing it is simply assigned to itself.
    std::string texte = std::to_string(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        value = LectureInt(texte);
    return ok;
}

bool CIni::Echange(long& value, long defaut, const char* key, const char* section, const char* file)
{
    std::string texte = std::to_string(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && m_Mode != eIniEcriture)
        value = static_cast<long>(LectureEntiere(texte));
    return ok;
}

bool CIni::Echange(unsigned long& value, unsigned long defaut, const char* key, const char* section,
                   const char* file)
{
    std::string texte = std::to_string(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        value = lectureNonSignee(texte);
    return ok;
}

bool CIni::Echange(unsigned char& value, unsigned char defaut, const char* key, const char* section,
                   const char* file)
{
    std::string texte = std::to_string(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        value = static_cast<unsigned char>(LectureInt(texte) & 0xFF);
    return ok;
}

bool CIni::Echange(float& value, float defaut, const char* key, const char* section, const char* file)
{
    std::string texte = FormatFlottant(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        value = static_cast<float>(LectureFlottante(texte));
    return ok;
}

bool CIni::Echange(double& value, double defaut, const char* key, const char* section, const char* file)
{
    std::string texte = FormatFlottant(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && m_Mode != eIniEcriture)
    {
        // A decimal comma is accepted, as in Donne for a double.
        const auto virgule = texte.find(',');
        if (virgule != std::string::npos)
            texte[virgule] = '.';
        value = LectureFlottante(texte);
    }
    return ok;
}

bool CIni::Echange(bool& value, bool defaut, const char* key, const char* section, const char* file)
{
    std::string texte = (m_Mode == eIniEcriture ? value : defaut) ? "1" : "0";
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        value = texte == "1";
    return ok;
}

bool CIni::Echange(CDateHeure& value, CDateHeure defaut, const char* key, const char* section,
                   const char* file)
{
    // Done first because the two calls below do not receive the section and file.
    Resout(section, file);
    // When reading fails, value holds the default or the current time, and that date is written
    // back whatever the options say. The result is true in every case.
    if (m_Mode == eIniEcriture || !Donne(value, key, defaut))
        Affecte(value, key);
    return true;
}

bool CIni::Echange(CRect& value, CRect defaut, const char* key, const char* section, const char* file)
{
    std::string texte = formatRect(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        return parseRect(texte, value);
    return ok;
}

bool CIni::Echange(CPoint& value, CPoint defaut, const char* key, const char* section, const char* file)
{
    std::string texte = formatPoint(m_Mode == eIniEcriture ? value : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    if (ok && ModeLecture())
        return parsePoint(texte, value);
    return ok;
}

bool CIni::EchangeRGB(unsigned long& colour, unsigned long defaut, const char* key, const char* section,
                      const char* file)
{
    std::string texte = formatCouleur(m_Mode == eIniEcriture ? colour : defaut);
    const bool ok = EchangeTexte(texte, texte, key, section, file);
    // A text that cannot be read as three numbers gives the default colour and false, whereas a
    // key stored empty gives false with colour unchanged.
    if (ok && ModeLecture() && !parseRGB(texte, colour))
    {
        colour = defaut;
        return false;
    }
    return ok;
}
