#include "seed_writer.h"

#include "records/diagnostic_record.h"

#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/scoped_install.h"
#include "testsupport/ScopedEnv.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

namespace
{

using namespace diagnostic_record;

// A record's times are written in local time: in UTC the seeds are the same on every machine.
class UtcTimes
{
  public:
    UtcTimes() { tzset(); }
    ~UtcTimes()
    {
        m_zone.reset();
        tzset();
    }

  private:
    std::optional<testsupport::ScopedEnv> m_zone{std::in_place, "TZ", "UTC"};
};

Bytes record_seed(std::uint8_t how, const std::string& content)
{
    Bytes seed = {how};
    append(seed, Bytes(content.begin(), content.end()));
    return seed;
}

std::string without_version_line(const std::string& record)
{
    return record.substr(record.find('\n') + 1);
}

// Every third test's line left out, as a record of a shorter catalogue or an edited one holds.
std::string with_lines_missing(const std::string& record)
{
    const std::size_t tests = record.find("\nOperator;") + 1;
    std::string kept = record.substr(0, record.find('\n', tests) + 1);
    int line = 0;
    for (std::size_t at = kept.size(); at < record.size(); ++line)
    {
        const std::size_t end = std::min(record.find('\n', at), record.size() - 1) + 1;
        if (line % 3 != 1)
            kept += record.substr(at, end - at);
        at = end;
    }
    return kept;
}

void write_record_seeds(SeedSink& sink)
{
    const UtcTimes utc;
    const testsupport::ScopedEnv root("TQ4400_ROOT", sink.scratch().string());
    platform::MemoryMessageBox boxes;
    const platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed(
        &boxes);
    SilentOperator op;

    const std::string named = write({NAMED_SERIAL, OPERATOR, 1, FIRST_VERDICT}, op);
    const std::string other = write({OTHER_SERIAL, "tech3", 2, FIRST_VERDICT + DAY}, op);
    const std::string placeholder = write({CSerialNumber::TEXTE_DEFAUT, OPERATOR, 3, FIRST_VERDICT}, op);
    const std::string newer = write({NAMED_SERIAL, "tech5", 4, FIRST_VERDICT + DAY}, op);
    const std::string older = write({NAMED_SERIAL, OPERATOR, 5, FIRST_VERDICT - DAY}, op);

    // The named scanner's own record as its page writes it, and as older programs and cuts leave it.
    sink.add("record_named", record_seed(AS_RECORD, named));
    sink.add("record_lines_missing", record_seed(AS_RECORD, with_lines_missing(named)));
    sink.add("record_without_version", record_seed(AS_RECORD, without_version_line(named)));
    sink.add("record_of_placeholder_serial", record_seed(AS_RECORD | ANSWERS_YES, placeholder));
    sink.add("record_cut_in_a_line", record_seed(AS_RECORD, named.substr(0, named.size() / 3)));
    sink.add("record_of_zeros", record_seed(AS_RECORD, std::string(512, '\0')));
    // The scanner's flash copy: newer or older than its record, alone, of a scanner not yet identified, of
    // another scanner.
    sink.add("flash_at_start_newer", record_seed(AS_FLASH_AT_START | WITH_OWN_RECORD, newer));
    sink.add("flash_at_start_alone", record_seed(AS_FLASH_AT_START, named));
    sink.add("flash_at_start_placeholder", record_seed(AS_FLASH_AT_START | WITH_OWN_RECORD, placeholder));
    sink.add("flash_at_rebuild_older_merged_again",
             record_seed(AS_FLASH_AT_REBUILD | WITH_OWN_RECORD | MERGED_AGAIN, older));
    sink.add("flash_at_rebuild_other_scanner", record_seed(AS_FLASH_AT_REBUILD | WITH_OWN_RECORD, other));
    // A file loaded: another scanner's, an older one of this scanner, an old program's of a new scanner.
    sink.add("load_other_scanner", record_seed(AS_LOAD | WITH_OWN_RECORD, other));
    sink.add("load_older_own", record_seed(AS_LOAD | WITH_OWN_RECORD, older));
    sink.add("load_placeholder_without_version", record_seed(AS_LOAD, without_version_line(placeholder)));
}

const SeedRegistration registration("record_files", write_record_seeds);

} // namespace
