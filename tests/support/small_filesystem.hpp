#pragma once

/// Disks that fill up and folders that can't be written, made for a moment and gone afterwards.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace keldora::test {

/// Runs `work` in a child process that finds a new file system of `bytes` at a folder of its own, and gives back
/// what `work` returned. The file system is seen by the child alone, so nothing is left behind, whatever happens.
[[nodiscard]] std::string in_small_filesystem(std::uintmax_t bytes,
                                              const std::function<std::string(const std::filesystem::path&)>& work);

/// Inside `work`: from now on the folder can be read, not written, by root too.
void make_read_only(const std::filesystem::path& folder);
/// Inside `work`: undoes `make_read_only`.
void make_writable(const std::filesystem::path& folder);

/// Inside `work`: takes all the room that is left.
void fill_up(const std::filesystem::path& folder);

} // namespace keldora::test
