// A mailbox file, cut into messages.

#include "connectors/thunderbird/mbox.hpp"

#include "fuzzer.hpp"

#include <fmt/format.h>
#include <sys/mman.h>

void keldora::fuzz(std::string_view input)
{
    // The file lives in memory only. Its path goes through this process's descriptor, which
    // therefore has to be open when the mailbox is opened.
    const FileDescriptor file{memfd_create("mbox", MFD_CLOEXEC)};
    require(file.write_all(input).has_value(), "the file was written");
    const auto mbox = thunderbird::Mbox::open(fmt::format("/proc/self/fd/{}", file.get())).value();

    std::uint64_t reached = 0;
    const auto long_after_writing = *from_unix_seconds(8'000'000'000);
    // If the last message ended at 40 and this one ends at 100, it may hold at most 60 bytes. The
    // order is checked first, as the unsigned subtraction would wrap otherwise.
    const auto end = mbox.read(0, long_after_writing, [&](std::string_view message, std::uint64_t ends_at) {
        require(ends_at > reached && message.size() <= ends_at - reached, "messages follow one another");
        require(mbox.resume_point(ends_at) == ends_at, "the next scan goes on after any message");
        reached = ends_at;
        return true;
    });
    require(end.value() <= input.size(), "reading ends within the file");
}
