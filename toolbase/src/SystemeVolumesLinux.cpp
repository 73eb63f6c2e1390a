/*
 * Answers questions about volumes and acts on them through the kernel, libblkid and external
 * tools. Callers reach it through CSystemeVolumes::Courant, which prefers an implementation set
 * with Installe over the built-in Linux one. Device queries first reduce a path to its kernel
 * name, then read sysfs attributes of the whole disk. Ouvre returns a descriptor that Commande
 * uses and Ferme closes; failures come back as errno values, negative from Ouvre and positive from
 * Commande.
 */
#include "SystemeVolumesLinux.h"

#include <blkid/blkid.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <memory>
#include <mntent.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// "/dev/sdb1" → "sdb1"; links such as /dev/disk/by-label/X are resolved first.
std::string nomNoyau(const std::string& peripherique)
{
    char reel[4096];
    // When the path cannot be resolved it is used as given. A result outside /dev or in a
    // subfolder of it gives "", which the callers take as unknown.
    const std::string chemin = ::realpath(peripherique.c_str(), reel) ? std::string(reel) : peripherique;
    if (chemin.rfind("/dev/", 0) != 0)
        return "";
    const std::string nom = chemin.substr(5);
    return nom.find('/') == std::string::npos ? nom : "";
}

bool litAttribut(const std::string& chemin, std::string& valeur)
{
    std::ifstream in(chemin);
    return static_cast<bool>(std::getline(in, valeur));
}

// The sysfs folder of the whole disk holding a block device or partition.
std::string dossierDisque(const std::string& peripherique)
{
    const std::string nom = nomNoyau(peripherique);
    if (nom.empty())
        return "";
    const std::string dossier = "/sys/class/block/" + nom;
    std::string partition;
    // Only partitions have this attribute, while "removable" and "device" belong to the whole
    // disk. The class entry is a link into the disk's folder, so ".." leads from sdb1 to sdb.
    if (litAttribut(dossier + "/partition", partition))
        return dossier + "/..";
    return dossier;
}

