#pragma once

#include <cstdint>

// Integrity guard that most classes of the suite derive from: a marker word and a
// small heap canary filled with a known byte. Check only reports; callers decide.
class CPurify
{
  public:
    static constexpr std::uint32_t MARQUEUR_VIVANT = 0xAA55AA55u;
    static constexpr std::uint32_t MARQUEUR_DETRUIT = 0xCC33CC33u;
    static constexpr unsigned char OCTET_CANARI = 0xA5;
    static constexpr int NB_OCTETS_MAX = 12;
    static constexpr int TAILLE_MAX_LOG_MO = 10;

    CPurify();
    // Every object gets its own marker and canary; nothing of the source is copied.
    CPurify(const CPurify& source);
    virtual ~CPurify();

  protected:
    virtual bool Check(const char* file, int line) const;
    // Returns the target to a fresh live state with a new canary.
    virtual CPurify& operator=(const CPurify& source);

    void Init();

    std::uint32_t m_Marqueur = 0;
    std::int32_t m_NbOctetsAlloc = 0;
    unsigned char* m_pOctetsAlloc = nullptr;

  private:
    void Libere();
    void Avertir(const char* text) const;
};
