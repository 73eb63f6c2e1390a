#pragma once

#include "runtime/TracerOrigine.h"
#include "runtime/TracerString.h"

// One log entry: its level, its origin and its finished text line.
class CTracerEntry
{
  public:
    CTracerEntry(int level, const char* origin) : m_nNiveau(level), m_Origine(origin) {}
    virtual ~CTracerEntry() = default;

    // Makes the entry a new one, keeping the room of its text.
    void Reprend(int level, const char* origin)
    {
        m_nNiveau = level;
        m_Origine = CTracerOrigine(origin);
        m_Texte.Vide();
    }

    int Donne_Niveau() const { return m_nNiveau; }
    const CTracerOrigine& Donne_Origine() const { return m_Origine; }
    CTracerString& Texte() { return m_Texte; }
    const CTracerString& Texte() const { return m_Texte; }

  private:
    int m_nNiveau;
    CTracerOrigine m_Origine;
    CTracerString m_Texte;
};
