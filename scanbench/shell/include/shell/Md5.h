#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct md5_ctx;

// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits.
class CMd5
{
  public:
    CMd5();
    ~CMd5();
    CMd5(const CMd5&) = delete;
    CMd5& operator=(const CMd5&) = delete;

    // Throws CFileException when the file cannot be opened or read.
    std::string DigestFichier(const std::string& path);
    std::string DigestBuffer(const void* bytes, std::size_t length);

  private:
    std::string Termine();

    std::unique_ptr<md5_ctx> m_Etat;
};
