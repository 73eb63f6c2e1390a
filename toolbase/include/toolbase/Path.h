#pragma once

#include "toolbase/Purify.h"

#include <string>

// A path written relative to the working folder with "." and ".." components,
// made absolute. Dots inside names are kept, and an absolute path or one
// without such components is left as it is.
class CPath : public CPurify
{
  public:
    explicit CPath(const std::string& path);
    CPath(const CPath& other) = default;

    bool IsOK() const { return m_bOK; }
    const std::string& Donne_Path() const { return m_Path; }

  protected:
    static bool ObtenirPathAbsolu(std::string& path);

  private:
    std::string m_Path;
    bool m_bOK = false;
};
