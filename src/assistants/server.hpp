#pragma once

#include "assistants/socket.hpp"
#include "assistants/tools.hpp"
#include "base/files.hpp"
#include "base/task_group.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace keldora::assistants {

/// Runs the tools for the bridges, inside the application. Each connection has a thread of its own, and
/// only a few are served at once: any program of the user's can connect, and idle connections must
/// not use up the memory that reminders need.
class Server {
public:
    /// `tell` is called after a change, once the engine has told of it.
    Server(engine::Engine& engine, const std::filesystem::path& data_folder,
           std::function<void(const AssistantNote&)> tell)
        : engine_{engine}, path_{socket_path(data_folder)}, tell_{std::move(tell)}
    {}

    /// Listens or not, as the settings say. From any thread.
    void sync();
    /// Listens anew when the socket has gone from its place, as with a data folder deleted and made again.
    void renew();

    /// Ends every connection, for good.
    void stop();

private:
    /// Needs the lock.
    void listen();
    void serve(Listener listener, const std::stop_token& stop);
    void serve_connection(Connection& connection, const std::stop_token& stop);
    [[nodiscard]] Result<std::string> read_request(Connection& connection, const std::stop_token& stop) const;
    [[nodiscard]] Result<Json> answer(std::string_view line);

    engine::Engine& engine_;
    const std::filesystem::path path_;
    const std::function<void(const AssistantNote&)> tell_;

    base::TaskGroup connections_;
    std::atomic<int> serving_ = 0;
    std::mutex mutex_; ///< Guards what follows.
    bool stopped_ = false;
    std::optional<files::FileId> socket_; ///< The file that it listens at.
    std::jthread listening_;
};

} // namespace keldora::assistants
