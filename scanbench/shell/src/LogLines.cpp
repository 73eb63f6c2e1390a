/*
 * Keeps a bounded list of coloured log lines. A line is one string: a byte for the text colour, a
 * byte for the back colour, then the text, with both colour bytes stored plus one. AddLine makes
 * room by dropping a block of the oldest lines, while InsertLine refuses when the list is full.
 * Reading goes through Donne_Stockee, which answers a bad index with an empty string, so the
 * getters fall back on no text, colour 0 or back colour 1. Colours are palette indexes until
 * Couleur turns them into a COLORREF.
 */
#include "shell/LogLines.h"

#include <algorithm>
#include <array>

namespace
{

// COLORREF keeps red in the low byte: Rgb(255, 0, 0) gives 0x0000FF and Rgb(0, 0, 255) gives
// 0xFF0000.
constexpr COLORREF Rgb(int r, int g, int b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// The order is part of the stored data: a line keeps the position, not the colour. Positions 0
// (black) and 1 (white) must stay first, as AddLine and the getters use them as defaults.
constexpr std::array<COLORREF, CLogLines::kNbCouleurs> kCouleurs = {
    Rgb(0, 0, 0),       Rgb(255, 255, 255), Rgb(128, 0, 0),   Rgb(0, 128, 0),
    Rgb(128, 128, 0),   Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128),
    Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),
    Rgb(255, 255, 0),   Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255),
};

// Donne_Stockee returns a reference, so its answer for a bad index must outlive the call.
const std::string kVide;

// The plus one keeps zero bytes out of the string: black on white (0, 1) is stored as bytes 1 and
// 2. Line breaks are replaced one for one, so "a\r\nb" becomes "a", two spaces, "b", and the entry
// stays a single line.
std::string Stocke(int textColour, int backColour, std::string_view text)
{
    std::string stored;
    stored.reserve(text.size() + 2);
    stored += static_cast<char>(textColour + 1);
    stored += static_cast<char>(backColour + 1);
    for (char c : text)
        stored += (c == '\r' || c == '\n') ? ' ' : c;
    return stored;
}

// Folds A to Z alone; accented bytes are compared as they are, whatever the locale.
char Minuscule(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Egaux(std::string_view a, std::string_view b)
{
    // The size test must come first, since std::equal reads as many characters from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Minuscule(x) == Minuscule(y); });
}

} // namespace

CLogLines::CLogLines(std::size_t capacity) : m_Capacite(std::max<std::size_t>(capacity, 1)) {}

COLORREF CLogLines::Couleur(int index, COLORREF fallback)
{
    return index >= 0 && index < kNbCouleurs ? kCouleurs[static_cast<std::size_t>(index)] : fallback;
}

void CLogLines::SetCapacity(std::size_t capacity)
{
    // Lowering the capacity removes nothing here. Later AddLine calls take away at most
    // kLignesLiberees lines at a time, so the list can stay above a new, smaller limit for a
    // while.
    m_Capacite = std::max<std::size_t>(capacity, 1);
}

CLogLines::Ajout CLogLines::AddLine(int textColour, int backColour, std::string_view text)
{
    // With colours switched off the caller's choice is replaced by 0 on 1, black on white.
    if (!m_Couleurs)
        textColour = 0, backColour = 1;
    if (textColour < 0 || textColour >= kNbCouleurs)
        textColour = 0;
    // The byte must stay a valid index for whoever draws it.
    if (backColour < 0 || backColour >= kNbCouleurs)
        backColour = 1;
    Ajout ajout;
    if (SeraRefusee())
        return ajout;
    ajout.supprimees = LignesALiberer();
    SupprimeAnciennes(ajout.supprimees);
    m_Lignes.push_back(Stocke(textColour, backColour, text));
    ajout.index = static_cast<int>(m_Lignes.size() - 1);
    return ajout;
}

std::size_t CLogLines::LignesALiberer() const
{
    if (m_Lignes.size() < m_Capacite || SeraRefusee())
        return 0;
    // The newest line is kept: a list of one line frees 0. The capacity is at least 1, so a full
    // list is not empty here and the subtraction cannot wrap.
    return std::min(kLignesLiberees, m_Lignes.size() - 1);
}

void CLogLines::SupprimeAnciennes(std::size_t count)
{
    count = std::min(count, m_Lignes.size());
    m_Lignes.erase(m_Lignes.begin(), m_Lignes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Returns the position used, or -1 when the list is full, as no old line is dropped here. A
// negative index or one past the end appends. The two leading bytes mean black on white, and the
// text is stored as given, line breaks included.
int CLogLines::InsertLine(int index, std::string_view text)
{
    if (m_Lignes.size() >= m_Capacite)
        return -1;
    std::string stored;
    stored += static_cast<char>(1);
    stored += static_cast<char>(2);
    stored += text;
    const std::size_t position = (index < 0 || static_cast<std::size_t>(index) > m_Lignes.size())
                                     ? m_Lignes.size()
                                     : static_cast<std::size_t>(index);
    m_Lignes.insert(m_Lignes.begin() + static_cast<std::ptrdiff_t>(position), std::move(stored));
    return static_cast<int>(position);
}

bool CLogLines::DeleteLine(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Lignes.size())
        return false;
    m_Lignes.erase(m_Lignes.begin() + index);
    return true;
}

// The reference points into the list, so use it before the list changes.
const std::string& CLogLines::Donne_Stockee(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Lignes.size())
        return kVide;
    return m_Lignes[static_cast<std::size_t>(index)];
}

std::string CLogLines::GetLineText(int index) const
{
    const std::string& stored = Donne_Stockee(index);
    return stored.size() < 3 ? std::string() : stored.substr(2);
}

int CLogLines::Donne_CouleurTexte(int index) const
{
    const std::string& stored = Donne_Stockee(index);
    return stored.size() < 2 ? 0 : static_cast<unsigned char>(stored[0]) - 1;
}

int CLogLines::Donne_CouleurFond(int index) const
{
    const std::string& stored = Donne_Stockee(index);
    return stored.size() < 2 ? 1 : static_cast<unsigned char>(stored[1]) - 1;
}

// Searches after start, then wraps round to start itself. With 5 lines and start 2 the order is 3,
// 4, 0, 1, 2; with start -1 it is one pass from 0. Case is ignored for ASCII letters.
int CLogLines::FindLine(int start, std::string_view text, bool exact) const
{
    const int count = static_cast<int>(m_Lignes.size());
    auto matches = [&](int i)
    {
        std::string_view stored = Donne_Stockee(i);
        stored.remove_prefix(std::min<std::size_t>(2, stored.size()));
        // Cutting the line to the length of the searched text turns the equality test into "begins
        // with"; an empty text therefore matches the first line tried.
        if (!exact)
            stored = stored.substr(0, text.size());
        return Egaux(stored, text);
    };
    for (int i = std::max(start + 1, 0); i < count; ++i)
        if (matches(i))
            return i;
    if (start != -1)
        for (int i = 0; i <= start && i < count; ++i)
            if (matches(i))
                return i;
    return -1;
}

// Bad indexes and lines without text are skipped, but a line made of line breaks alone still
// yields an empty line. Tabs become spaces.
std::string CLogLines::TexteCopie(const std::vector<int>& indexes) const
{
    std::string copie;
    for (int index : indexes)
    {
        std::string line = GetLineText(index);
        if (line.empty())
            continue;
        const auto first = line.find_first_not_of("\r\n");
        const auto last = line.find_last_not_of("\r\n");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        std::replace(line.begin(), line.end(), '\t', ' ');
        copie += line;
        copie += '\n';
    }
    return copie;
}
