#pragma once

#include "app/platform/notification_server.hpp"
#include "app/platform/notifier.hpp"
#include "app/reminders/request_file.hpp"
#include "base/signal.hpp"

#include <mutex>
#include <optional>
#include <vector>

namespace keldora::app {

/// Shows reminders later, on a desktop that can only show them now.
///
/// What came due is found in the database at every start and every hand-over, however late that is: after
/// a suspend, at the next start, or when a notification server turns up. Each one that is taken is noted as
/// given at once, so that neither a crash nor a lost file brings it up twice. The file of planned requests
/// is only a copy of the plan, which can add to what the database owes and never hide any of it.
class DurableNotifier final : public Notifier {
public:
    DurableNotifier(const Clock& clock, NotificationServer& server, RequestFile file);

    void serve(Owner owner) override;
    void run(std::stop_token stop) override;
    [[nodiscard]] engine::Permission permission(std::stop_token stop) override;
    /// This desktop asks nobody.
    engine::Permission ask(std::stop_token stop) override { return permission(stop); }
    [[nodiscard]] Result<> schedule(std::span<const Notice> notices, std::span<const TrialId> running,
                                    std::stop_token stop) override;
    void forget_all() override;
    [[nodiscard]] Result<> tell_found(const std::string& title, const std::string& body,
                                      std::span<const TrialId> trials, std::stop_token stop) override;

private:
    [[nodiscard]] std::optional<UtcMoment> attend(const std::stop_token& stop);
    void restore();
    [[nodiscard]] bool show_overdue(const engine::Listing& listed, Now now, const std::stop_token& stop);
    [[nodiscard]] bool take_owed(std::vector<ReminderRequest>& overdue, const engine::Listing& listed, Now now);
    void settle(Now now, bool knows_all);
    [[nodiscard]] bool show(const Notice& notice, const std::stop_token& stop);
    void save(std::span<const ReminderRequest> still_to_show);
    void replace_pending(std::span<const Notice> notices, std::span<const Trial> trials, Now now);
    void withdraw_finished(std::span<const TrialId> running);

    const Clock& clock_;
    NotificationServer& server_;
    Owner owner_;
    base::Signal wake_;

    std::mutex mutex_; ///< Held while the server is asked, so that nothing is shown twice.
    RequestFile file_;
    bool restored_ = false;
    std::vector<ReminderRequest> pending_;
    std::vector<ReminderRequest> seen_due_; ///< Have come due, though a plan may still list them as ahead.
    std::optional<UtcMoment> settled_;
    std::string last_refusal_;
};

} // namespace keldora::app
