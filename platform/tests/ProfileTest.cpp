/*
 * Checks reading, listing and writing of INI files, both through the platform functions and
 * through the Win32 profile calls built for the same files. Reads ignore case and merge repeated
 * sections, and listings are judged to the byte, including what happens when the buffer is too
 * small. Writes must change only the lines concerned, keep the old file whole when they fail and
 * lose nothing when threads or processes write at once. Most tests write a small file into a
 * temporary folder of their own and compare its exact text afterwards.
 */
#include "platform/profile.h"
#include "platform/seeded_random.h"

#include "testsupport/FileSizeLimit.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// The cases below depend on this text down to its lengths and order: the three section names with
// their nulls, for instance, make 8 + 7 + 6 = 21 bytes. The second [general] belongs to the first
// [General], and a line before any section belongs to none.
const char* const kSample = "; settings of the sample\r\n"
                            "orphan=1\r\n"
                            "[General]\r\n"
                            "Name = Scanner  \r\n"
                            "Quoted=\"  padded  \"\r\n"
                            "Single='x'\r\n"
                            "Mismatch=\"abc'\r\n"
                            "Empty=\r\n"
                            "NoEquals\r\n"
                            "Dup=first\r\n"
                            "Dup=second\r\n"
                            "\r\n"
                            "[ Spaced ]\r\n"
                            " Key With Space = v\r\n"
                            "[general]\r\n"
                            "Late=yes\r\n"
                            "Dup=third\r\n"
                            "[Other]\r\n"
                            "Name=other\r\n";

struct ReadCase
{
    const char* name;
    const char* section;
    const char* key;
    const char* expected; // null: missing
};

class ProfileReadTest : public ::testing::TestWithParam<ReadCase>
{
  protected:
    // Must stay declared before path: members are initialised in order of declaration, and path is
    // made by writing into this folder.
    testsupport::TempFolder folder;
    std::string path = folder.write("sample.ini", kSample);
};

TEST_P(ProfileReadTest, ReadsLikeWin32)
{
    const auto& c = GetParam();
    auto value = platform::profile_read(path, c.section, c.key);
    // A missing key and an empty value are different results: Empty= must give an empty string,
    // while NoEquals must give no value at all.
    if (!c.expected)
    {
        EXPECT_FALSE(value.has_value());
        return;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.expected);
}

