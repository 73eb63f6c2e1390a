/*
 * Detects whether a program is already running by means of a named lock, which the first launch
 * takes and keeps in the object.
 */
#include "toolbase/MultipleInstanceApp.h"

#include "VerrouNomme.h"

CMultipleInstanceApp::CMultipleInstanceApp() = default;
CMultipleInstanceApp::CMultipleInstanceApp(const CMultipleInstanceApp&) = default;
CMultipleInstanceApp& CMultipleInstanceApp::operator=(const CMultipleInstanceApp&) = default;
CMultipleInstanceApp::~CMultipleInstanceApp() = default;

bool CMultipleInstanceApp::VerifiePremierLancement(const char* name)
{
    if (!name)
        return false;
    auto verrou = std::make_shared<VerrouNomme>(name);
    if (!verrou->Prend())
        return false;
    // Stored only once taken, so a refused attempt leaves any lock already held in place.
    m_Verrou = std::move(verrou);
    return true;
}

bool CMultipleInstanceApp::EstProcessLance(const char* name)
{
    return name && VerrouNomme::EstTenuParQuelquun(name);
}
