/*
 * Fills the call table with the Secret Service functions and the process's gate, in the order the
 * members are declared.
 */
#include "Platform/Secret/KeychainCalls.h"

#include "Platform/Secret/SecretServiceCalls.h"

namespace vantory {

KeychainCalls KeychainCalls::system()
{
    return KeychainCalls{
        SecretServiceCalls::copyMatching, SecretServiceCalls::update,       SecretServiceCalls::add,
        SecretServiceCalls::remove,       SecretServiceCalls::listAccounts, KeychainInteractionGate::system(),
    };
}

} // namespace vantory