// Blanks around names and values go first, then one pair of matching quotes, so blanks inside the
// quotes stay. With Mismatch the two quote characters differ, and both are kept. Dup stands twice
// in [General] and once more in the repeated section; the first line wins over both others.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReadTest,
    ::testing::Values(ReadCase{"CaseInsensitive", "general", "NAME", "Scanner"},
                      ReadCase{"QuotesDroppedInnerBlanksKept", "GENERAL", "quoted", "  padded  "},
                      ReadCase{"SingleQuotesDropped", "General", "Single", "x"},
                      ReadCase{"MismatchedQuotesKept", "General", "Mismatch", "\"abc'"},
                      ReadCase{"EmptyValue", "General", "Empty", ""},
                      ReadCase{"LineWithoutEqualsIsNoKey", "General", "NoEquals", nullptr},
                      ReadCase{"FirstDuplicateWins", "General", "Dup", "first"},
                      ReadCase{"RepeatedSectionMerged", "General", "Late", "yes"},
                      ReadCase{"BlanksAroundNames", "Spaced", "key with space", "v"},
                      ReadCase{"OtherSection", "Other", "Name", "other"},
                      ReadCase{"TextBeforeSectionsIgnored", "General", "orphan", nullptr},
                      ReadCase{"CommentIsNoKey", "General", "; settings of the sample", nullptr},
                      ReadCase{"MissingSection", "Absent", "Name", nullptr},
                      ReadCase{"MissingKey", "General", "Absent", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A write's lock lies beside its file; only an empty file of that form is one.
TEST(ProfileLockTest, AWriteLeavesItsLockBesideTheFileAndOnlyThatFormIsALock)
{
    testsupport::TempFolder folder;
    const std::string file = folder.file("SaveCD.ini");
    ASSERT_TRUE(platform::profile_write(file, "PARAMETRES", "SPEED", "4"));
    const std::filesystem::path lock = platform::profile_lock_path(file);
    EXPECT_EQ(lock, std::filesystem::path(folder.file(".SaveCD.ini.lock")));
    EXPECT_TRUE(std::filesystem::exists(lock));
    EXPECT_TRUE(platform::is_profile_lock(lock));
    EXPECT_FALSE(platform::is_profile_lock(file));

    // A lock's name is a dot, at least one character and then .lock, and the file is empty. So
    // "..lock" and ".lock" fail for having nothing in between, "Run.lock" for lacking the dot, and
    // ".notes.lock" for its content.
    const struct
    {
        const char* name;
        const char* content;
        bool lock;
    } cases[] = {{".Diag.ini.lock", "", true},      {".x.lock", "", true},   {"Run.lock", "", false},
                 {".notes.lock", "notes", false},   {".lock", "", false},    {"..lock", "", false},
                 {".Diag.ini.lock.bak", "", false}, {".Diag.ini", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_profile_lock(folder.write(c.name, c.content)), c.lock) << c.name;
    EXPECT_FALSE(platform::is_profile_lock(folder.file(".absent.lock")));
    // A folder can bear the right name too, so the check has to ask for a regular file and not for
    // the name alone.
    std::filesystem::create_directory(folder.file(".folder.lock"));
    EXPECT_FALSE(platform::is_profile_lock(folder.file(".folder.lock")));
}

TEST(ProfileMissingFileTest, ReadsDefaultsAndEmptyListings)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("none.ini");
    EXPECT_FALSE(platform::profile_read(path, "a", "b").has_value());
    EXPECT_TRUE(platform::profile_sections(path).empty());
    char buffer[16];
    // Trailing blanks of the default are dropped, so "dflt  " comes back as 4 characters. A null
    // default counts as an empty string.
    EXPECT_EQ(GetPrivateProfileStringA("a", "b", "dflt  ", buffer, sizeof buffer, path.c_str()), 4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(GetPrivateProfileStringA("a", "b", nullptr, buffer, sizeof buffer, path.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
    // The call returns an unsigned number, so a negative default comes back converted: -7 becomes
    // 4294967289 with 32 bits.
    EXPECT_EQ(GetPrivateProfileIntA("a", "b", -7, path.c_str()), static_cast<UINT>(-7));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ProfileListingTest, ListsSectionsKeysAndPairsInFileOrder)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("sample.ini", kSample);
    EXPECT_EQ(platform::profile_sections(path), (std::vector<std::string>{"General", "Spaced", "Other"}));
    // Dup is listed once, at the place of its first line, NoEquals is not a key, and Late comes
    // last because the repeated section is read as a continuation. That makes the seven pairs
    // counted below.
    EXPECT_EQ(platform::profile_keys(path, "GENERAL"),
              (std::vector<std::string>{"Name", "Quoted", "Single", "Mismatch", "Empty", "Dup", "Late"}));
    auto pairs = platform::profile_section(path, "general");
    ASSERT_EQ(pairs.size(), 7u);
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"Quoted", "  padded  "}));
    EXPECT_EQ(pairs[5], (std::pair<std::string, std::string>{"Dup", "first"}));
}

std::string as_list(const char* buffer, DWORD length)
{
    // Takes the length explicitly, because the lists contain nulls and a plain conversion would
    // stop at the first.
    return std::string(buffer, length);
}

struct BufferCase
{
    const char* name;
    // A null name turns the read into a listing, with names separated by nulls and a further null
    // at the end.
    const char* section; // null lists sections
    const char* key;     // null lists keys
    DWORD size;
    DWORD expectedReturn;
    std::string expectedBytes; // including the terminating nulls
};

class ProfileBufferTest : public ::testing::TestWithParam<BufferCase>
{
  protected:
    testsupport::TempFolder folder;
    std::string path = folder.write("sample.ini", kSample);
};

TEST_P(ProfileBufferTest, FollowsWin32TruncationRules)
{
    const auto& c = GetParam();
    // Four bytes beyond the size given to the call serve as a guard: they must still be #
    // afterwards.
    std::string buffer(c.size + 4, '#');
    DWORD got = GetPrivateProfileStringA(c.section, c.key, "", buffer.data(), c.size, path.c_str());
    EXPECT_EQ(got, c.expectedReturn);
    EXPECT_EQ(buffer.substr(0, c.expectedBytes.size()), c.expectedBytes);
    EXPECT_EQ(buffer.substr(c.size), "####") << "wrote past the buffer";
}

using namespace std::string_literals;

// The s suffix matters, since it keeps the nulls inside the literals. A value is cut to size - 1
// characters, so 4 bytes hold "Sca" and a null. A list is cut between names: in 12 bytes General
// takes 8 and Spaced would need 7 more, so it is left out, the rest is zeroed and the result is 12
// - 2 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileBufferTest,
    ::testing::Values(BufferCase{"ValueFits", "General", "Name", 8, 7, "Scanner\0"s},
                      BufferCase{"ValueCut", "General", "Name", 4, 3, "Sca\0"s},
                      BufferCase{"ValueInOneByte", "General", "Name", 1, 0, "\0"s},
                      BufferCase{"SectionsFit", nullptr, nullptr, 64, 21, "General\0Spaced\0Other\0\0"s},
                      BufferCase{"SectionsCutBeforeAName", nullptr, nullptr, 12, 10, "General\0\0\0\0\0"s},
                      BufferCase{"SectionsInTwoBytes", nullptr, nullptr, 2, 0, "\0\0"s},
                      BufferCase{"KeysFit", "Other", nullptr, 16, 5, "Name\0\0"s},
                      BufferCase{"KeysOfMissingSection", "Absent", nullptr, 16, 0, "\0\0"s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileSectionCallTest, GivesEntriesWholeOrNotAtAll)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("s.ini", "[S]\na = 1\nbb=22\n");
    char buffer[64];
    // The blanks around the equals sign are gone: "a=1" with its null takes 4 bytes and "bb=22"
    // takes 6, which makes 10 without the closing null.
    EXPECT_EQ(GetPrivateProfileSectionA("s", buffer, sizeof buffer, path.c_str()), 10u);
    EXPECT_EQ(as_list(buffer, 11), "a=1\0bb=22\0\0"s);
    // With 8 bytes the second entry does not fit after the first 4, so it is dropped whole, and
    // the result is 8 - 2 = 6 although only 4 bytes are used.
    EXPECT_EQ(GetPrivateProfileSectionA("s", buffer, 8, path.c_str()), 6u);
    EXPECT_EQ(as_list(buffer, 5), "a=1\0\0"s);
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, sizeof buffer, path.c_str()), 2u);
    EXPECT_EQ(as_list(buffer, 3), "S\0\0"s);
}

