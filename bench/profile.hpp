/*
 * Builds a mail folder on disk for as long as the object lives, with an inbox that the caller's
 * function writes during construction.
 */
#pragma once

#include <fmt/core.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace keldora::bench {

/// A Thunderbird folder with one inbox, a Gmail address's, removed afterwards.
struct Profile {
    // Named by process alone, so only one may live at a time: a second would share the folder, and
    // the first to go would delete it.
    std::filesystem::path root = std::filesystem::temp_directory_path() / fmt::format("keldora-bench-{}", ::getpid());
    std::filesystem::path inbox = root / "default/Mail/Local Folders/Inbox";

    explicit Profile(const std::function<void(std::ostream&)>& fill)
    {
        create_directories(inbox.parent_path());
        std::ofstream{root / "default/prefs.js"} << "user_pref(\"mail.identity.id1.useremail\", \"me@gmail.com\");\n";
        std::ofstream{inbox.string() + ".msf"};
        std::ofstream file{inbox};
        fill(file);
        // Closed first, since a buffered write after the next line would renew the file's time.
        file.close();
        last_write_time(inbox, std::filesystem::file_time_type::clock::now() - std::chrono::hours{1});
    }
    ~Profile() { remove_all(root); }
};

} // namespace keldora::bench
