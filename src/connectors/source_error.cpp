#include "connectors/source_error.hpp"

namespace keldora::connectors {

std::string error_text(const SourceError& error)
{
    if (error.kind == SourceError::Kind::unreachable)
        return fmt::format("Couldn't reach {}. Keldora will try again.", error.text);
    return error.text;
}

SourceError io_error(std::string_view what, std::string_view why)
{
    return SourceError::failed(fmt::format("{}: {}", what, why));
}

SourceError io_error(std::string_view what, std::error_code why)
{
    return io_error(what, why.message());
}

SourceError stopped_error(std::string_view why)
{
    return io_error("The scan stopped", why);
}

} // namespace keldora::connectors