// Several items, a long name among them, an empty section and lines that are no keys.
const std::string kListingSample = "[General]\n"
                                   "Name=Scanner\n"
                                   "NoEquals\n"
                                   "=nameless\n" +
                                   std::string("Nul\0Key=1\n", 10) + std::string(40, 'L') +
                                   "=long\n"
                                   "[]\n"
                                   "Hidden=1\n" +
                                   std::string("[Nul\0Section]\n", 14) +
                                   "[Spaced]\n"
                                   "k=v\n"
                                   "[Other]\n"
                                   "Name=other\n";

// Gives calls with different arguments one common shape, so that a single sweep over buffer sizes
// can test them all. The items leave out names that contain a null, since such a name would look
// like two in a null-separated list.
struct ListingCall
{
    const char* name;
    std::function<DWORD(LPSTR, DWORD, const char*)> call;
    std::vector<std::string> items; // the whole listing
};

class ProfileListingSizeTest : public ::testing::TestWithParam<ListingCall>
{
  protected:
    testsupport::TempFolder folder;
    std::string path = folder.write("list.ini", kListingSample);
};

// Every buffer size from none to past the whole listing: nothing written past
// the buffer, whole names only, double-null ended, size - 2 when cut, and the
// returned length covering written bytes only.
TEST_P(ProfileListingSizeTest, EverySizeFollowsWin32ListRules)
{
    const auto& c = GetParam();
    // Each item followed by its null, without the extra null that closes the list; this length is
    // also what a call returns when everything fits.
    std::string whole;
    for (const auto& item : c.items)
        whole += item + '\0';
    // Goes a little past the full length, so both sides of the limit between cut and whole are
    // covered.
    for (DWORD size = 0; size <= whole.size() + 3; ++size)
    {
        SCOPED_TRACE("size " + std::to_string(size));
        std::string buffer(size + 8, '#');
        DWORD got = c.call(buffer.data(), size, path.c_str());
        EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << "wrote past the buffer";
        if (size == 0)
        {
            EXPECT_EQ(got, 0u);
            continue;
        }
        // The whole list needs one byte more than its own length, for the closing null.
        if (whole.size() + 1 <= size)
        {
            EXPECT_EQ(got, whole.size());
            std::string expected = whole + '\0';
            // An empty list has no item whose null could be the first of the two, so both are
            // expected here. With a size of 1 there is room for only one.
            if (whole.empty() && size >= 2)
                expected += '\0';
            EXPECT_EQ(buffer.substr(0, expected.size()), expected);
            continue;
        }
        std::string kept;
        for (const auto& item : c.items)
        {
            // An item needs its own null and the closing one, hence the 2. For General, Spaced and
            // Other in 21 bytes the sums are 9, 16 and 22, so Other is left out and 15 bytes are
            // kept.
            if (kept.size() + item.size() + 2 > size)
                break;
            kept += item + '\0';
        }
        // A cut list returns size - 2, not the length kept. Sizes below 2 need their own branch,
        // as the unsigned subtraction would wrap around to a huge number.
        EXPECT_EQ(got, size >= 2 ? size - 2 : 0u);
        // Everything after the kept names must be zero; otherwise the returned length would cover
        // bytes the call never wrote.
        EXPECT_EQ(buffer.substr(0, size), kept + std::string(size - kept.size(), '\0'));
    }
}

