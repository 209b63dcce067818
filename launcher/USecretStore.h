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
    // False when no store is reachable (then nothing is kept).
    virtual bool Write(const std::string& Key, const std::string& Secret) = 0;
    // nullopt when the key is unknown or no store is reachable.
    virtual std::optional<std::string> Read(const std::string& Key) = 0;
    virtual bool Remove(const std::string& Key) = 0;
};

// The desktop's secret store through QtKeychain, under the service name
// given; never falls back to a plain file.
std::unique_ptr<TSecretStore> MakeKeychainStore(const std::string& Service);
