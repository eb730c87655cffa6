#include "connectors/message/mime.hpp"

#include "base/glib.hpp"
#include "base/text.hpp"
#include "connectors/message/encoded_words.hpp"
#include "connectors/message/headers.hpp"

#include <gmime/gmime.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace keldora::mime {
namespace {

/// GMime recurses for every nested group of addresses, so an endless header would overflow the stack.
constexpr std::size_t longest_header = 8'192;

/// Sets GMime up at its first use, and gives the options to parse with.
GMimeParserOptions* options()
{
    static GMimeParserOptions* const shared = [] {
#ifdef __SANITIZE_ADDRESS__
        const __lsan::ScopedDisabler once; // GMime never frees the four entries that are replaced below.
#endif
        g_mime_init();
        // Attached messages stay opaque: we never read them, and their headers are not ours to bound.
        for (const char* const subtype : {"rfc822", "rfc2822", "news", "global"})
            g_mime_object_register_type("message", subtype, GMIME_TYPE_PART);

        const char* charsets[] = {"utf-8", "windows-1252", "iso-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(g_mime_parser_options_get_default(), charsets);

        // Messages are read on several threads. GLib makes a class safely on its first use by any of them, but
        // in a way that the thread checker can't follow; made here, before any thread reads, they are in order.
        for (const GType type :
             {GMIME_TYPE_PARSER, GMIME_TYPE_STREAM_MEM, GMIME_TYPE_FILTER_CHARSET, GMIME_TYPE_MESSAGE,
              GMIME_TYPE_MULTIPART, GMIME_TYPE_PART, GMIME_TYPE_TEXT_PART, GMIME_TYPE_DATA_WRAPPER,
              GMIME_TYPE_CONTENT_TYPE, GMIME_TYPE_CONTENT_DISPOSITION, GMIME_TYPE_PARAM_LIST, GMIME_TYPE_HEADER_LIST,
              INTERNET_ADDRESS_LIST_TYPE, INTERNET_ADDRESS_TYPE_MAILBOX, INTERNET_ADDRESS_TYPE_GROUP})
            g_type_class_ref(type);
        return g_mime_parser_options_get_default();
    }();
    return shared;
}

std::string clean(std::string bytes)
{
    for (auto nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', nul))
        bytes[nul] = ' ';
    return text::is_valid_utf8(bytes) ? std::move(bytes) : text::valid_utf8(bytes);
}

std::string clean(const char* text)
{
    return text ? text::valid_utf8(text) : "";
}

/// A header's value on one line, as a C string may hold it.
std::string unfolded(std::string_view value)
{
    std::string line{value.substr(0, longest_header)};
    std::erase_if(line, [](char byte) { return byte == '\r' || byte == '\n'; });
    std::ranges::replace(line, '\0', ' ');
    return line;
}

/// The character set to convert from; none when the bytes are to be taken as UTF-8.
const char* source_charset(const char* declared, std::string_view bytes)
{
    // Mail that claims Latin-1 or nothing at all still writes the euro sign as Windows does.
    const auto name = text::ascii_lower(declared ? g_mime_charset_canon_name(declared) : "");
    if (name.empty() || name == "us-ascii" || name == "ascii")
        return text::is_valid_utf8(bytes) ? nullptr : "windows-1252";
    if (name == "iso-8859-1" || name == "latin1")
        return "windows-1252";
    return name == "utf-8" ? nullptr : declared;
}

/// The bytes in UTF-8, less those that are no character of the charset; none for a charset that iconv doesn't know.
/// A GMime filter would do the same, at twice the cost of a header's conversion.
std::optional<std::string> converted(std::string_view bytes, const char* charset)
{
    auto* const opened = g_mime_iconv_open("UTF-8", charset);
    if (opened == reinterpret_cast<iconv_t>(-1)) // NOLINT(*-reinterpret-cast, performance-no-int-to-ptr)
        return std::nullopt;
    const Handle<void, g_mime_iconv_close> converter{opened};

    auto* in = const_cast<char*>(bytes.data()); // NOLINT(*-const-cast): iconv only reads it
    std::size_t in_left = bytes.size();
    std::string out((bytes.size() * 2) + 16, '\0');
    std::size_t written = 0;
    for (bool flushed = false; !flushed;) {
        char* out_at = out.data() + written;
        std::size_t out_left = out.size() - written;
        // Once the input is used up, a null input writes what a stateful charset still holds.
        const bool at_end = in_left == 0;
        const auto result = iconv(converter.get(), at_end ? nullptr : &in, &in_left, &out_at, &out_left);
        written = out.size() - out_left;
        if (result != static_cast<std::size_t>(-1)) {
            flushed = at_end;
        } else if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (at_end) {
            flushed = true;
        } else { // a byte that begins no character, or the start of one that was cut off
            ++in;
            --in_left;
        }
    }
    out.resize(written);
    return out;
}

std::string to_utf8(std::string bytes, const char* declared)
{
    const char* const charset = source_charset(declared, bytes);
    auto utf8 = charset ? converted(bytes, charset) : std::nullopt;
    return clean(utf8 ? std::move(*utf8) : std::move(bytes));
}

std::string charset_to_utf8(std::string bytes, std::string_view charset)
{
    // Most encoded words are UTF-8, and asking GMime for the charset's usual name would cost as much as the rest.
    if (text::equal_ignoring_ascii_case(charset, "utf-8"))
        return clean(std::move(bytes));
    const std::string name{charset};
    return to_utf8(std::move(bytes), name.empty() ? nullptr : name.c_str());
}

/// A header's addresses. GMime would lose part of a name where it decodes adjacent encoded words itself.
glib::Object<InternetAddressList> address_list(const std::string& line)
{
    auto* const parse_options = options();
    if (!may_hold_encoded_words(line))
        return glib::Object<InternetAddressList>{internet_address_list_parse(parse_options, line.c_str())};
    const auto joined = join_encoded_words(line, charset_to_utf8);
    return glib::Object<InternetAddressList>{internet_address_list_parse(parse_options, joined.c_str())};
}

std::optional<Address> first_in(InternetAddressList* list)
{
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        auto* const entry = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(entry))
            return Address{clean(internet_address_get_name(entry)),
                           text::lower(clean(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry))))};
        if (auto member = first_in(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry))))
            return member;
    }
    return std::nullopt;
}

