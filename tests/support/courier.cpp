#include "support/courier.hpp"

#include "base/text.hpp"
#include "support/dovecot.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace keldora::test {
namespace {

namespace fs = std::filesystem;

/// Unpacked from its package, which can't be installed beside Dovecot's.
constexpr auto program = KELDORA_COURIER;

/// Courier's IMAP process for one session, already logged in, spoken to over `socket`.
class Session {
public:
    explicit Session(const fs::path& maildir)
    {
        std::array<int, 2> ends{};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
            throw std::runtime_error{"no socket pair for Courier"};
        socket_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string path = maildir.string();
        std::array<char*, 3> arguments{const_cast<char*>(program), const_cast<char*>(path.c_str()), nullptr};
        const int spawned = posix_spawn(&child_, program, &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0)
            throw std::runtime_error{"Courier's imapd did not start"};
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ~Session()
    {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
    }

    /// Some bytes, or none at the end.
    [[nodiscard]] std::string receive() const
    {
        std::array<char, 16'384> piece{};
        const auto count = ::read(socket_, piece.data(), piece.size());
        return count > 0 ? std::string(piece.data(), static_cast<std::size_t>(count)) : std::string{};
    }

    [[nodiscard]] std::string read_line() const
    {
        std::string line;
        for (char byte = 0; line.empty() || line.back() != '\n'; line += byte)
            if (::read(socket_, &byte, 1) != 1)
                break;
        return line;
    }

    /// Courier ends when its input does.
    void hang_up() const { ::shutdown(socket_, SHUT_WR); }

    bool send(std::string_view bytes) const
    {
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    int socket_ = -1;
    pid_t child_ = 0;
};

/// Counts what the server says of messages, line by line. A line of a message's text that looked like
/// such an answer would count too; the tests' mail has none.
class Listening {
public:
    explicit Listening(Served& served) : served_{served} {}

    void hear(std::string_view bytes)
    {
        for (const char byte : bytes) {
            if (byte == '\n') {
                count(line_);
                line_.clear();
            } else if (line_.size() < longest_kept) {
                line_ += byte;
            }
        }
    }

private:
    static constexpr std::size_t longest_kept = 200;

    void count(std::string_view line) const
    {
        if (!line.starts_with("* "))
            return;
        line.remove_prefix(2);
        const auto number = line.find_first_not_of("0123456789");
        if (number == 0 || number == std::string_view::npos || !line.substr(number).starts_with(" FETCH ("))
            return;
        ++served_.described;
        if (text::contains(line, "BODY[]"))
            ++served_.bodies;
    }

    Served& served_;
    std::string line_;
};

} // namespace

Courier::Courier(const Certificate& certificate) : server_{[this](Peer& peer) { serve(peer); }, certificate}
{
    if (::access(program, X_OK) != 0)
        throw std::runtime_error{fmt::format("Courier's imapd is missing at {}: ./dev test unpacks it", program)};
    for (const auto* const name : {"Maildir/cur", "Maildir/new", "Maildir/tmp"})
        fs::create_directories(folder_ / name);
}

std::string Courier::deliver(std::string_view raw, UtcMoment arrived)
{
    const auto name = fmt::format("{}.test:2,", 1'000'000'000 + ++delivered_);
    const auto file = folder_.write("Maildir/cur/" + name, raw, 0644);
    fs::last_write_time(file, fs::file_time_type::clock::from_sys(arrived));
    return name;
}

void Courier::take_out(const std::string& name)
{
    fs::create_directories(folder_ / "aside");
    fs::rename(folder_ / "Maildir/cur" / name, folder_ / "aside" / name);
}

void Courier::put_back(const std::string& name)
{
    // A rename keeps the file's time, which Courier gives as the mail's arrival.
    fs::rename(folder_ / "aside" / name, folder_ / "Maildir/cur" / name);
}

void Courier::keep_numbers()
{
    // Selecting the inbox for writing makes Courier keep the numbers that it has given in a file.
    const Session session{folder_ / "Maildir"};
    session.send("a SELECT INBOX\r\nb LOGOUT\r\n");
    while (!session.receive().empty()) {
    }
}

std::vector<Served> Courier::served() const
{
    std::unique_lock lock{mutex_};
    // The client may be told its last answer before the server has heard it hang up.
    ended_.wait_for(lock, std::chrono::minutes{1}, [&] { return under_way_ == 0; });
    return served_;
}

void Courier::serve(Peer& peer)
{
    if (!peer.write("* OK Courier on loopback\r\n"))
        return;
    const auto login = peer.read_line();
    if (!login)
        return;
    const auto tag = login->substr(0, login->find(' '));
    const auto password = text::replace_all(text::replace_all(Dovecot::password, "\\", "\\\\"), "\"", "\\\"");
    if (!text::contains(*login, " LOGIN ") || !text::contains(*login, '"' + password + '"')) {
        std::ignore = peer.write(tag + " NO wrong password\r\n");
        return;
    }

    // Courier's numbers are those of the second in which it opens the inbox, some time after its session
    // starts. Sessions in the same second would share them, where the servers that this stands for number
    // every session anew: each starts after the second in which the one before it ended.
    const auto second = [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); };
    {
        const std::scoped_lock lock{mutex_};
        while (second() <= last_second_)
            std::this_thread::sleep_for(std::chrono::milliseconds{20});
        last_second_ = second();
    }
    const Session session{folder_ / "Maildir"};
    Served served;
    {
        const std::scoped_lock lock{mutex_};
        ++under_way_;
    }
    const auto end = [&] {
        const std::scoped_lock lock{mutex_};
        served_.push_back(std::move(served));
        last_second_ = std::max(last_second_, second());
        --under_way_;
        ended_.notify_all();
    };
    // Courier greets a session that is logged in already; the client is waiting for its LOGIN's answer.
    if (!session.read_line().starts_with("* PREAUTH") || !peer.write(tag + " OK LOGIN Ok.\r\n")) {
        end();
        return;
    }
    {
        const std::jthread answers{[&] {
            Listening listening{served};
            for (auto bytes = session.receive(); !bytes.empty() && peer.write(bytes); bytes = session.receive())
                listening.hear(bytes);
        }};
        for (auto line = peer.read_line(); line && session.send(*line + "\r\n"); line = peer.read_line())
            served.commands.push_back(line->substr(line->find(' ') + 1));
        session.hang_up();
    }
    end();
}

} // namespace keldora::test
