#pragma once

#include "base/clock.hpp"
#include "connectors/mail_services.hpp"
#include "connectors/source_error.hpp"

#include <filesystem>
#include <functional>
#include <memory>

namespace keldora {
struct Source;
} // namespace keldora

namespace keldora::connectors {
class MailSource;
class Secrets;
} // namespace keldora::connectors

namespace keldora::engine {

/// Builds the reader of a source for one read. The secret store outlives the reader.
using SourceMaker = std::function<connectors::SourceResult<std::unique_ptr<connectors::MailSource>>(
    const Source&, connectors::Secrets&)>;

namespace scan {

/// The maker of the real mailboxes' readers, which may keep working copies in `data_folder`.
[[nodiscard]] SourceMaker real_sources(std::filesystem::path data_folder, const Clock& clock,
                                       const connectors::MailServices& services = {});

} // namespace scan
} // namespace keldora::engine