void collect_addresses(InternetAddressList* list, std::vector<std::string>& found)
{
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        auto* const entry = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(entry))
            collect_addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry)), found);
        else if (auto address = text::lower(clean(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry))));
                 !address.empty())
            found.push_back(std::move(address));
    }
}

/// Reads "name <address>" without regard to the grammar.
std::optional<Address> bracketed_address(std::string_view line)
{
    const auto opening = line.find('<');
    const auto closing = line.find('>', opening);
    if (closing == std::string_view::npos)
        return std::nullopt;
    const auto name = text::replace_all(text::trim(line.substr(0, opening)), "\"", "");
    const auto address = text::trim(line.substr(opening + 1, closing - opening - 1));
    if (name.empty() && address.empty())
        return std::nullopt;
    return Address{header_text(name), text::lower(text::valid_utf8(address))};
}

/// The content through GMime's own filter, which makes three objects for it.
std::string filtered(GMimeDataWrapper* content)
{
    const glib::Object<GMimeStream> decoded{g_mime_stream_mem_new()};
    g_mime_data_wrapper_write_to_stream(content, decoded.get());
    const auto* const bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded.get()));
    // Taken as characters, so that the copy goes as a block: from GLib's unsigned bytes it would go one at a time.
    return {static_cast<const char*>(static_cast<const void*>(bytes->data)), bytes->len};
}

/// The bytes with their transfer encoding undone, as GMime's filter would undo it; none for uuencoded ones, since the
/// filter looks for the line that begins them itself.
std::optional<std::string> decoded(std::string_view encoded, GMimeContentEncoding encoding)
{
    if (encoding == GMIME_CONTENT_ENCODING_UUENCODE)
        return std::nullopt;
    GMimeEncoding state{};
    g_mime_encoding_init_decode(&state, encoding);
    std::string plain(g_mime_encoding_outlen(&state, encoded.size()), '\0');
    plain.resize(g_mime_encoding_flush(&state, encoded.data(), encoded.size(), plain.data()));
    return plain;
}

