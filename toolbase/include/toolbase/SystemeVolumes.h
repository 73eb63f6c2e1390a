#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Everything the drive classes ask of the system: the mount table, device
// facts, space, labels, formatting and device commands. The Linux one is
// installed by default; tests install a fake.
class CSystemeVolumes
{
  public:
    struct SMontage
    {
        std::string point;  // mount point
        std::string source; // "/dev/sdb1", "server:/export", "tmpfs"
        std::string type;   // file-system type
    };

    struct SEspace
    {
        std::uint64_t total = 0;
        std::uint64_t libre = 0;
        std::uint32_t flags = 0;
        std::uint32_t longueurMaxNom = 0;
    };

    struct SEtiquette
    {
        std::string label;
        std::string uuid;
        std::string type;
    };

    // Commands a drive sends to its device.
    enum class eCommande
    {
        Demonte,       // drop the device's cached state
        ChargeSupport, // close the tray
        EjecteSupport,
        AutoriseRetrait, // door unlocked
        InfosPartition,
        VerifieSupport, // a medium is present
    };

    virtual ~CSystemeVolumes() = default;

    virtual std::vector<SMontage> Montages() = 0;
    virtual bool EstRepertoire(const std::string& chemin) = 0;
    // The source device (or a partition of it) holds removable media.
    virtual bool EstAmovible(const std::string& peripherique) = 0;
    virtual bool EstOptique(const std::string& peripherique) = 0;
    virtual bool Espace(const std::string& point, SEspace& espace) = 0;
    virtual bool Etiquette(const std::string& peripherique, SEtiquette& etiquette) = 0;
    virtual bool AffecteEtiquette(const std::string& peripherique, const std::string& type,
                                  const std::string& label) = 0;
    virtual bool Formate(const std::string& peripherique, const std::string& type) = 0;

    // A handle (>= 0) or -errno. exclusive: O_EXCL, which fails while another
    // program holds or mounts the device.
    virtual int Ouvre(const std::string& peripherique, bool ecriture, bool exclusif) = 0;
    virtual void Ferme(int handle) = 0;
    // 0 or an errno value.
    virtual int Commande(int handle, eCommande commande) = 0;

    static CSystemeVolumes& Courant();
    // Installs a system (null: the Linux one) and returns the previous one.
    static CSystemeVolumes* Installe(CSystemeVolumes* systeme);
};