// When the section or key is null, the other arguments such as "k" and the default "d" play no
// part. Reading a section also returns lines that are no keys, so NoEquals and =nameless appear
// there but not in the key list.
INSTANTIATE_TEST_SUITE_P(
    Calls, ProfileListingSizeTest,
    ::testing::Values(ListingCall{"SectionNames",
                                  [](LPSTR b, DWORD n, const char* f)
                                  { return GetPrivateProfileSectionNamesA(b, n, f); },
                                  {"General", "Spaced", "Other"}},
                      ListingCall{"SectionsThroughNullSection",
                                  [](LPSTR b, DWORD n, const char* f)
                                  { return GetPrivateProfileStringA(nullptr, "k", "d", b, n, f); },
                                  {"General", "Spaced", "Other"}},
                      ListingCall{"KeysThroughNullKey",
                                  [](LPSTR b, DWORD n, const char* f)
                                  { return GetPrivateProfileStringA("general", nullptr, "d", b, n, f); },
                                  {"Name", std::string(40, 'L')}},
                      ListingCall{"SectionRead",
                                  [](LPSTR b, DWORD n, const char* f)
                                  { return GetPrivateProfileSectionA("General", b, n, f); },
                                  {"Name=Scanner", "NoEquals", "=nameless", std::string(40, 'L') + "=long"}},
                      ListingCall{"EmptyListing",
                                  [](LPSTR b, DWORD n, const char* f)
                                  { return GetPrivateProfileSectionA("Absent", b, n, f); },
                                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileListingTest, NameThatFillsTheBufferBeforeAnotherStaysInside)
{
    testsupport::TempFolder folder;
    // The first name and its two nulls fill the 4096 bytes exactly, 4094 + 2. A second section
    // follows, so the list still counts as cut, and 4096 - 2 happens to equal the length of the
    // name.
    std::string path = folder.write("big.ini", "[" + std::string(4094, 'S') + "]\n[T]\n");
    std::vector<char> buffer(4096, '#');
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer.data(), 4096, path.c_str()), 4094u);
    EXPECT_EQ(std::string(buffer.data(), 4096), std::string(4094, 'S') + std::string(2, '\0'));
}