/// The content with its transfer encoding undone. A scan reads thousands of parts on several threads, and every
/// object that GMime makes and drops takes a lock of the whole process, so its filter is left out where it can be.
std::string decoded(GMimeDataWrapper* content)
{
    const auto encoding = g_mime_data_wrapper_get_encoding(content);
    auto* const raw = g_mime_data_wrapper_get_stream(content);
    if (!raw || encoding == GMIME_CONTENT_ENCODING_UUENCODE)
        return filtered(content);

    std::string encoded;
    g_mime_stream_reset(raw);
    std::array<char, 16'384> buffer{};
    for (auto count = g_mime_stream_read(raw, buffer.data(), buffer.size()); count > 0;
         count = g_mime_stream_read(raw, buffer.data(), buffer.size()))
        encoded.append(buffer.data(), static_cast<std::size_t>(count));
    g_mime_stream_reset(raw);
    return decoded(encoded, encoding).value_or(std::string{});
}

std::string text_of(GMimePart* part)
{
    auto* const content = g_mime_part_get_content(part);
    if (!content)
        return {};
    return to_utf8(decoded(content), g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset"));
}

/// The recursion is bounded: GMime takes what lies deeper than 1,024 levels for plain data.
void collect(GMimeObject* part, TextParts& found)
{
    auto* const disposition = g_mime_object_get_content_disposition(part);
    if (disposition && g_mime_content_disposition_is_attachment(disposition))
        return;

    if (GMIME_IS_MULTIPART(part)) {
        auto* const parts = GMIME_MULTIPART(part);
        for (int i = 0; i < g_mime_multipart_get_count(parts); ++i)
            collect(g_mime_multipart_get_part(parts, i), found);
    } else if (GMIME_IS_PART(part)) {
        auto* const type = g_mime_object_get_content_type(part);
        if (!found.plain && g_mime_content_type_is_type(type, "text", "plain"))
            found.plain = text_of(GMIME_PART(part));
        else if (!found.html && g_mime_content_type_is_type(type, "text", "html"))
            found.html = text_of(GMIME_PART(part));
    }
}

/// The list with the names of its groups left out, as "Bob <b@x>, Ada <a@x>" of "Family: Bob <b@x>, Ada <a@x>;".
/// GMime reads a group's name that looks like an address, as "ada@example.org: ;", as the address itself.
std::string without_group_names(std::string_view line)
{
    std::string kept;
    std::string item;
    int depth = 0;
    bool quoted = false;
    bool bracketed = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char byte = line[at];
        if (byte == '\\' && (quoted || depth > 0) && at + 1 < line.size()) {
            item.append(line.substr(at++, 2));
            continue;
        }
        if (quoted)
            quoted = byte != '"';
        else if (depth > 0)
            depth += byte == '(' ? 1 : byte == ')' ? -1 : 0;
        else if (byte == '"')
            quoted = true;
        else if (byte == '(')
            depth = 1;
        else if (bracketed)
            bracketed = byte != '>';
        else if (byte == '<')
            bracketed = true;
        else if (byte == ':') {
            item.clear();
            continue;
        } else if (byte == ',' || byte == ';') {
            kept.append(item).append(",");
            item.clear();
            continue;
        }
        item += byte;
    }
    return kept + item;
}

/// Whether a Content-Type header's value names that type, whatever its parameters.
bool names_type(std::string_view value, std::string_view type)
{
    return value.size() >= type.size() && text::equal_ignoring_ascii_case(value.substr(0, type.size()), type) &&
           (value.size() == type.size() || value[type.size()] == ';' || value[type.size()] == ' ' ||
            value[type.size()] == '\t');
}

/// How deep the plain reading follows multiparts within multiparts; a deeper body goes to GMime's parser.
constexpr std::size_t deepest_nesting = 8;

/// Whether a Content-Type header's value begins with a type and subtype of the grammar's characters, as
/// "text/plain;" or "multipart/mixed" does, with nothing after them but parameters.
bool is_plain_type(std::string_view value)
{
    const auto is_token = [](char byte) {
        return byte > ' ' && byte < 127 && std::string_view{R"(()<>@,;:\"/[]?=)"}.find(byte) == std::string_view::npos;
    };
    const auto end_of_token = [&](std::size_t from) {
        while (from < value.size() && is_token(value[from]))
            ++from;
        return from;
    };
    const auto slash = end_of_token(0);
    if (slash == 0 || slash == value.size() || value[slash] != '/')
        return false;
    const auto end = end_of_token(slash + 1);
    return end > slash + 1 && (end == value.size() || value[end] == ';' || value[end] == ' ' || value[end] == '\t');
}

