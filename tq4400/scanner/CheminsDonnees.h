#pragma once

#include <string>

// The driver's data folder "<root>/Tq4400" and the files it keeps there.
std::string DossierDonneesDriver();
// "<root>/Tq4400/Constantes/tq4400data.cst", read at each load, never saved.
std::string CheminFichierConstantes();
// "<root>/Tq4400/tq4400data.ini", the read-write settings.
std::string CheminFichierParametres();
// A name under the driver's data folder ("Cod135.ini", "Constantes/IDR_HR_NEW.cst").
std::string CheminDonneesDriver(const std::string& nom);