TEST(ProfileListingTest, EmptySectionNameIsReadableButNotListed)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("empty.ini", kListingSample);
    char buffer[16];
    // The section [] can be asked for by its empty name, but in a null-separated list an empty
    // name would look like the end, so listings leave it out.
    EXPECT_EQ(GetPrivateProfileStringA("", "Hidden", "d", buffer, sizeof buffer, path.c_str()), 1u);
    EXPECT_STREQ(buffer, "1");
    EXPECT_EQ(platform::profile_sections(path), (std::vector<std::string>{"General", "Spaced", "Other"}));
}

TEST(ProfileListingTest, LineWithoutEqualsReadsTheDefault)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("bare.ini", kListingSample);
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("General", "NoEquals", "dflt", buffer, sizeof buffer, path.c_str()),
              4u);
    EXPECT_STREQ(buffer, "dflt");
    // The bare line counts as missing for numbers as well, so the default 7 is returned and not 0.
    EXPECT_EQ(GetPrivateProfileIntA("General", "NoEquals", 7, path.c_str()), 7u);
    EXPECT_EQ(platform::profile_keys(path, "General"),
              (std::vector<std::string>{"Name", std::string(40, 'L')}));
}

struct IntCase
{
    const char* name;
    const char* text; // null: key missing
    INT defaultValue;
    UINT expected;
};

class ProfileIntTest : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(ProfileIntTest, ReadsLeadingNumber)
{
    const auto& c = GetParam();
    testsupport::TempFolder folder;
    // A null text leaves the key out entirely, which is a different case from an empty value after
    // the equals sign.
    std::string path = folder.write("i.ini", c.text ? "[S]\nk=" + std::string(c.text) + "\n" : "[S]\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", c.defaultValue, path.c_str()), c.expected);
}

// Text without a leading number gives 0, whereas an empty or missing value gives the default 5.
// After 0x the digits are read as hexadecimal up to the first other character, so "0x1g" is 1 and
// "0x" alone is 0. A leading zero does not mean octal: "010" is 10, not 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileIntTest,
    ::testing::Values(IntCase{"Plain", "42", 5, 42u}, IntCase{"TrailingText", "12ab", 5, 12u},
                      IntCase{"NoDigits", "abc", 5, 0u}, IntCase{"Empty", "", 5, 5u},
                      IntCase{"Missing", nullptr, 5, 5u}, IntCase{"Negative", "-3", 5, static_cast<UINT>(-3)},
                      IntCase{"Quoted", "\"17\"", 5, 17u}, IntCase{"Hexadecimal", "0x10", 5, 16u},
                      IntCase{"HexadecimalUpperCase", "0XfF", 5, 255u},
                      IntCase{"HexadecimalTrailingText", "0x1g", 5, 1u},
                      IntCase{"HexadecimalWithoutDigits", "0x", 5, 0u},
                      IntCase{"NegativeHexadecimal", "-0x10", 5, static_cast<UINT>(-16)},
                      IntCase{"LeadingZeroStaysDecimal", "010", 5, 10u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteTest, CreatesFileAndSection)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("new.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Key", "value", path.c_str()));
    // A file created by a write gets plain newlines; an existing file keeps the line ends it has,
    // as the next test shows.
    EXPECT_EQ(testsupport::read_file(path), "[Main]\nKey=value\n");
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Other", "2", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Next", "Key", "3", path.c_str()));
    EXPECT_EQ(testsupport::read_file(path), "[Main]\nKey=value\nOther=2\n[Next]\nKey=3\n");
}

