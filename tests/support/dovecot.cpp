/*
 * Runs a real Dovecot in a scratch folder that holds its configuration, password file, log and
 * maildir. The constructor prepares these files, starts the server and returns only once the log
 * reports the start. Afterwards mail and numbering are changed through files in the maildir, not
 * over IMAP, and the destructor stops the server by the pid it wrote down.
 */
#include "support/dovecot.hpp"

#include "base/files.hpp"
#include "base/text.hpp"
#include "support/builders.hpp"
#include "support/local_server.hpp"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;

// Goes through fmt::format, so doubled braces come out as single ones. `username_format=anyone`
// looks up the same password entry whatever name logs in, and port 0 switches off the listener
// without TLS.
constexpr auto configuration = R"(
base_dir = {folder}/run
state_dir = {folder}/state
log_path = {folder}/log
default_login_user = {user}
default_internal_user = {user}
default_internal_group = {group}
first_valid_uid = 1
protocols = imap
listen = 127.0.0.1
ssl = required
ssl_cert = <{certificate}
ssl_key = <{key}
auth_failure_delay = 0
mail_location = maildir:{folder}/mail:INDEX=MEMORY
passdb {{
  driver = passwd-file
  args = username_format=anyone {folder}/passwords
}}
userdb {{
  driver = static
  args = uid={user} gid={group} home={folder}/mail
}}
service anvil {{
  chroot =
  unix_listener anvil-auth-penalty {{
    mode = 0
  }}
}}
service imap-login {{
  chroot =
  inet_listener imap {{
    port = 0
  }}
  inet_listener imaps {{
    port = {port}
  }}
}}
)";

/// Dovecot refuses to read mail as root.
const passwd& mail_owner()
{
    return *(getuid() == 0 ? getpwnam("nobody") : getpwuid(getuid()));
}

void hand_over(const fs::path& path)
{
    // Files made by root have to pass to the user Dovecot reads mail as; in an ordinary run the
    // owner stays the same.
    const auto& owner = mail_owner();
    if (chown(path.c_str(), owner.pw_uid, owner.pw_gid) != 0)
        throw std::system_error{errno, std::generic_category(), path};
}

} // namespace

Dovecot::Dovecot(const Certificate& certificate) : port_{free_port()}
{
    // When root runs the tests, the mail's owner is another user, who must be able to enter the
    // folder.
    fs::permissions(folder_.path(), fs::perms{0755});
    for (const auto* const name : {"mail", "mail/new", "mail/cur", "mail/tmp"}) {
        fs::create_directory(folder_ / name);
        hand_over(folder_ / name);
    }
    set_uid_validity(4);
    folder_.write("passwords", fmt::format("anyone:{{PLAIN}}{}\n", password), 0644);

    const auto& owner = mail_owner();
    const auto file = folder_.write(
        "dovecot.conf",
        fmt::format(configuration, fmt::arg("folder", folder_.path().string()), fmt::arg("port", port_),
                    fmt::arg("user", owner.pw_name), fmt::arg("group", getgrgid(owner.pw_gid)->gr_name),
                    fmt::arg("certificate", certificate.file.string()), fmt::arg("key", certificate.key.string())),
        0644);
    // -F keeps Dovecot in the foreground, so the child started here is the master process itself.
    auto server = process::Child::start({"/usr/sbin/dovecot", "-F", "-c", file});
    if (!server ||
        !eventually([&] { return text::contains(files::read(folder_ / "log").value_or(""), "starting up"); }))
        throw std::runtime_error{"Dovecot did not start"};
    server_ = std::move(*server);
}

Dovecot::~Dovecot()
{
    // Killed outright, it would leave its own children behind.
    if (const auto pid = text::parse_number<pid_t>(text::trim(files::read(folder_ / "run/master.pid").value_or(""))))
        kill(*pid, SIGTERM);
    std::move(*server_).finish(std::chrono::seconds{10});
}

// Counting on from a billion keeps the names equally long: 1000000010 sorts after 1000000009,
// whereas a plain 10 would sort before 9.
void Dovecot::deliver(std::string_view raw, UtcMoment arrived)
{
    // New mail gets its UIDs in the order of these names, and its INTERNALDATE from the file.
    const auto file = folder_.write(fmt::format("mail/new/{}.test", 1'000'000'000 + ++delivered_), raw);
    fs::last_write_time(file, fs::file_time_type::clock::from_sys(arrived));
    hand_over(file);
}

void Dovecot::set_uid_validity(std::uint32_t validity)
{
    // A validity of 4 gives "3 V4 N1": list format 3, UIDVALIDITY 4, next UID 1. No message is
    // listed, so mail already in the inbox is numbered from 1 again.
    hand_over(folder_.write("mail/dovecot-uidlist", fmt::format("3 V{} N1\n", validity)));
}

void Dovecot::forget_uids()
{
    fs::remove(folder_ / "mail/dovecot-uidlist");
}

bool Dovecot::has_seen_mail() const
{
    // Maildir keeps flags at the end of the file name, as in "1000000001.test:2,S" for a mail that
    // was read.
    return std::ranges::any_of(fs::directory_iterator{folder_ / "mail/cur"},
                               [](const auto& entry) { return entry.path().string().ends_with('S'); });
}

} // namespace keldora::test
