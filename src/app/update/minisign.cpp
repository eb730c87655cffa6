/*
 * Checks a minisign signature with libsodium. Key and signature arrive as whole files in Base64,
 * so each is decoded once into lines, and its second line once more into a record of algorithm,
 * key id and value. `verify` then goes from the cheap checks to the decisive ones: the key ids
 * must match, the first signature must fit the content, and the second must fit the comment. The
 * comment is handed out after all of them have passed.
 */
#include "app/update/minisign.hpp"

#include "base/text.hpp"

#include <sodium.h>

namespace keldora::app::minisign {
namespace {

constexpr std::size_t algorithm_size = 2;
constexpr std::size_t key_id_size = 8;
constexpr std::string_view comment_label = "trusted comment: ";

/// The second line of both kinds of file.
struct Record {
    std::string algorithm;
    std::string key_id;
    std::string value;
};

const unsigned char* bytes_of(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

Result<std::string> from_base64(std::string_view digits)
{
    // Four digits give at most three bytes, so a buffer as long as the text is large enough; it is
    // cut to the real size below.
    std::string bytes(digits.size(), '\0');
    std::size_t size = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), digits.data(), digits.size(),
                          " \r\n", &size, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return fail("the key or the signature isn't Base64");
    bytes.resize(size);
    return bytes;
}

// `at_least` is what lets `verify` index without looking: 2 lines for a key, whose [1] it reads,
// and 4 for a signature, whose [3] it reads.
Result<std::vector<std::string>> lines_of(std::string_view encoded_file, std::size_t at_least)
{
    const auto file = TRY(from_base64(encoded_file));
    const auto lines = text::split(file, '\n');
    if (lines.size() < at_least)
        return fail("the key or the signature lacks a line");
    return std::vector<std::string>{lines.begin(), lines.end()};
}

Result<Record> parse_record(std::string_view line, std::size_t value_size)
{
    const auto bytes = TRY(from_base64(line));
    // With libsodium's sizes a key has 2 + 8 + 32 = 42 bytes and a signature 2 + 8 + 64 = 74. The
    // exact match keeps the cuts below within bounds.
    if (bytes.size() != algorithm_size + key_id_size + value_size)
        return fail("the key or the signature has the wrong length");
    return Record{.algorithm = bytes.substr(0, algorithm_size),
                  .key_id = bytes.substr(algorithm_size, key_id_size),
                  .value = bytes.substr(algorithm_size + key_id_size)};
}

std::string digest_of(std::string_view content)
{
    std::string digest(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(), bytes_of(content),
                       content.size(), nullptr, 0);
    return digest;
}

bool is_signed(std::string_view message, std::string_view signature, const Record& key)
{
    // libsodium isn't told the signature's length and reads the full size, so a shorter one must
    // be turned away first. The key's length was settled by `parse_record`.
    return signature.size() == crypto_sign_BYTES &&
           crypto_sign_verify_detached(bytes_of(signature), bytes_of(message), message.size(), bytes_of(key.value)) ==
               0;
}

bool signs_content(const Record& signature, std::string_view content, const Record& key)
{
    // Older versions of the tool sign the content itself.
    if (signature.algorithm == "Ed")
        return is_signed(content, signature.value, key);
    // "ED" signs the 64-byte BLAKE2b digest instead of the content. Any other algorithm fails
    // here.
    return signature.algorithm == "ED" && is_signed(digest_of(content), signature.value, key);
}

} // namespace

Result<std::string> verify(std::string_view content, std::string_view signature, std::string_view public_key)
{
    // A repeated call returns 1, so just a negative result is a failure.
    if (sodium_init() < 0)
        return fail("libsodium didn't start");

    const auto key = TRY(parse_record(TRY(lines_of(public_key, 2))[1], crypto_sign_PUBLICKEYBYTES));
    const auto lines = TRY(lines_of(signature, 4));
    const auto record = TRY(parse_record(lines[1], crypto_sign_BYTES));
    if (record.key_id != key.key_id)
        return fail("the signature was made with another key");
    if (!signs_content(record, content, key))
        return fail("the signature doesn't fit the download");

    const auto comment_signature = TRY(from_base64(lines[3]));
    auto comment = lines[2].starts_with(comment_label) ? lines[2].substr(comment_label.size()) : std::string{};
    // The second signature covers the first one's bytes followed by the comment without its label.
    // That ties the two together: a comment taken from another release's signature doesn't pass.
    if (!lines[2].starts_with(comment_label) || !is_signed(record.value + comment, comment_signature, key))
        return fail("the signature doesn't fit its comment");
    return comment;
}

} // namespace keldora::app::minisign