TEST(ProfileWriteTest, ReplacesInPlaceKeepingCommentsSpellingAndLineEnds)
{
    testsupport::TempFolder folder;
    std::string path =
        folder.write("w.ini", "; keep\r\n[Main]\r\nKEY = old ; x\r\nB=1\r\n\r\n[Tail]\r\nz=9\r\n");
    // The file's own spelling KEY stays although "key" was asked for. The blanks around the equals
    // sign go, and so does "; x", which is part of the old value and not a comment.
    EXPECT_TRUE(platform::profile_write(path, "main", "key", "new"));
    // A new key goes after the last line with content in its section, before the blank line that
    // sets off [Tail], and takes the file's carriage return and newline.
    EXPECT_TRUE(platform::profile_write(path, "MAIN", "C", "3"));
    EXPECT_EQ(testsupport::read_file(path),
              "; keep\r\n[Main]\r\nKEY=new\r\nB=1\r\nC=3\r\n\r\n[Tail]\r\nz=9\r\n");
}

TEST(ProfileWriteTest, DeletesKeysAndSections)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("d.ini", "[A]\nx=1\ny=2\nx=3\n[B]\nq=1\n[a]\nx=4\n");
    // A null value deletes every line of that key: x=1 and x=3 in [A], and x=4 in the repeated
    // [a]. Leaving one behind would bring an old value back to life on the next read.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "X", nullptr, path.c_str()));
    EXPECT_FALSE(platform::profile_read(path, "A", "x").has_value());
    EXPECT_EQ(testsupport::read_file(path), "[A]\ny=2\n[B]\nq=1\n[a]\n");
    // A null key removes the section, header and all, under each spelling of its name.
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(testsupport::read_file(path), "[B]\nq=1\n");
    // Deleting what is not there counts as success and leaves the text as it was.
    EXPECT_TRUE(platform::profile_write(path, "B", "missing", nullptr));
    EXPECT_TRUE(platform::profile_delete_section(path, "Missing"));
    EXPECT_EQ(testsupport::read_file(path), "[B]\nq=1\n");
}

TEST(ProfileWriteTest, SeveralKeysOfASectionGoInOneReplacementOrNotAtAll)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("m.ini", "[A]\nk=1\n; note\n[B]\nq=1\n");
    // K and k are the same key, so the later value 3 wins and the line stays single, in the file's
    // spelling. The new key goes to the end of the section, after the comment line.
    EXPECT_TRUE(platform::profile_write_keys(path, "a", {{"K", "2"}, {"new", "x y"}, {"k", "3"}}));
    EXPECT_EQ(testsupport::read_file(path), "[A]\nk=3\n; note\nnew=x y\n[B]\nq=1\n");
    EXPECT_TRUE(platform::profile_write_keys(path, "C", {{"z", "9"}}));
    EXPECT_EQ(platform::profile_read(path, "C", "z"), "9");

    std::string before = testsupport::read_file(path);
    // The valid pair stands before the bad one on purpose: had the pairs been written one by one,
    // k would already be 4 when the second is refused.
    EXPECT_FALSE(platform::profile_write_keys(path, "A", {{"k", "4"}, {"bad", "1\n[Evil]"}}));
    EXPECT_FALSE(platform::profile_write_keys(path, "A", {{"k", "4"}, {"k=z", "1"}}));
    EXPECT_FALSE(platform::profile_write_keys(path, "A]x", {{"k", "4"}}));
    EXPECT_EQ(testsupport::read_file(path), before);
}

TEST(ProfileWriteTest, DeletingFromMissingFileCreatesNothing)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("none.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", nullptr, path.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, path.c_str()));
    // Nothing needs deleting, so no file may be created just to leave it empty.
    EXPECT_FALSE(std::filesystem::exists(path));
}

struct RefusedCase
{
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};

class ProfileRefusedWriteTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(ProfileRefusedWriteTest, LeavesFileUntouched)
{
    const auto& c = GetParam();
    testsupport::TempFolder folder;
    std::string path = folder.write("r.ini", "[A]\nk=1\n");
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()));
    EXPECT_EQ(testsupport::read_file(path), "[A]\nk=1\n");
}

