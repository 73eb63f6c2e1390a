#pragma once

#include <memory>

class VerrouNomme;

// Tells whether another instance of a program already runs, through a lock
// named after the program that lives as long as the first instance holds it.
class CMultipleInstanceApp
{
  public:
    CMultipleInstanceApp();
    // Copies share the held lock; it is released when the last one goes.
    CMultipleInstanceApp(const CMultipleInstanceApp&);
    CMultipleInstanceApp& operator=(const CMultipleInstanceApp&);
    virtual ~CMultipleInstanceApp();

    // True when no one held the name: this object now holds it.
    bool VerifiePremierLancement(const char* name);
    // True when someone (this process included) holds the name.
    bool EstProcessLance(const char* name);

  protected:
    std::shared_ptr<VerrouNomme> m_Verrou;
};
