#pragma once

#include "Platform/Secret/Keyring/KeyringTestItems.h"

#include "TestSupport/CalendarLinkSecretPrinters.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace vantory::test {

// The keyring service of the test builds: items of an installed or development copy are never
// among the ones a test reads or deletes, even in the throw-away keyring.
inline QString testKeyringService()
{
    return QStringLiteral(VANTORY_TEST_KEYRING_SERVICE);
}

// Each text that contains `secret`, for a readable failure.
inline QStringList containing(const QStringList& texts, const QString& secret)
{
    QStringList found;
    for (const QString& text : texts) {
        if (text.contains(secret))
            found.append(text);
    }
    return found;
}

} // namespace vantory::test

#define VANTORY_REQUIRE_PRIVATE_KEYRING()                                                                              \
    do {                                                                                                               \
        if (!::vantory::test::KeyringTestItems::isPrivateKeyring())                                                    \
            GTEST_SKIP()                                                                                               \
                << "needs its own keyring: run it through Tests/TestSupport/run-in-private-session --keyring";         \
    } while (false)

#define VANTORY_REQUIRE_PRIVATE_SESSION_WITHOUT_KEYRING()                                                              \
    do {                                                                                                               \
        if (!::vantory::test::KeyringTestItems::isPrivateSession()                                                     \
            || ::vantory::test::KeyringTestItems::isPrivateKeyring())                                                  \
            GTEST_SKIP()                                                                                               \
                << "needs a session without a keyring: run it through Tests/TestSupport/run-in-private-session";       \
    } while (false)
