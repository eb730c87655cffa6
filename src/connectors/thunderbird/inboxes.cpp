#include "connectors/thunderbird/inboxes.hpp"

#include "connectors/message/learning.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/message/owner.hpp"
#include "connectors/thunderbird/identities.hpp"
#include "connectors/thunderbird/maildir.hpp"
#include "connectors/thunderbird/mbox.hpp"

#include <algorithm>

namespace keldora::thunderbird {
namespace {

namespace fs = std::filesystem;

/// Enough mail to tell a server's verdicts from its senders', read at every fetch of an account that we learn.
constexpr std::size_t sampled_mails = 300;
constexpr std::size_t sampled_bytes = 32 << 20;

class Sample {
public:
    explicit Sample(const std::vector<std::string>& own) : own_{own} {}

    /// Takes note of a message, and says whether more are wanted.
    bool take(std::string_view raw)
    {
        const message::Headers headers{raw};
        const auto sender = mime::first_address(headers.last("From"));
        if (sender && !message::is_own_address(sender->address, own_))
            learning_.note(headers, sender->address);
        bytes_ += raw.size();
        return ++mails_ < sampled_mails && bytes_ < sampled_bytes;
    }

    [[nodiscard]] bool is_full() const { return mails_ >= sampled_mails || bytes_ >= sampled_bytes; }
    [[nodiscard]] const message::Learning& learning() const { return learning_; }

private:
    const std::vector<std::string>& own_;
    message::Learning learning_;
    std::size_t mails_ = 0;
    std::size_t bytes_ = 0;
};

void sample_folder(const MailFile& folder, UtcMoment now, Sample& sample)
{
    if (folder.storage == Storage::mbox) {
        if (const auto mbox = Mbox::open(folder.path))
            std::ignore = mbox->read(0, now, [&](std::string_view raw, std::uint64_t) { return sample.take(raw); });
        return;
    }
    for (const auto& file : message_files(folder.path).value_or(std::vector<MessageFile>{})) {
        if (const auto raw = read_message_file(file.path); raw && *raw && !sample.take(**raw))
            return;
    }
}

} // namespace

fs::path account_folder(const MailFile& file)
{
    const auto within = file.path.lexically_relative(file.profile);
    auto part = within.begin();
    if (part == within.end())
        return {};
    const auto store = *part;
    return ++part == within.end() ? store : store / *part;
}

const Inboxes::Profile& Inboxes::profile(const fs::path& folder)
{
    auto [known, is_new] = profiles_.try_emplace(folder);
    if (is_new) {
        const auto preferences = profile_preferences(folder);
        known->second = {addresses_in(preferences), accounts_in(preferences, folder)};
    }
    return known->second;
}

std::optional<message::Server> Inboxes::learned(const MailFile& file, const fs::path& account)
{
    Sample sample{profile(file.profile).addresses};
    for (const auto& folder : files_)
        if (folder.profile == file.profile && account_folder(folder) == account && !sample.is_full())
            sample_folder(folder, now_, sample);
    if (auto id = sample.learning().server_id())
        return message::server_writing(std::move(*id));
    return std::nullopt;
}

std::shared_ptr<const message::Inbox> Inboxes::of(const MailFile& file)
{
    const auto account = account_folder(file);
    auto& inbox = inboxes_[{file.profile, account}];
    if (inbox)
        return inbox;

    const auto& [addresses, accounts] = profile(file.profile);
    const auto settings = std::ranges::find(accounts, account, &Account::folder);
    std::optional<message::Server> server;
    if (settings != accounts.end() && !settings->host.empty())
        server = message::server_of_host(settings->host, settings->addresses.empty() ? addresses : settings->addresses);
    else if (settings != accounts.end() || file.server == "Local Folders")
        // Mail moved here keeps no trace of its account but the addresses that it was kept for.
        server = message::server_of_addresses(addresses);
    if (!server)
        server = learned(file, account);
    inbox = std::make_shared<const message::Inbox>(addresses, std::move(server));
    return inbox;
}

} // namespace keldora::thunderbird