// Each refused text would be read back as something else: a line break in a value could start a
// new section, a bracket would end the section name early, and an equals sign would move part of
// the key into the value. A key of blanks is empty once trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileRefusedWriteTest,
                         ::testing::Values(RefusedCase{"LineBreakInValue", "A", "k", "1\n[Evil]\nx=1"},
                                           RefusedCase{"LineBreakInKey", "A", "k\nz", "1"},
                                           RefusedCase{"BracketInSection", "A]x", "k", "1"},
                                           RefusedCase{"EqualsInKey", "A", "k=z", "1"},
                                           RefusedCase{"NullSection", nullptr, "k", "1"},
                                           RefusedCase{"EmptyKey", "A", "  ", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteTest, FailsWhenFolderIsMissing)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("no/such/folder/x.ini");
    // Missing folders are not created; the write fails instead.
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", path.c_str()));
}

TEST(ProfileWriteTest, FailedReplaceKeepsTheFile)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("keep.ini", "[A]\nk=1\n");
    {
        // Writes beyond a few bytes fail as on a full disk: the write stops half-way.
        const testsupport::FileSizeLimit full(4);
        // The new text, "[A]", "k=2" and their newlines, takes 8 bytes against a limit of 4. Had
        // it been written straight over the old file, k=1 would be damaged by now. The block ends
        // before the file is read, so the limit no longer applies there.
        EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "2", path.c_str()));
    }
    EXPECT_EQ(testsupport::read_file(path), "[A]\nk=1\n");
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "1");
}

TEST(ProfileWriteTest, ReadOnlyFileIsRefusedButStillRead)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("ro.ini", "[A]\nk=1\n");
    // Replacing a file by renaming another over it needs rights on the folder only, so the refusal
    // must come from the file's own mode.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "2", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("A", "new", "2", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("A", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(testsupport::read_file(path), "[A]\nk=1\n");
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "1");
    // Deleting an absent key changes no text, so nothing has to be written and even a read-only
    // file gives success.
    EXPECT_TRUE(WritePrivateProfileStringA("A", "missing", nullptr, path.c_str())) << "nothing to change";
}

TEST(ProfileWriteTest, AcceptsBackslashPaths)
{
    testsupport::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    // Mixes the folder's real slashes with backslashes. Reading through the plain path afterwards
    // proves that the file landed in sub, and not under a name containing backslashes.
    std::string windowsForm = folder.path().string() + "\\sub\\x.ini";
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "1", windowsForm.c_str()));
    EXPECT_EQ(platform::profile_read(folder.file("sub/x.ini"), "A", "k"), "1");
}

TEST(ProfileWriteTest, WritesThroughSymbolicLinkKeepingIt)
{
    testsupport::TempFolder folder;
    std::string target = folder.write("real.ini", "[A]\nk=1\n");
    std::string link = folder.file("link.ini");
    std::filesystem::create_symlink(target, link);
    // Renaming a new file over the link itself would turn it into an ordinary file and leave the
    // target with the old value, so the link has to be followed first.
    EXPECT_TRUE(platform::profile_write(link, "A", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testsupport::read_file(target), "[A]\nk=2\n");
    EXPECT_EQ(platform::profile_read(link, "A", "k"), "2");
    EXPECT_EQ(platform::profile_read(target, "A", "k"), "2");
}

TEST(ProfileCorruptFileTest, BinaryBytesReadAndWriteWithoutHarm)
{
    testsupport::TempFolder folder;
    // A fixed seed makes the same bytes on each run, so a failure can be repeated.
    platform::SeededRandom random(7, 0);
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes.push_back(static_cast<char>(random.next() & 0xFF));
    // Starts with a newline to end whatever line the random bytes left open; otherwise [Real]
    // might not stand at the start of a line.
    bytes += "\n[Real]\nkey=v\n[unterminated\n=novalue\n";
    std::string path = folder.write("bin.ini", bytes);
    EXPECT_EQ(platform::profile_read(path, "Real", "key"), "v");
    char buffer[4096];
    // The results of these two calls are not compared, as random bytes may form names of their
    // own. They only have to get through the text without crashing.
    GetPrivateProfileSectionNamesA(buffer, sizeof buffer, path.c_str());
    GetPrivateProfileStringA("unterminated", nullptr, "", buffer, sizeof buffer, path.c_str());
    EXPECT_TRUE(platform::profile_write(path, "Real", "key", "w"));
    EXPECT_EQ(platform::profile_read(path, "Real", "key"), "w");
    std::string after = testsupport::read_file(path);
    // Rewriting one value must not tidy up the rest: nulls, stray carriage returns and odd line
    // ends among the first 20000 bytes come back as they were.
    EXPECT_EQ(after.substr(0, 20000), bytes.substr(0, 20000)) << "bytes of other lines kept";
}

TEST(ProfileCorruptFileTest, PipeInPlaceOfTheFileReadsAsMissingAndIsNotReplaced)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("pipe.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until someone writes to it, so a plain open would
    // hang here. The type has to be noticed, and the pipe then counts as a missing file.
    EXPECT_FALSE(platform::profile_read(path, "A", "k").has_value());
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("A", "k", "dflt", buffer, sizeof buffer, path.c_str()), 4u);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "1", path.c_str()));
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

