#pragma once

#include "toolbase/SystemeVolumes.h"

// The drive classes' system on Linux: /proc/self/mounts, /sys/class/block,
// statvfs, libblkid, the label and mkfs tools (run without a shell) and the
// block and CD-ROM ioctls.
class CSystemeVolumesLinux : public CSystemeVolumes
{
  public:
    std::vector<SMontage> Montages() override;
    bool EstRepertoire(const std::string& chemin) override;
    bool EstAmovible(const std::string& peripherique) override;
    bool EstOptique(const std::string& peripherique) override;
    bool Espace(const std::string& point, SEspace& espace) override;
    bool Etiquette(const std::string& peripherique, SEtiquette& etiquette) override;
    bool AffecteEtiquette(const std::string& peripherique, const std::string& type,
                          const std::string& label) override;
    bool Formate(const std::string& peripherique, const std::string& type) override;
    int Ouvre(const std::string& peripherique, bool ecriture, bool exclusif) override;
    void Ferme(int handle) override;
    int Commande(int handle, eCommande commande) override;
};
