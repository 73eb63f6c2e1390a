/*
 * Fills a corpus folder with seeds, one subfolder for each target it runs. Registration objects
 * put their writers into a shared map during static initialisation, before main walks it. main
 * then gives each wanted writer a SeedSink on an emptied folder, and the writer hands its finished
 * byte strings to add, which stores each as one file.
 */
#include "seed_writer.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

// Writes the seed corpus of every fuzz target (or of those named) from the
// suite's own generators and writers: fuzz_seeds CORPUS_DIR [TARGET...].
namespace
{

std::map<std::string, std::function<void(SeedSink&)>>& writers()
{
    // Built on first use: registrations in other source files may run before this file's own
    // statics, in no fixed order.
    static std::map<std::string, std::function<void(SeedSink&)>> all;
    return all;
}

// The shapes the seeds' records hold: scalars around padding, an array, a nested record.
struct CountedInner
{
    std::uint8_t a;
    std::uint32_t b;
};
struct Counted
{
    std::uint8_t tag;
    std::int32_t length;
    std::uint8_t data[5];
    CountedInner inner;
};
static_assert(seed_members::count<CountedInner>() == 2);
// The array and the nested record count as one member each: 4 here, where counting single scalars
// would give 9.
static_assert(seed_members::count<Counted>() == 4);

} // namespace

SeedSink::SeedSink(std::filesystem::path folder, std::filesystem::path scratch)
    : m_folder(std::move(folder)), m_scratch(std::move(scratch))
{
    std::filesystem::create_directories(m_folder);
    std::filesystem::create_directories(m_scratch);
}

void SeedSink::add(const std::string& name, const Bytes& bytes)
{
    testsupport::write_file(m_folder / name,
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SeedSink::add(const std::string& name, const std::string& text)
{
    add(name, Bytes(text.begin(), text.end()));
}

SeedRegistration::SeedRegistration(const char* target, std::function<void(SeedSink&)> writer)
{
    // A second registration under the same name replaces the first.
    writers()[target] = std::move(writer);
}

Bytes file_bytes(const std::filesystem::path& file)
{
    const std::string bytes = testsupport::read_file(file);
    return Bytes(bytes.begin(), bytes.end());
}

Bytes text_prefix(const std::string& text)
{
    Bytes bytes(text.size() + 1);
    // One byte holds the length, so the text may have at most 255 characters: "P" becomes 1, 'P'.
    bytes[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

// Grown, then filled: GCC 12 sees a false overflow in inserting a range after a short start.
void append(Bytes& to, const Bytes& more)
{
    const std::size_t at = to.size();
    to.resize(at + more.size());
    std::copy(more.begin(), more.end(), to.begin() + static_cast<std::ptrdiff_t>(at));
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIR [TARGET...]\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const testsupport::TempFolder scratch("tqseeds");
    int written = 0;
    for (auto& [target, writer] : writers())
    {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i)
            wanted = wanted || target == argv[i];
        if (!wanted)
            continue;
        // Cleared before the sink's constructor creates it again, so seeds that are no longer
        // written do not linger.
        std::filesystem::remove_all(corpus / target);
        SeedSink sink(corpus / target, scratch.path() / target);
        writer(sink);
        std::printf("%s\n", target.c_str());
        ++written;
    }
    // A run that matched no target fails, as with a misspelt name.
    return written > 0 ? 0 : 1;
}
