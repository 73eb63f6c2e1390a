/*
 * Checks that the MD5 class gives the same lower-case hexadecimal digest for a buffer and for a
 * file with the same bytes. One object is used for several digests in a row, so each call has to
 * start from a fresh state. A file that cannot be opened is reported by an exception.
 */
#include "shell/Md5.h"
#include "shell/FileException.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct DigestCase
{
    std::string message;
    std::string digest;
};

// The test suite of RFC 1321, appendix A.5.
const DigestCase kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class Md5SuiteTest : public ::testing::TestWithParam<DigestCase>
{
};

TEST_P(Md5SuiteTest, BufferAndFileGiveTheStandardDigest)
{
    const DigestCase& c = GetParam();
    CMd5 md5;
    EXPECT_EQ(md5.DigestBuffer(c.message.data(), c.message.size()), c.digest);
    testsupport::TempFolder folder;
    EXPECT_EQ(md5.DigestFichier(folder.write("message.bin", c.message)), c.digest)
        << "the same object digests again from a fresh state";
}

INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5SuiteTest, ::testing::ValuesIn(kRfc1321));

TEST(Md5Test, FileOfManyBlocksDigestsLikeItsBytes)
{
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i * 7 + (i >> 8));
    // The explicit length 4 keeps the embedded zero byte. A file read in text mode on Windows
    // could alter or stop at these bytes. The total of 5004 bytes is 78 blocks of 64 and 12 bytes
    // over.
    bytes += std::string("\r\n\0\x1a", 4);
    testsupport::TempFolder folder;
    CMd5 md5;
    EXPECT_EQ(md5.DigestFichier(folder.write("blocks.bin", bytes)),
              md5.DigestBuffer(bytes.data(), bytes.size()));
}

TEST(Md5Test, MissingFileThrowsAFileException)
{
    testsupport::TempFolder folder;
    CMd5 md5;
    try
    {
        md5.DigestFichier(folder.file("missing.cst"));
        ADD_FAILURE() << "no exception";
    }
    catch (const CFileException& error)
    {
        // The exception carries the path as it was passed in, along with a cause that is not
        // empty.
        EXPECT_EQ(error.Donne_Chemin(), folder.file("missing.cst"));
        EXPECT_FALSE(error.Donne_Cause().empty());
    }
}

} // namespace
