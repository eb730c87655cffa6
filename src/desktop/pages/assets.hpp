#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keldora::assets {

/// One file of the built pages, as the program carries it.
struct Asset {
    std::string_view path; ///< "/index.html"
    std::span<const std::uint8_t> brotli;
    std::size_t size = 0;
    std::string_view sha256; ///< In Base64.
};

using Assets = std::span<const Asset>;

/// All files of ui/. Only the program itself is linked with them.
[[nodiscard]] Assets built();

/// None when the file is damaged.
[[nodiscard]] std::optional<std::string> content_of(const Asset& asset);
[[nodiscard]] const char* media_type_of(const Asset& asset);

/// The Content-Security-Policy of the pages: they may use these files, and reach nothing else.
[[nodiscard]] std::string policy_for(Assets files);

} // namespace keldora::assets
