/*
 * Computes the MD5 of a file or a buffer and returns it as 32 lower-case hexadecimal digits, using
 * nettle. Both entry points restart the same context, feed it the bytes and end in Termine, so one
 * object works on one digest at a time.
 */
#include "shell/Md5.h"

#include "shell/FileException.h"

#include "platform/system_text.h"

#include <nettle/md5.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

constexpr std::size_t kBloc = 1024;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

CMd5::CMd5() : m_Etat(std::make_unique<md5_ctx>()) {}

// unique_ptr needs the complete md5_ctx type to destroy it, and this source includes the nettle
// header.
CMd5::~CMd5() = default;

std::string CMd5::DigestFichier(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw CFileException(path, platform::system_text(errno));
    md5_init(m_Etat.get());
    unsigned char bloc[kBloc];
    for (;;)
    {
        const std::size_t lus = std::fread(bloc, 1, sizeof bloc, file.get());
        if (lus < 1)
            break;
        md5_update(m_Etat.get(), lus, bloc);
    }
    // A read error is not the end of the file: its digest would be a wrong answer.
    if (std::ferror(file.get()))
        throw CFileException(path, "read error");
    return Termine();
}

std::string CMd5::DigestBuffer(const void* bytes, std::size_t length)
{
    md5_init(m_Etat.get());
    // An empty buffer skips the update, so a null pointer with length 0 is fine and gives the MD5
    // of empty input.
    if (length > 0)
        md5_update(m_Etat.get(), length, static_cast<const std::uint8_t*>(bytes));
    return Termine();
}

std::string CMd5::Termine()
{
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(m_Etat.get(), sizeof digest, digest);
    static constexpr char kChiffres[] = "0123456789abcdef";
    std::string texte;
    texte.reserve(2 * sizeof digest);
    for (std::uint8_t octet : digest)
    {
        // High half first: the byte 0x3A is written "3a".
        texte += kChiffres[octet >> 4];
        texte += kChiffres[octet & 0x0F];
    }
    return texte;
}
