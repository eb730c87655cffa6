#pragma once

#include <string>
#include <string_view>

namespace keldora::connectors {

/// One segment of a URL's path with its percent escapes decoded, as valid UTF-8. All else stands as it is.
[[nodiscard]] std::string decode_segment(std::string_view segment);

/// Whether the last segment of a path or URL names a folder that is never read: junk, trash, drafts
/// or sent mail.
[[nodiscard]] bool is_skipped_folder(std::string_view path);

} // namespace keldora::connectors
