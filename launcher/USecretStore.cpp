#include "USecretStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// A secret-store job run to its end; a store that does not answer within
// the limit counts as unreachable.
constexpr int JobLimitMs = 5000;

bool runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(JobLimitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

class TKeychainStore : public TSecretStore {
public:
    explicit TKeychainStore(const std::string& service) : FService(QString::fromStdString(service)) {}

    bool Write(const std::string& Key, const std::string& Secret) override
    {
        QKeychain::WritePasswordJob job(FService);
        job.setKey(QString::fromStdString(Key));
        job.setBinaryData(QByteArray(Secret.data(), static_cast<qsizetype>(Secret.size())));
        return runJob(job);
    }

    std::optional<std::string> Read(const std::string& Key) override
    {
        QKeychain::ReadPasswordJob job(FService);
        job.setKey(QString::fromStdString(Key));
        if (!runJob(job))
            return std::nullopt;
        const QByteArray data = job.binaryData();
        return std::string(data.constData(), static_cast<std::size_t>(data.size()));
    }

    bool Remove(const std::string& Key) override
    {
        QKeychain::DeletePasswordJob job(FService);
        job.setKey(QString::fromStdString(Key));
        return runJob(job);
    }

private:
    QString FService;
};

} // namespace

std::unique_ptr<TSecretStore> MakeKeychainStore(const std::string& Service)
{
    return std::make_unique<TKeychainStore>(Service);
}
