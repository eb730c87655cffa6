#pragma once

/// Where new versions are announced. docs/releasing.md describes the document.

#include "base/result.hpp"
#include "engine/ui_state.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::update {

struct Feed {
    std::string address;
    std::string key; ///< Releases are signed with this minisign key: its whole file, in Base64.
};

/// The build's feed, at `KELDORA_UPDATE_URL` when the environment has that. None without a key or a
/// proper address.
[[nodiscard]] std::optional<Feed> feed();

struct Release {
    UpdateInfo info;
    std::string url;       ///< Of the archive for this kind of computer.
    std::string signature; ///< The archive's minisign signature: its whole file, in Base64.
};

/// The release in a feed's document, if it is newer than `running` and was made for this kind of computer.
[[nodiscard]] Result<std::optional<Release>> newer_release(std::string_view document, std::string_view running);

} // namespace keldora::update