// Runs a program with its arguments, no shell; true when it exits with 0.
bool lance(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The array must end with a null pointer. The others point into arguments, which lives until
    // the child has been waited for.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int statut = 0;
    // A signal can interrupt the wait; without the retry the child would stay unreaped and its
    // outcome unknown.
    while (::waitpid(pid, &statut, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

} // namespace

std::vector<CSystemeVolumes::SMontage> CSystemeVolumesLinux::Montages()
{
    std::vector<SMontage> montages;
    FILE* table = ::setmntent("/proc/self/mounts", "r");
    if (!table)
        return montages;
    mntent entree{};
    char tampon[8192];
    // The strings in entree point into tampon and are overwritten by the next call. getmntent_r
    // also decodes escapes such as \040, so a mount point with a space reads normally.
    while (::getmntent_r(table, &entree, tampon, sizeof tampon))
        montages.push_back({entree.mnt_dir, entree.mnt_fsname, entree.mnt_type});
    ::endmntent(table);
    return montages;
}

bool CSystemeVolumesLinux::EstRepertoire(const std::string& chemin)
{
    struct stat info
    {
    };
    return ::stat(chemin.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CSystemeVolumesLinux::EstAmovible(const std::string& peripherique)
{
    const std::string dossier = dossierDisque(peripherique);
    std::string valeur;
    // getline drops the newline, so the attribute compares equal to a plain "1". An unreadable
    // attribute counts as not removable.
    return !dossier.empty() && litAttribut(dossier + "/removable", valeur) && valeur == "1";
}

bool CSystemeVolumesLinux::EstOptique(const std::string& peripherique)
{
    const std::string nom = nomNoyau(peripherique);
    // The kernel names SCSI CD drives sr0, sr1 and so on, which settles the answer without reading
    // sysfs.
    if (nom.rfind("sr", 0) == 0)
        return true;
    const std::string dossier = dossierDisque(peripherique);
    std::string type;
    // SCSI peripheral type 5 is a CD/DVD device.
    return !dossier.empty() && litAttribut(dossier + "/device/type", type) && type == "5";
}

bool CSystemeVolumesLinux::Espace(const std::string& point, SEspace& espace)
{
    struct statvfs info
    {
    };
    if (::statvfs(point.c_str(), &info) != 0)
        return false;
    // Block counts are in units of f_frsize, not f_bsize. The cast comes first so that the product
    // is made in 64 bits: 262144 blocks of 4096 bytes give 1 GiB. f_bfree includes blocks reserved
    // for root, so libre may exceed what an ordinary user can fill.
    espace.total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    espace.libre = static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize;
    espace.flags = static_cast<std::uint32_t>(info.f_flag);
    espace.longueurMaxNom = static_cast<std::uint32_t>(info.f_namemax);
    return true;
}

bool CSystemeVolumesLinux::Etiquette(const std::string& peripherique, SEtiquette& etiquette)
{
    blkid_probe sonde = ::blkid_new_probe_from_filename(peripherique.c_str());
    if (!sonde)
        return false;
    // Frees the probe on each way out below.
    std::unique_ptr<std::remove_pointer_t<blkid_probe>, void (*)(blkid_probe)> garde(sonde,
                                                                                     ::blkid_free_probe);
    ::blkid_probe_enable_superblocks(sonde, 1);
    ::blkid_probe_set_superblocks_flags(sonde, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    // Nonzero covers errors, no known format and conflicting signatures alike. After success, a
    // value the file system lacks leaves its field as the caller passed it.
    if (::blkid_do_safeprobe(sonde) != 0)
        return false;
    const char* valeur = nullptr;
    if (::blkid_probe_lookup_value(sonde, "LABEL", &valeur, nullptr) == 0 && valeur)
        etiquette.label = valeur;
    if (::blkid_probe_lookup_value(sonde, "UUID", &valeur, nullptr) == 0 && valeur)
        etiquette.uuid = valeur;
    if (::blkid_probe_lookup_value(sonde, "TYPE", &valeur, nullptr) == 0 && valeur)
        etiquette.type = valeur;
    return true;
}

bool CSystemeVolumesLinux::AffecteEtiquette(const std::string& peripherique, const std::string& type,
                                            const std::string& label)
{
    // Both go to the tool as arguments; a label that reads as an option is refused.
    if (peripherique.empty() || peripherique[0] != '/' || (!label.empty() && label[0] == '-'))
        return false;
    // Control characters are refused; bytes from 0x80 up pass, so UTF-8 labels work.
    for (unsigned char c : label)
        if (c < 0x20 || c == 0x7F)
            return false;
    if (type == "ext2" || type == "ext3" || type == "ext4")
        return lance({"e2label", peripherique, label});
    if (type == "vfat")
        return lance({"fatlabel", peripherique, label});
    if (type == "exfat")
        return lance({"exfatlabel", peripherique, label});
    if (type == "ntfs" || type == "ntfs3")
        return lance({"ntfslabel", peripherique, label});
    return false;
}

bool CSystemeVolumesLinux::Formate(const std::string& peripherique, const std::string& type)
{
    // The leading slash keeps the device from being read as an option. mkfs derives the helper's
    // name from the type, as in mkfs.ext4, so a slash there would make it a path.
    if (peripherique.empty() || peripherique[0] != '/' || type.empty() || type.find('/') != std::string::npos)
        return false;
    // mkfs refuses a mounted device on its own; its exit status is the outcome.
    return lance({"mkfs", "-t", type, peripherique});
}

int CSystemeVolumesLinux::Ouvre(const std::string& peripherique, bool ecriture, bool exclusif)
{
    // O_NONBLOCK lets a CD drive open without a disc, and O_CLOEXEC keeps the descriptor out of
    // the tools started by lance. On a block device O_EXCL fails with EBUSY while it is mounted.
    int drapeaux = (ecriture ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    if (exclusif)
        drapeaux |= O_EXCL;
    const int fd = ::open(peripherique.c_str(), drapeaux);
    return fd >= 0 ? fd : -errno;
}

void CSystemeVolumesLinux::Ferme(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

int CSystemeVolumesLinux::Commande(int handle, eCommande commande)
{
    int r = -1;
    switch (commande)
    {
    case eCommande::Demonte:
        // Flushes the device's buffers; the mount itself stays.
        r = ::ioctl(handle, BLKFLSBUF, 0);
        break;
    case eCommande::ChargeSupport:
        r = ::ioctl(handle, CDROMCLOSETRAY, 0);
        break;
    case eCommande::EjecteSupport:
        r = ::ioctl(handle, CDROMEJECT, 0);
        break;
    case eCommande::AutoriseRetrait:
        // Argument 0 unlocks the door; 1 would lock it.
        r = ::ioctl(handle, CDROM_LOCKDOOR, 0);
        break;
    case eCommande::InfosPartition:
    {
        // The size is not handed back; the call only shows whether the device answers.
        std::uint64_t taille = 0;
        r = ::ioctl(handle, BLKGETSIZE64, &taille);
        break;
    }
    case eCommande::VerifieSupport:
    {
        const int etat = ::ioctl(handle, CDROM_DRIVE_STATUS, CDSL_CURRENT);
        if (etat >= 0)
            return etat == CDS_DISC_OK ? 0 : ENOMEDIUM;
        // Reached when the device does not answer the CD-ROM request. A card reader without a card
        // reports size 0, which is taken as no medium.
        std::uint64_t taille = 0;
        if (::ioctl(handle, BLKGETSIZE64, &taille) != 0)
            return errno;
        return taille > 0 ? 0 : ENOMEDIUM;
    }
    }
    // EIO stands in when errno is 0, so a failure is never returned as success.
    return r == 0 ? 0 : (errno ? errno : EIO);
}

namespace
{

// A static inside a function is ready at first use, even from another file's static
// initialisation.
std::atomic<CSystemeVolumes*>& installe()
{
    static std::atomic<CSystemeVolumes*> courant{nullptr};
    return courant;
}

} // namespace

CSystemeVolumes& CSystemeVolumes::Courant()
{
    static CSystemeVolumesLinux systemeLinux;
    CSystemeVolumes* s = installe().load();
    return s ? *s : systemeLinux;
}

// Returns the previous pointer so that the caller can put it back; null restores the Linux system.
// Nothing here deletes the object, so its owner must keep it alive while it is installed.
CSystemeVolumes* CSystemeVolumes::Installe(CSystemeVolumes* systeme)
{
    return installe().exchange(systeme);
}
