#pragma once

#include "base/clock.hpp"
#include "connectors/mail_source.hpp"

#include <filesystem>

namespace keldora::apple_mail {

/// The mail in Apple Mail's folder. The cursor holds the last row read of its index, and the rows
/// whose files were not there yet; those are tried again for three days.
class AppleMail final : public connectors::MailSource {
public:
    /// While a page is read, `work_folder` holds a copy of the index.
    AppleMail(std::filesystem::path root, std::filesystem::path work_folder, SourceId id, const Clock& clock)
        : connectors::MailSource{id}, root_{std::move(root)}, work_folder_{std::move(work_folder)}, clock_{clock}
    {}

private:
    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor& cursor, Reach reach,
                                                           const std::stop_token& stop) override;

    std::filesystem::path root_;
    std::filesystem::path work_folder_;
    const Clock& clock_;
};

} // namespace keldora::apple_mail
