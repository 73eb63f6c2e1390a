#pragma once

#include <string>

// Four numbers a.b.c.d, read from text split at '.' (leading digits of each part; parts
// missing at the end are 0, anything after the fourth is ignored: "4.0.6" is 4.0.6.0).
struct NumeroVersion
{
    int n[4] = {0, 0, 0, 0};

    static NumeroVersion Lit(const std::string& texte);
    bool operator==(const NumeroVersion& autre) const = default;
};

// One expected version: a driver file (library or constants) or a scanner module.
struct SVersionAttendue
{
    const char* nom;
    NumeroVersion version;
    bool obligatoire; // a mismatch fails the check; otherwise it is only reported
    int code;         // returned when this entry fails
};

// Checks the driver's files and the scanner's module firmwares against the versions the driver
// was built for. Each returns 0, or the code of the first failing entry; every entry is
// checked and traced.
class VerificateurVersion
{
  public:
    // Libraries are looked for in the program's folder, constants files under the data folder.
    static int VerifieVersionsFichiers();
    static int VerifieVersionsFichiers(const std::string& dossierBibliotheques,
                                       const std::string& dossierDonnees);
    // configuration52: the scanner's 52-byte configuration record. With carrierSeul only the
    // carrier of the type is checked, otherwise the scanner's own modules.
    static int VerifieVersionsFirmwares(const void* configuration52, bool carrierSeul, int typePasseVue);

    static constexpr const char* VERSION_DRIVER = "Driver Version 4.0.12";
};
