#pragma once

#include "base/result.hpp"
#include "core/notice.hpp"
#include "engine/permission.hpp"

#include <span>
#include <stop_token>
#include <string>

namespace keldora {

/// The desktop's notifications. Every operation may wait, so never use it on the main thread.
class Notifier {
public:
    virtual ~Notifier() = default;

    [[nodiscard]] virtual Permission permission(std::stop_token stop) = 0;
    /// Asks for the permission where that is possible, and gives it as it then stands.
    virtual Permission ask(std::stop_token stop) = 0;

    /// Takes over the planned reminders, in place of those that it holds.
    [[nodiscard]] virtual Result<> schedule(std::span<const Notice> notices, std::span<const TrialId> running,
                                            std::stop_token stop) = 0;
    /// Shows one notification now.
    [[nodiscard]] virtual Result<> tell_found(const std::string& title, const std::string& body,
                                              std::span<const TrialId> trials, std::stop_token stop) = 0;
};

/// For the demo, which must not reach the desktop.
class NoNotifier final : public Notifier {
public:
    Permission permission(std::stop_token) override { return Permission::unavailable; }
    Permission ask(std::stop_token) override { return Permission::unavailable; }
    Result<> schedule(std::span<const Notice>, std::span<const TrialId>, std::stop_token) override { return {}; }
    Result<> tell_found(const std::string&, const std::string&, std::span<const TrialId>, std::stop_token) override
    {
        return {};
    }
};

} // namespace keldora
