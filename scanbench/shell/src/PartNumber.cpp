/*
 * Keeps a part number both as a text such as "12-345C06RevA" and as four sub-fields.
 * DecomposeTexte splits the text into the fields and ComposeTexte builds it back from them, while
 * Verifie judges the fields, not the text. Donne_Texte rebuilds the text first and returns it only
 * if the fields are valid.
 */
#include "shell/PartNumber.h"

namespace
{

// Field widths in the order folder, assembly, configuration, revision, the same order as kNoms;
// they serve both for completing the fields and for validating them.
constexpr std::size_t kLargeurs[4] = {2, 3, 2, 1};
constexpr const char* kNoms[4] = {"Folder Number", "Assembly Number", "Configuration Number", "Revision"};

} // namespace

CPartNumber::CPartNumber(int componentIndex) : CIdentityComponent(componentIndex)
{
    m_Champs[CHAMP_DOSSIER].SetValidationKind(CSmartString::KindDigits);
    m_Champs[CHAMP_ASSEMBLAGE].SetValidationKind(CSmartString::KindDigits);
    m_Champs[CHAMP_CONFIGURATION].SetValidationKind(CSmartString::KindDigits);
    m_Champs[CHAMP_REVISION].SetValidationKind(CSmartString::KindLetters);
    Affecte_Texte(TEXTE_DEFAUT);
}

CPartNumber::CPartNumber(const CPartNumber& other) = default;

// Copies the fields and the text but leaves the CIdentityComponent base alone, so the target stays
// the component it was built as. The copy constructor does copy the base.
CPartNumber& CPartNumber::operator=(const CPartNumber& other)
{
    for (int i = 0; i < 4; ++i)
        m_Champs[i] = other.m_Champs[i];
    m_Texte = other.m_Texte;
    return *this;
}

// Not const because the text is rebuilt, which makes changes from Affecte_Champs count. An invalid
// number gives an empty string.
std::string CPartNumber::Donne_Texte()
{
    ComposeTexte();
    return EstValide() ? m_Texte : std::string();
}

void CPartNumber::ComposeTexte()
{
    m_Texte = CompleteZeros(m_Champs[0].Texte(), kLargeurs[0]) + "-" +
              CompleteZeros(m_Champs[1].Texte(), kLargeurs[1]) + "C" +
              CompleteZeros(m_Champs[2].Texte(), kLargeurs[2]) + "Rev" +
              CompleteZeros(m_Champs[3].Texte(), kLargeurs[3]);
    // Splitting the new text again puts the completed values back into the fields.
    DecomposeTexte();
}

void CPartNumber::DecomposeTexte()
{
    // An empty text (a key missing from the file) is no number: it must not
    // keep the previous, maybe valid, sub-fields.
    if (m_Texte.empty())
    {
        for (CSmartString& champ : m_Champs)
            champ = std::string();
        return;
    }
    // For "12-345C06RevA" the dash is at 2, the 'C' at 6 and the 'R' at 9, and the revision is
    // read at 9 + 3 = 12. The split ends at the first separator not found, and the fields after it
    // keep their values.
    const std::size_t tiret = m_Texte.find('-');
    if (tiret == std::string::npos)
        return;
    m_Champs[0] = CompleteZeros(m_Texte.substr(0, tiret), kLargeurs[0]);
    const std::size_t c = m_Texte.find('C', tiret + 1);
    if (c == std::string::npos)
        return;
    m_Champs[1] = CompleteZeros(m_Texte.substr(tiret + 1, c - tiret - 1), kLargeurs[1]);
    const std::size_t r = m_Texte.find('R', c + 1);
    if (r == std::string::npos)
        return;
    m_Champs[2] = CompleteZeros(m_Texte.substr(c + 1, r - c - 1), kLargeurs[2]);
    // "ev" follows the 'R'; a text that ends before the revision keeps the old one.
    if (r + 3 >= m_Texte.size())
        return;
    m_Champs[3] = CompleteZeros(m_Texte.substr(r + 3, 1), kLargeurs[3]);
}

void CPartNumber::Affecte_Texte(const std::string& text)
{
    m_Texte = text;
    DecomposeTexte();
}

std::string CPartNumber::Donne_Champ(int subField) const
{
    return subField >= 0 && subField < 4 ? m_Champs[subField].Texte() : std::string();
}

// Only the fields change; m_Texte keeps its old value until ComposeTexte runs.
void CPartNumber::Affecte_Champs(const std::string& folder, const std::string& assembly,
                                 const std::string& configuration, const std::string& revision)
{
    m_Champs[0] = folder;
    m_Champs[1] = assembly;
    m_Champs[2] = configuration;
    m_Champs[3] = revision;
}

bool CPartNumber::Verifie(std::string& message, int& subField) const
{
    message.clear();
    subField = 0;
    const char* mauvais = nullptr;
    // Stops at the first bad field, whose index goes to subField so the caller can point at it.
    // subField stays 0 when no field is bad.
    for (int i = 0; i < 4 && !mauvais; ++i)
    {
        if (!m_Champs[i].IsValid(static_cast<unsigned>(kLargeurs[i])))
        {
            mauvais = kNoms[i];
            subField = i;
        }
    }
    // The number is rebuilt without its revision, so an all-zero number is refused whatever its
    // revision letter. A bad field takes precedence in the message.
    const std::string base = CompleteZeros(m_Champs[0].Texte(), kLargeurs[0]) + "-" +
                             CompleteZeros(m_Champs[1].Texte(), kLargeurs[1]) + "C" +
                             CompleteZeros(m_Champs[2].Texte(), kLargeurs[2]);
    const bool nul = base == "00-000C00";
    if (mauvais)
        message =
            std::string("PartNumber : Incorrect value of ") + mauvais + " Field for " + Donne_NomComposant();
    else if (nul)
        message = std::string("PartNumber : Invalid Value for ") + Donne_NomComposant();
    return !mauvais && !nul;
}

bool CPartNumber::EstValide() const
{
    std::string message;
    int subField = 0;
    return Verifie(message, subField);
}
