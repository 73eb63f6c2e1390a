#pragma once

#include <string>

// A text with a validation kind, a separator set and a token count: the fields
// of the scanner's identity are checked against a character class and a length,
// and separated records (result lines, measure series) split into tokens.
class CSmartString
{
  public:
    enum Kind
    {
        KindNone = 0,
        KindDigits = 1,
        KindLetters = 2, // letters and the digit '0'
        KindAlphanumeric = 3,
    };

    CSmartString() = default;
    CSmartString(const char* text) : m_Text(text ? text : "") {}
    CSmartString(std::string text) : m_Text(std::move(text)) {}
    virtual ~CSmartString() = default;
    CSmartString(const CSmartString&) = default;
    // Copies the text and the kind; the separators and the count stay this object's.
    CSmartString& operator=(const CSmartString& other);
    // Replaces the text; the kind stays.
    CSmartString& operator=(const std::string& text)
    {
        m_Text = text;
        return *this;
    }

    const std::string& Texte() const { return m_Text; }
    const char* c_str() const { return m_Text.c_str(); }
    std::size_t size() const { return m_Text.size(); }
    bool empty() const { return m_Text.empty(); }

    void SetValidationKind(int kind) { m_Kind = kind; }
    int GetValidationKind() const { return m_Kind; }
    // The class test of the kind (any other kind passes); when length is not 0
    // the text must also have exactly that many characters.
    bool IsValid(unsigned length) const;
    // Classes of the C locale; an empty text passes each.
    bool IsDigits() const;
    bool IsLetters() const;
    bool IsAlphanumeric() const;

    // 1 + the separators followed by more text (0 for an empty text); the set
    // is kept for Donne_Token. A null or empty set keeps none: the whole text is one token.
    int CountTokens(const char* separators);
    // Token index (from 0) of the last CountTokens; empty at or above its count.
    std::string Donne_Token(int index) const;
    // The index of the token in which sub first starts; -1 when it is absent.
    int CountSeparatorsBefore(const char* sub) const;

  private:
    bool EstSeparateur(char c) const { return m_Separateurs.find(c) != std::string::npos; }

    std::string m_Text;
    int m_Kind = KindNone;
    std::string m_Separateurs;
    int m_NombreTokens = 0;
};
