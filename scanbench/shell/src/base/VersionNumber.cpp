/*
 * Holds a component's version number as three sub-fields and a joined text, and exchanges it with
 * CSmartVersion. Setting the text splits it at once; new sub-fields reach the text when
 * Donne_Texte() composes it. That call also checks the result, so an invalid number comes out as
 * an empty text.
 */
#include "shell/VersionNumber.h"

#include "NumeroTroisChamps.h"

#include "runtime/SmartVersion.h"

namespace
{

const SFormatTroisChamps kFormat{
    {3, 3, 5}, {"Major Number", "Minor Number", "Release Number"}, "VersionNumber"};

} // namespace

CVersionNumber::CVersionNumber(int componentIndex) : CIdentityComponent(componentIndex)
{
    for (CSmartString& champ : m_Champs)
        champ.SetValidationKind(CSmartString::KindDigits);
    Affecte_Version(TEXTE_DEFAUT);
}

CVersionNumber::CVersionNumber(const CVersionNumber& other) = default;

CVersionNumber& CVersionNumber::operator=(const CVersionNumber& other)
{
    // As with serial numbers, the component is not copied, so a version can be assigned from one
    // component to another.
    for (int i = 0; i < 3; ++i)
        m_Champs[i] = other.m_Champs[i];
    m_Texte = other.m_Texte;
    return *this;
}

CVersionNumber& CVersionNumber::operator=(const CSmartVersion& version)
{
    // These come unpadded, and the text is taken as the version gives it. The next Donne_Texte()
    // rebuilds it from the sub-fields: 1, 2, 34 gives "001-002-00034".
    Affecte_Champs(std::to_string(version.Donne_Majeur()), std::to_string(version.Donne_Mineur()),
                   std::to_string(version.Donne_Build()));
    m_Texte = version.Donne_Texte();
    return *this;
}

CVersionNumber::operator CSmartVersion() const
{
    // Built from the text alone, so sub-fields set by Affecte_Champs() do not count until the text
    // is composed.
    return CSmartVersion(m_Texte.c_str());
}

bool CVersionNumber::operator==(const CVersionNumber& other) const
{
    return ChampsEgaux(m_Champs, other.m_Champs) && m_Texte == other.m_Texte;
}

std::string CVersionNumber::Donne_Texte()
{
    ComposeTexte();
    // Composing must come first: it pads the sub-fields to the widths that Verifie() demands.
    return Verifie() ? m_Texte : std::string();
}

void CVersionNumber::ComposeTexte()
{
    m_Texte = ComposeTroisChamps(m_Champs, kFormat);
    DecomposeTexte();
}

void CVersionNumber::DecomposeTexte()
{
    DecomposeTroisChamps(m_Texte, m_Champs, kFormat);
}

void CVersionNumber::Affecte_Version(const std::string& text)
{
    m_Texte = text;
    DecomposeTexte();
}

void CVersionNumber::Affecte_Champs(const std::string& major, const std::string& minor,
                                    const std::string& release)
{
    m_Champs[0] = major;
    m_Champs[1] = minor;
    m_Champs[2] = release;
}

bool CVersionNumber::Verifie(std::string& message, int& subField) const
{
    // The null version is refused for every component, where a serial number accepts it for film
    // carriers.
    return VerifieTroisChamps(m_Champs, m_Texte, TEXTE_NUL, false, kFormat, Donne_NomComposant(), message,
                              subField);
}

bool CVersionNumber::Verifie() const
{
    std::string message;
    int subField = 0;
    return Verifie(message, subField);
}
