/*
 * Unpacks the Brotli-compressed files of the pages and works out what a response says about them:
 * the media type from the path's ending, and a policy that names the hash of each script.
 */
#include "desktop/pages/assets.hpp"

#include <brotli/decode.h>
#include <fmt/core.h>

#include <utility>

namespace keldora::assets {

std::optional<std::string> content_of(const Asset& asset)
{
    std::string content(asset.size, '\0');
    // Goes in as the room in the buffer and comes out as the bytes written. Data longer than
    // asset.size fails to decode; data that is shorter, say 90 bytes where 100 were promised,
    // succeeds and is caught by the comparison.
    auto size = content.size();
    const auto outcome = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &size,
                                                 reinterpret_cast<std::uint8_t*>(content.data()));
    if (outcome != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size)
        return std::nullopt;
    return content;
}

const char* media_type_of(const Asset& asset)
{
    constexpr std::pair<std::string_view, const char*> types[] = {
        {".html", "text/html"},   {".js", "text/javascript"}, {".css", "text/css"},
        {".woff2", "font/woff2"}, {".svg", "image/svg+xml"},
    };
    for (const auto& [extension, type] : types)
        if (asset.path.ends_with(extension))
            return type;
    return "application/octet-stream";
}

std::string policy_for(Assets files)
{
    std::string hashes;
    for (const Asset& asset : files)
        if (asset.path.ends_with(".js"))
            hashes += fmt::format(" 'sha256-{}'", asset.sha256);

    // The channel to the program is no connection, so the pages need none at all.
    return fmt::format("default-src 'self'; img-src 'self' data:; font-src 'self'; style-src 'self' 'unsafe-inline'; "
                       "script-src 'self'{}; connect-src 'none'; object-src 'none'; base-uri 'none'; frame-src 'none'",
                       hashes);
}

} // namespace keldora::assets
