#pragma once

#include "toolbase/Purify.h"

#include <cstdint>
#include <memory>
#include <string>

// A shell shortcut kept as a freedesktop ".desktop" file: target, arguments,
// working folder, description (Comment), icon, hot key and show command (X-
// keys). Copies share one shortcut record, as copies of the Windows object
// shared one component.
class CLien : public CPurify
{
  public:
    explicit CLien(const char* target);
    CLien(const CLien& other);
    CLien& operator=(const CLien&) = delete;
    ~CLien() override;

    void Affecte_Chemin(const char* path);
    void Affecte_Arguments(const char* arguments);
    void Affecte_Description(const char* text);
    void Affecte_CheminTravail(const char* folder);
    void Affecte_Icone(const char* file, int index);
    // Key code in the low byte, modifier flags in the high byte.
    void Affecte_Accelerateur(unsigned short hotKey);
    void Affecte_CommandeShow(int showCommand);

    std::string Donne_Chemin() const;
    std::string Donne_Arguments() const;
    std::string Donne_Description() const;
    std::string Donne_CheminTravail() const;
    std::string Donne_Icone(int* index) const;
    unsigned short Donne_Accelerateur() const;
    int Donne_CommandeShow() const;

    bool SauvegarderVers(const char* file);
    // The shortcut is unchanged when the file cannot be read or is no shortcut.
    bool ChargerDepuis(const char* file);

  private:
    struct SRaccourci;
    std::shared_ptr<SRaccourci> m_pLien;
};
