#include "desktop/instance.hpp"

#include "base/glib.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace keldora::desktop {

std::string instance_name(const std::filesystem::path& data_folder)
{
    std::error_code ignored;
    // The empty last part makes "folder" and "folder/" alike.
    const auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(data_folder, ignored), ignored) / "";
    const glib::String hash{g_compute_checksum_for_string(G_CHECKSUM_SHA256, path.c_str(), -1)};
    return fmt::format("app.keldora.Data{:.16}", hash.get());
}

Result<FileDescriptor> claim_folder(const std::filesystem::path& data_folder)
{
    auto folder = files::make_private_folder(data_folder).and_then([&] {
        return FileDescriptor::open(data_folder, O_RDONLY | O_DIRECTORY);
    });
    if (!folder)
        return fail("Keldora can't use its folder: {}", folder.error().message());

    // A file system that has no locks is no reason not to start.
    if (flock(folder->get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return fail("Keldora is already running, perhaps in another session.");
    return std::move(*folder);
}

} // namespace keldora::desktop
