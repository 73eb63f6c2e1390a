/*
 * Holds a component's serial number twice, as three sub-fields and as the joined text, and keeps
 * the two in step through the shared three-field functions. Setting the text splits it at once,
 * but setting the sub-fields leaves the text as it was until Donne_Texte() composes it again.
 */
#include "shell/SerialNumber.h"

#include "NumeroTroisChamps.h"

namespace
{

const SFormatTroisChamps kFormat{{2, 2, 4}, {"Year Number", "Week Number", "Serial Number"}, "SerialNumber"};

} // namespace

CSerialNumber::CSerialNumber(int componentIndex) : CIdentityComponent(componentIndex)
{
    for (CSmartString& champ : m_Champs)
        champ.SetValidationKind(CSmartString::KindDigits);
    Affecte_Texte(TEXTE_DEFAUT);
}

CSerialNumber::CSerialNumber(const CSerialNumber& other) = default;

CSerialNumber& CSerialNumber::operator=(const CSerialNumber& other)
{
    // The base class is left alone: the target keeps its own component and takes just the number.
    for (int i = 0; i < 3; ++i)
        m_Champs[i] = other.m_Champs[i];
    m_Texte = other.m_Texte;
    return *this;
}

bool CSerialNumber::operator==(const CSerialNumber& other) const
{
    return ChampsEgaux(m_Champs, other.m_Champs) && m_Texte == other.m_Texte;
}

std::string CSerialNumber::Donne_Texte()
{
    ComposeTexte();
    return m_Texte;
}

void CSerialNumber::ComposeTexte()
{
    m_Texte = ComposeTroisChamps(m_Champs, kFormat);
    // Splitting the new text again brings the padded forms back into the sub-fields, so "2"
    // becomes "02" there too.
    DecomposeTexte();
}

void CSerialNumber::DecomposeTexte()
{
    DecomposeTroisChamps(m_Texte, m_Champs, kFormat);
}

void CSerialNumber::Affecte_Texte(const std::string& text)
{
    m_Texte = text;
    DecomposeTexte();
}

void CSerialNumber::Affecte_Champs(const std::string& year, const std::string& week,
                                   const std::string& serial)
{
    // Stored unpadded. Verifie() refuses "2" for a width of 2 until Donne_Texte() has been called.
    m_Champs[0] = year;
    m_Champs[1] = week;
    m_Champs[2] = serial;
}

bool CSerialNumber::Verifie(std::string& message, int& subField) const
{
    return VerifieTroisChamps(m_Champs, m_Texte, TEXTE_NUL, EstPasseVue(), kFormat, Donne_NomComposant(),
                              message, subField);
}

bool CSerialNumber::Verifie() const
{
    std::string message;
    int subField = 0;
    return Verifie(message, subField);
}