bool is_spacing_or_not_ascii(char byte)
{
    return byte <= ' ' || byte >= 127;
}

/// Whether a part's Content-Disposition makes it an attachment; none when the value is no plain token.
std::optional<bool> is_attachment(std::string_view value)
{
    value = text::trim(value.substr(0, value.find(';')));
    if (value.empty() || std::ranges::any_of(value, is_spacing_or_not_ascii))
        return std::nullopt;
    return text::equal_ignoring_ascii_case(value, "attachment");
}

/// Whether every line of a part's header block is a header or the continuation of one, as GMime would read them.
bool holds_only_headers(std::string_view block)
{
    bool first = true;
    for (std::size_t start = 0; start < block.size();) {
        const auto end = std::min(block.find('\n', start), block.size());
        const auto line = block.substr(start, end - start);
        const bool continues = line.starts_with(' ') || line.starts_with('\t');
        const auto name = line.substr(0, line.find(':'));
        const bool named =
            !name.empty() && name.size() < line.size() && std::ranges::none_of(name, is_spacing_or_not_ascii);
        if (continues ? first : !named)
            return false;
        first = false;
        start = end + 1;
    }
    return true;
}

/// The contents between a multipart's boundary lines, each without the line break that belongs to the boundary after
/// it; none unless the body has a boundary line and then a closing one.
std::optional<std::vector<std::string_view>> contents_between(std::string_view body, std::string_view boundary)
{
    std::vector<std::string_view> contents;
    std::optional<std::size_t> content_start;
    for (std::size_t start = 0; start < body.size();) {
        const auto end = std::min(body.find('\n', start), body.size());
        auto line = body.substr(start, end - start);
        if (line.starts_with("--") && line.substr(2).starts_with(boundary)) {
            line.remove_prefix(2 + boundary.size());
            const bool closing = line.starts_with("--");
            if (closing)
                line.remove_prefix(2);
            if (std::ranges::all_of(line, [](char byte) { return byte == ' ' || byte == '\t' || byte == '\r'; })) {
                if (content_start) {
                    auto content = body.substr(*content_start, std::max(start, *content_start) - *content_start);
                    if (content.ends_with('\n'))
                        content.remove_suffix(content.ends_with("\r\n") ? 2 : 1);
                    contents.push_back(content);
                } else if (closing) {
                    return std::nullopt;
                }
                if (closing)
                    return contents;
                content_start = std::min(end + 1, body.size());
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

/// Reads a part as `collect` does, without GMime's parser, which makes a dozen objects of every part; false where
/// the part leaves room for doubt, and then GMime reads the whole body. `boundaries` are those of the multiparts
/// that hold the part.
bool collect_plainly(std::string_view content_headers, std::string_view body, std::vector<std::string>& boundaries,
                     TextParts& found)
{
    // GMime reads a header only up to a NUL in it.
    if (content_headers.find('\0') != std::string_view::npos)
        return false;
    const message::Headers headers{content_headers};
    const auto types = headers.all("Content-Type");
    const auto encodings = headers.all("Content-Transfer-Encoding");
    const auto dispositions = headers.all("Content-Disposition");
    if (types.size() > 1 || encodings.size() > 1 || dispositions.size() > 1)
        return false;
    if (!dispositions.empty()) {
        const auto attachment = is_attachment(unfolded(dispositions.front()));
        if (!attachment)
            return false;
        if (*attachment)
            return true;
    }
    const auto type = types.empty() ? std::string{"text/plain"} : unfolded(types.front());
    // A digest's parts are messages by default, and a type that GMime would have to guess at is left to it.
    if (!is_plain_type(type) || names_type(type, "multipart/digest"))
        return false;

    const bool html = names_type(type, "text/html");
    const bool plain = names_type(type, "text/plain");
    const bool multipart = text::equal_ignoring_ascii_case(type.substr(0, 10), "multipart/");
    if ((!html && !plain && !multipart) || (html && found.html) || (plain && found.plain))
        return true;
    const glib::Object<GMimeContentType> parsed{types.empty() ? nullptr
                                                              : g_mime_content_type_parse(options(), type.c_str())};
    if (multipart) {
        const char* const found_boundary =
            parsed ? g_mime_content_type_get_parameter(parsed.get(), "boundary") : nullptr;
        if (!found_boundary || !*found_boundary || boundaries.size() == deepest_nesting)
            return false;
        const std::string boundary{found_boundary};
        // A boundary that begins another's would make a line of one read as the other's.
        if (std::ranges::any_of(boundaries, [&](const std::string& outer) {
                return outer.starts_with(boundary) || boundary.starts_with(outer);
            }))
            return false;
        const auto contents = contents_between(body, boundary);
        if (!contents)
            return false;
        boundaries.push_back(boundary);
        for (const auto content : *contents) {
            const message::Headers part{content};
            if (part.block().size() == content.size() || !holds_only_headers(part.block()) ||
                !collect_plainly(part.block(), part.body(), boundaries, found))
                return false;
        }
        boundaries.pop_back();
        return true;
    }

    const auto encoding = encodings.empty() ? GMIME_CONTENT_ENCODING_DEFAULT
                                            : g_mime_content_encoding_from_string(unfolded(encodings.front()).c_str());
    auto bytes = decoded(body, encoding);
    if (!bytes)
        return false;
    const char* const charset = parsed ? g_mime_content_type_get_parameter(parsed.get(), "charset") : nullptr;
    (html ? found.html : found.plain) = to_utf8(std::move(*bytes), charset);
    return true;
}

} // namespace

std::optional<Address> first_address(std::string_view value)
{
    const auto line = unfolded(value);
    const auto list = address_list(line);
    auto parsed = list ? first_in(list.get()) : std::nullopt;
    if (parsed && text::contains(parsed->address, "@"))
        return parsed;

    // GMime refuses or misreads senders like "Shop [EU] <a@b>", and that would cost us their mail.
    auto bracketed = bracketed_address(line);
    return bracketed ? bracketed : parsed;
}

std::vector<std::string> addresses(std::string_view value)
{
    const auto line = without_group_names(unfolded(value));
    const auto list = address_list(line);
    std::vector<std::string> found;
    if (list)
        collect_addresses(list.get(), found);
    if (found.empty())
        if (auto bracketed = bracketed_address(line); bracketed && !bracketed->address.empty())
            found.push_back(std::move(bracketed->address));
    return found;
}

std::string header_text(std::string_view value)
{
    options(); // for GMime's tables of character sets
    return decode_encoded_words(unfolded(value), charset_to_utf8);
}

std::optional<std::string> last_identifier(std::string_view value)
{
    if (const auto opening = value.rfind('<'); opening != std::string_view::npos)
        value = value.substr(opening + 1, value.find('>', opening) - opening - 1);
    value = text::trim(value);
    if (value.empty())
        return std::nullopt;
    return clean(unfolded(value));
}

std::optional<UtcMoment> date(std::string_view value)
{
    const Handle<GDateTime, g_date_time_unref> parsed{g_mime_utils_header_decode_date(unfolded(value).c_str())};
    return parsed ? from_unix_seconds(g_date_time_to_unix(parsed.get())) : std::nullopt;
}

TextParts text_parts(std::string_view content_headers, std::string_view body)
{
    TextParts found;
    std::vector<std::string> boundaries;
    if (collect_plainly(content_headers, body, boundaries, found))
        return found;
    return text_parts_by_gmime(content_headers, body);
}

TextParts text_parts_by_gmime(std::string_view content_headers, std::string_view body)
{
    auto* const parse_options = options();
    const glib::Object<GMimeStream> stream{g_mime_stream_mem_new()};
    // The first header is there because GMime refuses a part that has none.
    for (const std::string_view piece : {{"MIME-Version: 1.0\n"}, content_headers, {"\n"}, body})
        if (!piece.empty())
            g_mime_stream_write(stream.get(), piece.data(), piece.size());
    g_mime_stream_reset(stream.get());

    const glib::Object<GMimeParser> parser{g_mime_parser_new_with_stream(stream.get())};
    const glib::Object<GMimeObject> root{g_mime_parser_construct_part(parser.get(), parse_options)};
    TextParts found;
    if (root)
        collect(root.get(), found);
    return found;
}

} // namespace keldora::mime
