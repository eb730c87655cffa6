/*
 * Puts one shared check of reading, replacing and removing secrets to a store in memory and to one
 * that a keyring backs. The keyring's test then takes it from absent to running, locked, stopped
 * and running again, and this order matters, since the test ends by reading a password that the
 * shared check left behind.
 */
#include "connectors/secrets.hpp"

#include "support/builders.hpp"
#include "support/keyring.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using testing::StartsWith;

void expect_a_working_store(connectors::Secrets& secrets)
{
    EXPECT_EQ(must(secrets.get("gmail:a@example.com", {})), std::nullopt);
    // Removing a key that was never set is no error.
    must(secrets.remove("gmail:a@example.com", {}));

    // Setting a key again replaces its value, and the ë shows that text beyond ASCII comes back
    // unchanged.
    must(secrets.set("gmail:a@example.com", "first", {}));
    must(secrets.set("gmail:a@example.com", "zwëite", {}));
    must(secrets.set("gmail:b@example.com", "other", {}));
    EXPECT_EQ(must(secrets.get("gmail:a@example.com", {})), "zwëite");

    must(secrets.remove("gmail:a@example.com", {}));
    EXPECT_EQ(must(secrets.get("gmail:a@example.com", {})), std::nullopt);
    EXPECT_EQ(must(secrets.get("gmail:b@example.com", {})), "other");
}

TEST(Secrets, AreKeptInMemory)
{
    connectors::MemorySecrets secrets;
    expect_a_working_store(secrets);
}

TEST(Secrets, AreKeptInAKeyringThatComesLocksAndGoes)
{
    Keyring keyring;
    connectors::KeyringSecrets secrets;
    const std::string key = "gmail:b@example.com";
    EXPECT_THAT(error_of(secrets.get(key, {})), StartsWith("The keyring isn't available: "));

    keyring.start();
    expect_a_working_store(secrets);
    // Items are kept apart by program name: under the default one this key holds "other".
    EXPECT_EQ(must(connectors::KeyringSecrets{"another.program"}.get(key, {})), std::nullopt);
    must(secrets.set("imap:empty@example.com", "", {}));
    EXPECT_EQ(error_of(secrets.get("imap:empty@example.com", {})), "The keyring couldn't be read: it is locked")
        << "nothing is no password";

    keyring.lock();
    EXPECT_THAT(error_of(secrets.get(key, {})), StartsWith("The keyring couldn't be read: "));
    EXPECT_THAT(error_of(secrets.set(key, "new", {})), StartsWith("The keyring couldn't be written: "));
    EXPECT_THAT(error_of(secrets.remove(key, {})), StartsWith("The keyring item couldn't be removed: "));

    keyring.stop();
    EXPECT_THAT(error_of(secrets.remove(key, {})), StartsWith("The keyring isn't available: "));

    keyring.start();
    EXPECT_EQ(must(secrets.get(key, {})), "other");
}

} // namespace
} // namespace keldora::test
