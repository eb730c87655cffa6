/*
 * Packs what is known of an inbox into short text and finds its messages again in a new listing. A
 * message is known by its Key, the second it arrived and the low byte of its size, and carries a
 * flag while it is pending; before counts the messages ahead of the held ones. encode and decode
 * mirror each other, so a change to the layout has to be made in both. held_again carries the
 * flags over to the new numbers.
 */
#include "connectors/imap/inbox_inventory.hpp"

#include "base/base64url.hpp"
#include "connectors/imap/dates.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace keldora::imap {
namespace {

/// Messages follow in the order of their arrival, mostly, so each is written as the seconds after the one
/// before it: two or three bytes, where a whole inbox has to fit in a cursor.
class Writer {
public:
    // Seven bits go into a byte, lowest first, with the top bit set while more follow: 300 becomes
    // 0xAC 0x02.
    void number(std::uint64_t value)
    {
        for (; value >= 0x80; value >>= 7)
            bytes_ += static_cast<char>((value & 0x7f) | 0x80);
        bytes_ += static_cast<char>(value);
    }

    void byte(std::uint8_t value) { bytes_ += static_cast<char>(value); }

    [[nodiscard]] std::string text() const { return base64url::encode(bytes_); }

private:
    std::string bytes_;
};

class Reader {
public:
    explicit Reader(std::string bytes) : bytes_{std::move(bytes)} {}

    [[nodiscard]] std::optional<std::uint64_t> number()
    {
        std::uint64_t value = 0;
        // Ten bytes at most are read, as a shift of 64 or more would be undefined. Text that ends
        // within a number gives null.
        for (int shift = 0; shift < 64 && at_ < bytes_.size(); shift += 7) {
            const auto next = static_cast<std::uint8_t>(bytes_[at_++]);
            value |= std::uint64_t{next & 0x7fU} << shift;
            if ((next & 0x80U) == 0)
                return value;
        }
        return std::nullopt;
    }

    [[nodiscard]] std::optional<std::uint8_t> byte()
    {
        if (at_ == bytes_.size())
            return std::nullopt;
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }

    [[nodiscard]] std::size_t left() const { return bytes_.size() - at_; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// Makes small steps back as short as small steps forward: 0, -1, 1, -2 become 0, 1, 2, 3.
std::uint64_t zigzag(std::int64_t value)
{
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t unzigzag(std::uint64_t value)
{
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

/// Arrivals lie far within 2^55 seconds of 1970.
std::int64_t code_of(const Key& key)
{
    // The size is below 256, so different keys get different codes.
    return key.arrived * 256 + key.size;
}

Key key_of(std::string_view internal_date, std::optional<std::uint32_t> size)
{
    const auto arrived = parse_date_time(internal_date);
    // A date that can't be read counts as 0, and so does a missing size. Of the size the low eight
    // bits are kept: 1,000 becomes 232.
    return {.arrived = arrived ? unix_seconds(*arrived) : 0, .size = static_cast<std::uint8_t>(size.value_or(0))};
}

} // namespace

Key Key::of(const Described& described)
{
    return key_of(described.internal_date, described.size);
}

Key Key::of(const Downloaded& downloaded)
{
    return key_of(downloaded.internal_date.value_or(""), downloaded.size);
}

std::optional<Inventory> Inventory::decode(std::string_view text)
{
    auto bytes = base64url::decode(text);
    if (!bytes)
        return std::nullopt;
    Reader reader{std::move(*bytes)};
    const auto before = reader.number();
    const auto count = reader.number();
    // Each message takes two bytes at least: a damaged count can't make room for more.
    if (!before || !count || *before > std::numeric_limits<std::uint32_t>::max() || *count > reader.left() / 2)
        return std::nullopt;

    Inventory inventory{.before = static_cast<std::uint32_t>(*before)};
    inventory.held.reserve(*count);
    std::int64_t arrived = 0;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto step = reader.number();
        const auto size = reader.byte();
        if (!step || !size)
            return std::nullopt;
        arrived += unzigzag(*step >> 1);
        inventory.held.push_back({{arrived, *size}, (*step & 1) != 0});
    }
    // Bytes left over mean that the text isn't what encode wrote.
    if (reader.left() != 0 || inventory.end() < inventory.before)
        return std::nullopt;
    return inventory;
}

std::string Inventory::encode() const
{
    Writer writer;
    writer.number(before);
    writer.number(held.size());
    std::int64_t arrived = 0;
    for (const auto& message : held) {
        // The lowest bit is the pending flag. A pending message 60 seconds after the last gives
        // 120 from zigzag and is written as 241.
        writer.number(zigzag(message.key.arrived - arrived) << 1 | (message.pending ? 1 : 0));
        writer.byte(message.key.size);
        arrived = message.key.arrived;
    }
    return writer.text();
}

std::size_t Inventory::pending() const
{
    return static_cast<std::size_t>(std::ranges::count_if(held, &Held::pending));
}

std::vector<std::size_t> Inventory::first_pending(std::size_t count) const
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < held.size() && indices.size() < count; ++i)
        if (held[i].pending)
            indices.push_back(i);
    return indices;
}

void Inventory::keep_at_most(std::size_t most)
{
    std::size_t forgotten = 0;
    // A pending message stops the loop, so more than most may stay. With before at 10, five held,
    // most at 3 and the second pending, one goes and before becomes 11. The last one held stays
    // even for a most of 0, since held_again takes an empty inventory for a first look.
    while (held.size() - forgotten > std::max<std::size_t>(most, 1) && !held[forgotten].pending)
        ++forgotten;
    held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(forgotten));
    before += static_cast<std::uint32_t>(forgotten);
}

std::optional<Inventory> held_again(const Inventory& inventory, std::span<const Described> described)
{
    // Of messages with the same key, the first held is the first found again.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> places;
    // Filled from the last held to the first, so that back() gives the first.
    for (std::size_t i = inventory.held.size(); i-- > 0;)
        places[code_of(inventory.held[i].key)].push_back(i);

    Inventory now;
    // Turns true at the first message kept, even a new one, while held_any needs one that was
    // recognized.
    bool found_any = false;
    bool held_any = false;
    for (const auto& message : described) {
        const auto key = Key::of(message);
        const auto place = places.find(code_of(key));
        std::optional<std::size_t> known;
        if (place != places.end() && !place->second.empty()) {
            known = place->second.back();
            place->second.pop_back();
        }
        // Ahead of all that is held again stand the older messages that were never held, and in their places
        // nothing else can be told apart from them.
        if (!found_any && !known && !inventory.held.empty() && message.number <= inventory.before)
            continue;
        if (!found_any)
            now.before = message.number - 1;
        found_any = true;
        held_any = held_any || known;
        now.held.push_back({key, known ? inventory.held[*known].pending : true});
    }
    // None of the held messages was found, so old and new numbers can't be matched up: that gives
    // null, not an inventory of new messages. An empty listing still gives an empty inventory.
    if (!held_any && !inventory.held.empty() && !described.empty())
        return std::nullopt;
    return now;
}

} // namespace keldora::imap
