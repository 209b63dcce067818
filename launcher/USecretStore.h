#pragma once
// Where the launcher keeps the password and the certificate password that
// the user asked it to remember: the desktop's secret store, never a file.
// The store is an interface so that tests, and machines without a secret
// service, can put another in its place.

#include <memory>
#include <optional>
#include <string>

class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // False when the store cannot take it (then nothing is kept). A store
    // may take writes and removals in order after returning.
    virtual bool Write(const std::string& Key, const std::string& Secret) = 0;
    // nullopt when the key is unknown or no store is reachable.
    virtual std::optional<std::string> Read(const std::string& Key) = 0;
    virtual bool Remove(const std::string& Key) = 0;
};

// The desktop's secret store through QtKeychain, under the service name
// given; never falls back to a plain file. Its jobs run on a thread of its
// own, so no caller runs an event loop inside its own handling (the login
// goes on while the store writes); a read waits for its answer.
std::unique_ptr<TSecretStore> MakeKeychainStore(const std::string& Service);
