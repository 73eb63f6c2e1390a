#pragma once

#include "toolbase/InfosSupport.h"
#include "toolbase/Purify.h"

#include <cstdint>
#include <string>

enum eTypeLecteur : int
{
    eLecteurInconnu = 0,
    eLecteurSansRacine = 1,
    eLecteurAmovible = 2,
    eLecteurFixe = 3,
    eLecteurReseau = 4,
    eLecteurCDROM = 5,
    eLecteurRAM = 6,
};

// One drive: a mount point, named without a trailing '/' ("/" for the root).
// The type is asked once per object.
class CLecteur : public CPurify
{
  public:
    explicit CLecteur(char letter);
    explicit CLecteur(const std::string& root);
    CLecteur(const CLecteur& other);
    CLecteur& operator=(const CLecteur&) = delete;
    ~CLecteur() override = default;

    // The mount point holding path (the root when the mount table cannot be read).
    static std::string PointMontagePour(const std::string& path);

    const std::string& Donne_NomLecteur() const { return m_Nom; }
    bool operator==(const CLecteur& other) const { return m_Nom == other.m_Nom; }
    eTypeLecteur Donne_TypeLecteur();
    virtual bool EstValide();

    bool Donne_EspaceLibre(std::uint64_t& bytes);
    bool Donne_EspaceTotal(std::uint64_t& bytes);
    bool Donne_InfoSupportExhaustif(SInfosSupport* info);
    bool Donne_InfoSupport(std::uint32_t* serial);
    bool Affecte_NomVolume(const std::string& label);
    // Formats the drive's own device after the user confirmed that exact device.
    bool FormateLecteur();
    bool EstLectureSeule();

  protected:
    void TestFichierPourRefreshTOC();
    // The block device mounted here, "" when none (tmpfs, network, no mount).
    std::string Peripherique(std::string* type = nullptr) const;

    std::string m_Nom;
    int m_Type = -1;
};
