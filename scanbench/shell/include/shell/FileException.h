#pragma once

#include <stdexcept>
#include <string>

// A file that could not be opened or read: the path and the system's reason.
class CFileException : public std::runtime_error
{
  public:
    CFileException(std::string path, std::string cause)
        : std::runtime_error(path + " (" + cause + ")"), m_Path(std::move(path)), m_Cause(std::move(cause))
    {
    }

    const std::string& Donne_Chemin() const { return m_Path; }
    const std::string& Donne_Cause() const { return m_Cause; }

  private:
    std::string m_Path;
    std::string m_Cause;
};
