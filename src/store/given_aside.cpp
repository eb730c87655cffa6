/*
 * Keeps reminders as a JSON array in one file, which `keep` replaces as a whole and `load` reads
 * back, neither telling its caller of a failure.
 */
#include "store/given_aside.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/log.hpp"

namespace keldora::store {
namespace {

Json written(const Given& given)
{
    // The keys have to be those that `read_given` asks for, or `load` drops the entry.
    return {{"trial", given.trial}, {"kind", given.kind}, {"ends_on", given.ends_on}, {"at", given.at}};
}

Result<Given> read_given(const Json& json)
{
    return Given{.trial = TRY(json::field<TrialId>(json, "trial")),
                 .kind = TRY(json::field<NoticeKind>(json, "kind")),
                 .ends_on = TRY(json::field<Day>(json, "ends_on")),
                 .at = TRY(json::field<LocalMoment>(json, "at"))};
}

} // namespace

GivenAside::GivenAside(const std::filesystem::path& folder)
{
    // Without a folder the path stays empty, which makes `load` and `keep` return at once.
    if (!folder.empty())
        file_ = folder / "given-reminders.json";
}

std::vector<Given> GivenAside::load() const
{
    std::vector<Given> given;
    if (file_.empty())
        return given;
    const auto content = files::read(file_);
    const auto document = content ? json::parse(*content) : fail(content.error().message());
    if (!document || !document->is_array())
        return given;
    // An entry with a missing or unfitting field is left out alone; the others still load.
    for (const Json& entry : *document)
        if (auto one = read_given(entry))
            given.push_back(*one);
    return given;
}

void GivenAside::keep(std::span<const Given> given) const
{
    if (file_.empty())
        return;
    std::error_code ignored;
    if (given.empty()) {
        // With the error code passed in, a file that is missing or can't be removed throws
        // nothing.
        std::filesystem::remove(file_, ignored);
        return;
    }
    auto list = Json::array();
    for (const Given& one : given)
        list.push_back(written(one));
    // The write is tried only once the folder is there; a failure of either step ends up in `kept`
    // and is only logged.
    const auto kept = files::make_private_folder(file_.parent_path()).and_then([&] {
        return files::write_atomically(file_, json::write(list));
    });
    if (!kept)
        base::log_line("reminders", fmt::format("{} can't be written: {}", file_.string(), kept.error().message()));
}

} // namespace keldora::store
