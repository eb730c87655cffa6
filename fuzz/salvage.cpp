// A damaged database, read back page by page.

#include "store/salvage.hpp"
#include "store/trials.hpp"

#include "fuzzer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

void keldora::fuzz(std::string_view input)
{
    // mkdtemp writes the folder's real name over the six X's in this string, so the path is built
    // from it only after the call.
    std::string folder_name = (std::filesystem::temp_directory_path() / "keldora-salvage-XXXXXX").string();
    require(::mkdtemp(folder_name.data()) != nullptr, "a folder was made");
    const std::filesystem::path folder{folder_name};
    const auto file = folder / "keldora.db";
    // The stream is a temporary that closes at the end of this statement, so the bytes have left
    // its buffer before the salvage opens the file.
    std::ofstream{file, std::ios::binary}.write(input.data(), static_cast<std::streamsize>(input.size()));

    const auto saved = store::salvage(file);
    require(saved.has_value(), "whatever the file holds, a new database is made");
    auto store = store::open(file);
    require(store.has_value(), "the new database opens");
    const auto trials = store::list_trials(*store);
    require(trials.has_value(), "every record that was saved can be read");
    require(static_cast<std::int64_t>(trials->size()) == saved->records, "the count is of the records saved");

    // With an error code, a folder that can't be removed throws nothing and does not count as a
    // finding.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
