#pragma once

#include "platform/win_types.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The lines of a log list as the list stores them: two bytes (text colour
// index + 1, background colour index + 1) then the text. The store holds at
// most its capacity; a line added to a full store first drops the oldest ones.
class CLogLines
{
  public:
    static constexpr int kNbCouleurs = 16;
    // The classic list box limit.
    static constexpr std::size_t kCapaciteParDefaut = 32767;
    // Lines dropped at once when the store is full.
    static constexpr std::size_t kLignesLiberees = 20;

    explicit CLogLines(std::size_t capacity = kCapaciteParDefaut);

    // The 16 colours of the lines (0 black, 1 white, ... 15 cyan), as 0x00BBGGRR.
    // An index outside the table gives fallback.
    static COLORREF Couleur(int index, COLORREF fallback);

    // With colours off every later line is black on white.
    void SetColors(bool on) { m_Couleurs = on; }
    bool Donne_Couleurs() const { return m_Couleurs; }

    // The result of one add: where the line went and how many old lines went first.
    struct Ajout
    {
        int index = -1; // -1: dropped
        std::size_t supprimees = 0;
    };
    // Line breaks in text become blanks; a text colour of 16 or more is 0.
    Ajout AddLine(int textColour, int backColour, std::string_view text);
    // How many oldest lines the next add removes first (0 when there is room
    // or when the line will be dropped), and whether it will be dropped.
    std::size_t LignesALiberer() const;
    bool SeraRefusee() const { return m_Lignes.size() >= m_Capacite && m_Lignes.size() < 2; }
    // Removes the count oldest lines.
    void SupprimeAnciennes(std::size_t count);

    // Black on white at index (the end when past it); -1 when the store is full.
    int InsertLine(int index, std::string_view text);
    bool DeleteLine(int index);
    void Clear() { m_Lignes.clear(); }

    std::size_t Donne_NbLignes() const { return m_Lignes.size(); }
    std::size_t Donne_Capacite() const { return m_Capacite; }
    void SetCapacity(std::size_t capacity);

    // The stored string (colour bytes first); empty past the end.
    const std::string& Donne_Stockee(int index) const;
    // The text without its colour bytes; empty when the stored string is shorter than 3.
    std::string GetLineText(int index) const;
    int Donne_CouleurTexte(int index) const;
    int Donne_CouleurFond(int index) const;

    // Case-insensitive search from start + 1 to the end, then (unless start
    // is -1) from 0 to start; the stored text is cut to the searched text's
    // length unless exact. -1 when nothing matches.
    int FindLine(int start, std::string_view text, bool exact) const;

    // What copying the given lines puts on the clipboard: each non-empty
    // line without its outer line breaks, ended by a line feed, tabs as blanks.
    std::string TexteCopie(const std::vector<int>& indexes) const;

  private:
    std::deque<std::string> m_Lignes;
    std::size_t m_Capacite;
    bool m_Couleurs = true;
};
