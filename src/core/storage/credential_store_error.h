#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

// The OS credential store failed: no backend (no Secret Service), a locked
// keyring, access refused. The text names the operation and the backend's
// reason, never the secret.
class CredentialStoreError : public std::runtime_error
{
public:
    CredentialStoreError(int code, const std::string &message)
        : std::runtime_error(message), m_code(code)
    {
    }
    // A QKeychain::Error value.
    int code() const { return m_code; }

private:
    int m_code;
};

// The OS credential store did not answer within the time limit; whether the
// operation still happens later is unknown.
class CredentialStoreTimeout : public CredentialStoreError
{
public:
    using CredentialStoreError::CredentialStoreError;
};

// The two messages every backend fails with: `operation` is "read",
// "store" or "remove"; `reason` the backend's own words, never the secret.
[[noreturn]] inline void throwCredentialStoreError(int code, const char *operation, const std::string &reason)
{
    throw CredentialStoreError(code, std::string("credential store: could not ") + operation
                                         + " the session token: " + reason);
}

[[noreturn]] inline void throwCredentialStoreTimeout(int code, const char *operation,
                                                      std::chrono::milliseconds timeLimit)
{
    throw CredentialStoreTimeout(code, std::string("credential store: no answer within the time limit of ")
                                           + std::to_string(timeLimit.count()) + " ms to " + operation
                                           + " the session token");
}
