#pragma once

#include <sqlite3.h>

#include <atomic>

namespace keldora::test {

/// Makes one chosen write of SQLite to a database's files fail, as a disk that refuses it would, on every
/// connection opened while it is in place. Everything else goes through to the system's own files.
class FaultyWrites {
public:
    FaultyWrites();
    ~FaultyWrites();
    FaultyWrites(const FaultyWrites&) = delete;
    FaultyWrites& operator=(const FaultyWrites&) = delete;

    /// The `nth` write from now on fails, and no other.
    void fail_write(int nth);
    /// Whether the chosen write has failed since `fail_write`; from now on, none fails.
    [[nodiscard]] bool take_failure();

    /// The system's own, to which everything else goes.
    [[nodiscard]] sqlite3_vfs& system() const { return *real_; }

private:
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags);
    static int write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset);

    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    std::atomic<int> countdown_ = 0;
    std::atomic<bool> failed_ = false;
};

} // namespace keldora::test
