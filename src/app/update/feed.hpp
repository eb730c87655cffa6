#pragma once

/// Where new versions are announced. docs/releasing.md describes the document.

#include "base/result.hpp"
#include "engine/ui_state.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keldora::app::update {

struct Feed {
    std::string address;
    std::string key; ///< Releases are signed with this minisign key: its whole file, in Base64.
};

/// The build's feed, at `KELDORA_UPDATE_URL` when the environment has that. None without a key or a
/// proper address.
[[nodiscard]] std::optional<Feed> feed();

struct Release {
    engine::UpdateInfo info;
    std::string url;       ///< Of the archive for this kind of computer.
    std::string signature; ///< The archive's minisign signature: its whole file, in Base64.
};

/// Whether the address may be fetched: only over https, but for the tests' own servers.
[[nodiscard]] bool may_fetch(std::string_view address);

/// The release in a feed's document, if it is newer than `running` and was made for this kind of computer.
[[nodiscard]] Result<std::optional<Release>> newer_release(std::string_view document, std::string_view running);

/// Succeeds when a signature's trusted comment names the release's version and this kind of computer,
/// as in "version:1.1.0 platform:linux-x86_64". The maker's signature alone doesn't say what it was
/// for: an old release offered as new is signed just as well.
[[nodiscard]] Result<> vouches_for(std::string_view comment, const Release& release);

} // namespace keldora::app::update
