#pragma once

/// The application's side of a conversation with keldora-helper, which is started anew for each job.

#include "base/json_fwd.hpp"
#include "base/process.hpp"

#include <filesystem>

namespace keldora::app {

struct HelperError {
    enum class Kind {
        refused, ///< This request has failed, but the next may not.
        lost,    ///< The helper hangs, has gone or floods us. There is no use in asking it more.
    };

    Kind kind = Kind::lost;
    std::string message;
};

template <class T>
using HelperResult = Result<T, HelperError>;

/// One running helper. When this goes it has two seconds to leave, and is killed otherwise.
class HelperProcess {
public:
    /// Once `stop` is requested, nothing waits for the helper any more.
    [[nodiscard]] static HelperResult<HelperProcess> start(const std::filesystem::path& path, std::stop_token stop);

    HelperProcess(HelperProcess&& other) noexcept;
    ~HelperProcess();

    /// Gives the request an id, and waits for the answer that has it.
    [[nodiscard]] HelperResult<Json> ask(Json request, Duration limit);

private:
    HelperProcess(process::Child child, std::stop_token stop) : child_{std::move(child)}, stop_{std::move(stop)} {}

    std::optional<process::Child> child_;
    std::stop_token stop_;
    std::int64_t last_id_ = 0;
};

namespace platform {

/// The helper beside the running program, if it is there.
[[nodiscard]] std::optional<std::filesystem::path> helper_path(const std::filesystem::path& program);

/// Starts a helper for one request.
[[nodiscard]] HelperResult<Json> ask_helper_once(const std::filesystem::path& path, const Json& request, Duration limit,
                                                 const std::stop_token& stop);

} // namespace platform
} // namespace keldora::app
