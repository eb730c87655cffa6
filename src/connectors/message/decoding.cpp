#include "connectors/message/decoding.hpp"

#include "base/parallel.hpp"
#include "connectors/message/message.hpp"

namespace keldora::message {
namespace {

/// Enough for each of the most threads that one share of work takes to have a turn, since the scan waits for its next
/// page while the previous one is analysed; few enough that the source need not wait long for the first.
constexpr std::size_t share_count = 128;
/// Most mail is small; this bounds what a run of large messages holds.
constexpr std::size_t share_bytes = 8 << 20;

std::vector<std::optional<MailMessage>> decode(const std::vector<RawMail>& mails)
{
    std::vector<std::optional<MailMessage>> decoded(mails.size());
    const Inbox nobodys;
    base::for_each_in_parallel(mails.size(), [&](std::size_t index) {
        const RawMail& mail = mails[index];
        decoded[index] =
            from_rfc822(mail.raw, mail.fallback_id, mail.fallback_time, mail.inbox ? *mail.inbox : nobodys, mail.sent);
    });
    return decoded;
}

} // namespace

void Decoding::take_under_way()
{
    if (!under_way_.valid())
        return;
    for (auto& message : under_way_.get())
        if (message)
            into_.push_back(std::move(*message));
}

Decoding::~Decoding()
{
    if (under_way_.valid())
        under_way_.wait();
}

void Decoding::add(RawMail mail)
{
    gathered_bytes_ += mail.raw.size();
    gathered_.push_back(std::move(mail));
    if (gathered_.size() >= share_count || gathered_bytes_ >= share_bytes)
        hand_on();
}

void Decoding::finish()
{
    hand_on();
    take_under_way();
}

void Decoding::hand_on()
{
    if (gathered_.empty())
        return;
    take_under_way();
    under_way_ = base::in_background([mails = std::move(gathered_)] { return decode(mails); });
    gathered_.clear();
    gathered_bytes_ = 0;
}

} // namespace keldora::message
