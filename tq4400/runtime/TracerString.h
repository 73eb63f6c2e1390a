#pragma once

#include <cstdarg>
#include <cstddef>

// Growable text of the trace log: short texts stay in the object, longer ones
// move to the heap with a capacity that grows fourfold.
class CTracerString
{
  public:
    static constexpr std::size_t INLINE_CAPACITY = 1024;

    CTracerString();
    explicit CTracerString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual ~CTracerString();

    CTracerString(const CTracerString&) = delete;
    CTracerString& operator=(const CTracerString&) = delete;

    void Affecte(const char* text);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormatV(const char* format, va_list args);
    void AjouteCaractere(char c);
    void AjouteTexte(const char* text, std::size_t length);
    void Vide();
    // Swaps the two texts: heap text changes hands without a copy, so a full buffer is handed over whole.
    void Echange(CTracerString& other);

    char Caractere(std::size_t position) const;
    std::size_t Longueur() const { return m_nLongueur; }
    const char* Texte() const { return m_pTexte; }
    std::size_t Capacite() const { return m_nCapacite; }
    bool EstSurTas() const { return m_pTexte != m_Interne; }

    void Reserve(std::size_t length);

    // Room a formatting needs, terminator included; only a sizing hint.
    static std::size_t EstimeLongueurFormat(const char* format, va_list args);

  private:
    std::size_t m_nLongueur = 0;
    std::size_t m_nCapacite = INLINE_CAPACITY;
    char* m_pTexte;
    char m_Interne[INLINE_CAPACITY];
};
