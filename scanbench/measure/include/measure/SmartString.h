#pragma once

#include <string>

// A text with a validation kind: the fields of the scanner's identity are
// checked against a character class and a length.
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
    // Copies the text and the kind.
    CSmartString& operator=(const CSmartString&) = default;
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

  private:
    std::string m_Text;
    int m_Kind = KindNone;
};
