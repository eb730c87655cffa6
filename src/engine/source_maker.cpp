/*
 * Turns a stored source into a reader of its mail, chosen by the source's kind. The function that
 * `real_sources` returns can be called for any number of reads, and each call builds a new reader.
 * The readers of mail on this computer get paths or a tool and the clock, while those that sign in
 * get the secret store and the name of their secret. What a reader lacks, such as Spark's tool or
 * readable login details, is reported as an error in place of a reader.
 */
#include "engine/source_maker.hpp"

#include "base/text.hpp"
#include "connectors/apple_mail/apple_mail.hpp"
#include "connectors/gmail/gmail.hpp"
#include "connectors/imap/imap.hpp"
#include "connectors/mail_paths.hpp"
#include "connectors/outlook/outlook.hpp"
#include "connectors/spark/spark.hpp"
#include "connectors/thunderbird/thunderbird.hpp"

namespace keldora::engine::scan {
namespace {

using Reader = connectors::SourceResult<std::unique_ptr<connectors::MailSource>>;

Reader spark_reader(const Source& source, const Clock& clock)
{
    // Looked up for each reader, so that a tool removed since the source was added shows as lost
    // access and not as a failed read.
    const auto tool = connectors::spark_cli();
    if (!tool)
        return fail(connectors::SourceError::needs_access("Spark isn't on this computer any more."));
    return std::make_unique<spark::Spark>(spark::Tool{*tool}, source.id, clock);
}

// Fits a service built from a session and a source id alone; Outlook also takes an address and so
// has its own function.
template <class Service>
Reader signed_in_reader(const Source& source, const oauth::OAuthProvider& provider, connectors::Secrets& secrets,
                        const connectors::Network& network)
{
    const auto key = connectors::secret_key(source.kind, source.account);
    return std::make_unique<Service>(oauth::OAuthSession{provider, key, secrets, network}, source.id);
}

/// Graph tells no mail's own recipient without more access, so the address that the sign-in showed is the owner's.
Reader outlook_reader(const Source& source, const oauth::OAuthProvider& provider, connectors::Secrets& secrets,
                      const connectors::Network& network)
{
    const auto key = connectors::secret_key(source.kind, source.account);
    // Details without a readable "shown" count as having none, and the read goes on.
    const auto shown = json::field<std::optional<std::string>>(source.config, "shown").value_or(std::nullopt);
    // An account with an @ is taken as the address itself. Otherwise the shown one is used, and
    // the text is empty when there is neither.
    const auto address = text::contains(source.account, "@") ? source.account : shown.value_or("");
    return std::make_unique<outlook::Outlook>(oauth::OAuthSession{provider, key, secrets, network}, source.id, address);
}

Reader imap_reader(const Source& source, connectors::Secrets& secrets, const connectors::Network& network)
{
    // Parsed before anything is built, so damaged details end in a message that the user can act
    // on.
    const auto login = json::as<imap::Login>(source.config);
    if (!login)
        return fail(connectors::SourceError::failed("This inbox's details are damaged. Remove it and add it again."));
    const auto key = connectors::secret_key(source.kind, source.account);
    return std::make_unique<imap::Imap>(*login, key, secrets, network, source.id);
}

} // namespace

SourceMaker real_sources(std::filesystem::path data_folder, const Clock& clock,
                         const connectors::MailServices& services)
{
    // The clock is held by reference and must outlive the returned function; the folder and the
    // services are its own.
    return [folder = std::move(data_folder), &clock, services](const Source& source,
                                                               connectors::Secrets& secrets) -> Reader {
        const connectors::Network network{clock, services.trust};
        switch (source.kind) {
        case SourceKind::apple_mail:
            return std::make_unique<apple_mail::AppleMail>(connectors::mail_root(), folder, source.id, clock);
        case SourceKind::thunderbird:
            return std::make_unique<thunderbird::Thunderbird>(connectors::thunderbird_roots(), source.id, clock);
        case SourceKind::spark: return spark_reader(source, clock);
        case SourceKind::gmail: return signed_in_reader<gmail::Gmail>(source, TRY(services.google()), secrets, network);
        case SourceKind::outlook: return outlook_reader(source, TRY(services.microsoft()), secrets, network);
        // Leaves the switch for the return below it, so that the function returns a reader or an
        // error on every path.
        case SourceKind::imap: break;
        }
        return imap_reader(source, secrets, network);
    };
}

} // namespace keldora::engine::scan