TEST(ProfileCacheTest, SeesOutsideChangesOfTheSameSize)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("c.ini", "[A]\nk=aaa\n");
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "aaa");
    {
        // Opening for both reading and writing does not truncate, so the 10 bytes are overwritten
        // in the same file. Neither size nor file identity changes, and a cache that compared only
        // those would still answer aaa.
        std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << "[A]\nk=bbb\n";
    }
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "bbb");
    folder.write("c.ini", "[A]\nk=longer\n");
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "longer");
    // A removed file must also drop the values remembered from it.
    std::filesystem::remove(path);
    EXPECT_FALSE(platform::profile_read(path, "A", "k").has_value());
}

TEST(ProfileCacheTest, FlushCallReturnsFalseAndKeepsValues)
{
    testsupport::TempFolder folder;
    std::string path = folder.write("f.ini", "[A]\nk=1\n");
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "1");
    // With section, key and value all null, the Win32 call asks for a flush of its cache and
    // returns false even though nothing failed.
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str()));
    EXPECT_EQ(platform::profile_read(path, "A", "k"), "1");
}

constexpr int kWritesPerWriter = 60;

void write_keys(const std::string& path, const std::string& prefix)
{
    for (int i = 0; i < kWritesPerWriter; ++i)
    {
        // The value equals the key, so a value that ended up under another key would be noticed.
        // Alternating between two sections makes the writers insert in the middle of the file as
        // well as at its end. A failed write is not reported here; it shows as a missing key in
        // expect_all_keys.
        std::string key = prefix + std::to_string(i);
        WritePrivateProfileStringA(i % 2 ? "Odd" : "Even", key.c_str(), key.c_str(), path.c_str());
    }
}

void expect_all_keys(const std::string& path, const std::vector<std::string>& prefixes)
{
    for (const auto& prefix : prefixes)
        for (int i = 0; i < kWritesPerWriter; ++i)
        {
            std::string key = prefix + std::to_string(i);
            EXPECT_EQ(platform::profile_read(path, i % 2 ? "Odd" : "Even", key), key);
        }
}

TEST(ProfileConcurrencyTest, TwoThreadsLoseNothing)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("t.ini");
    // Different prefixes keep the 60 keys of each writer apart, so all 120 must be found. Each
    // write reads the file, changes it and replaces it; if two of them overlapped, the later would
    // wipe out the other's key.
    std::thread first(write_keys, path, "first");
    std::thread second(write_keys, path, "second");
    first.join();
    second.join();
    expect_all_keys(path, {"first", "second"});
}

TEST(ProfileConcurrencyTest, TwoProcessesLoseNothing)
{
    testsupport::TempFolder folder;
    std::string path = folder.file("p.ini");
    // After the fork each process has its own copy of memory, so a mutex inside the program cannot
    // order the writes; only a lock on the file system is seen by both.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child then leaves through _exit, which runs no destructors, so the folder object is
        // not destroyed there while the parent is still writing, and the test framework does not
        // carry on in two processes.
        write_keys(path, "child");
        ::_exit(0);
    }
    write_keys(path, "parent");
    int status = 0;
    // The child must be finished before the keys are counted, or its last writes could be missing.
    // A child killed by a signal fails the next check.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    expect_all_keys(path, {"child", "parent"});
}

} // namespace
