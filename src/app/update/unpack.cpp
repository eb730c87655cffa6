/*
 * Unpacks a gzipped tar archive from memory with libarchive, one entry at a time. For each entry
 * the name and type are checked first, then its content is read whole, then it is written below
 * the target folder. The first failure ends the loop and leaves the entries written so far, which
 * the caller has to clear away.
 */
#include "app/update/unpack.hpp"

#include "base/files.hpp"
#include "base/handle.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>

namespace keldora::app::update {
namespace {

tl::unexpected<std::string> failure_of(archive* reader)
{
    // libarchive may have no text for an error and then gives null.
    const char* const reason = archive_error_string(reader);
    return fail("the archive can't be read: {}", reason ? reason : "it is damaged");
}

/// No link is ever made, so a name alone says where an entry lands.
Result<std::filesystem::path> safe_name(archive_entry* entry)
{
    const char* const given = archive_entry_pathname(entry);
    const std::filesystem::path name = given ? given : "";
    // An absolute name would make `folder / name` drop the folder altogether. ".." is looked for
    // among the path's parts, so "a/../b" is refused, though it would stay inside, while "a..b"
    // passes.
    if (name.empty() || name.is_absolute() || std::ranges::find(name, "..") != name.end())
        return fail("the archive's entry {} leaves its folder", name.native());

    const auto type = archive_entry_filetype(entry);
    // A hard link is asked for separately, because the type alone doesn't tell it from a file.
    if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry))
        return fail("the archive's entry {} is neither a file nor a folder", name.native());
    return name;
}

Result<std::string> read_content(archive* reader)
{
    std::string content;
    std::array<char, 65'536> block;
    // Zero bytes mark the entry's end and stop the loop; a negative count is an error.
    while (const auto count = archive_read_data(reader, block.data(), block.size())) {
        if (count < 0)
            return failure_of(reader);
        content.append(block.data(), count);
    }
    return content;
}

IoResult<> write_entry(archive_entry* entry, const std::filesystem::path& path, std::string_view content)
{
    const bool is_folder = archive_entry_filetype(entry) == AE_IFDIR;
    // A file's parents are made as well, since an archive may name a file before its folder, or
    // leave the folder out.
    TRY(files::make_folders(is_folder ? path : path.parent_path()));
    if (is_folder)
        return {};
    // Just the owner's execute bit is taken over: 0700 becomes 0755, and 0600 becomes 0644.
    return files::write_atomically(path, content, (archive_entry_perm(entry) & S_IXUSR) ? 0755 : 0644);
}

} // namespace

Result<> unpack(std::string_view tar_gz, const std::filesystem::path& folder)
{
    const Handle<archive, archive_read_free> reader{archive_read_new()};
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), tar_gz.data(), tar_gz.size()) != ARCHIVE_OK)
        return failure_of(reader.get());

    for (archive_entry* entry = nullptr;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            return {};
        // A mere warning from libarchive counts as a failure too.
        if (status != ARCHIVE_OK)
            return failure_of(reader.get());

        const auto path = folder / TRY(safe_name(entry));
        const auto content = TRY(read_content(reader.get()));
        if (const auto written = write_entry(entry, path, content); !written)
            return fail("{}: {}", path.native(), written.error().message());
    }
}

} // namespace keldora::app::update
