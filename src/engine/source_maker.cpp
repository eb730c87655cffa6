#include "engine/source_maker.hpp"

#include "connectors/apple_mail/apple_mail.hpp"
#include "connectors/mail_paths.hpp"
#include "connectors/spark/spark.hpp"
#include "connectors/thunderbird/thunderbird.hpp"

namespace keldora::scan {
namespace {

using Reader = SourceResult<std::unique_ptr<MailSource>>;

Reader spark_reader(const Source& source, const Clock& clock)
{
    const auto tool = platform::spark_cli();
    if (!tool)
        return fail(SourceError::needs_access("Spark isn't on this computer any more."));
    return std::make_unique<Spark>(spark::Tool{*tool}, source.id, clock);
}

} // namespace

SourceMaker real_sources(std::filesystem::path data_folder, const Clock& clock)
{
    return [folder = std::move(data_folder), &clock](const Source& source, Secrets& /*secrets*/) -> Reader {
        if (source.kind == "apple_mail")
            return std::make_unique<AppleMail>(platform::mail_root(), folder, source.id, clock);
        if (source.kind == "thunderbird")
            return std::make_unique<Thunderbird>(platform::thunderbird_roots(), source.id, clock);
        if (source.kind == "spark")
            return spark_reader(source, clock);
        return fail(SourceError::failed("This inbox's details are damaged. Remove it and add it again."));
    };
}

} // namespace keldora::scan
