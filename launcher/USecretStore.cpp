#include "USecretStore.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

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

// The thread the secret-store jobs run on, one after another, its event
// loop serving them: the callers' threads (the login form's) never run a
// loop of their own while a job runs. One for the process, so the
// keychain library's own queue stays on one thread; it lives until the
// process ends.
class TKeychainWorker {
public:
    static TKeychainWorker& Instance()
    {
        static TKeychainWorker* worker = new TKeychainWorker;
        return *worker;
    }

    // The job's answer comes when every job queued before it has run.
    void Queue(std::function<void()> job)
    {
        {
            std::lock_guard guard(FLock);
            FJobs.push_back(std::move(job));
        }
        FWake.notify_one();
    }
    // The longest wait for a job queued now: the jobs ahead of it and
    // itself, each within its limit.
    std::chrono::milliseconds Patience()
    {
        std::lock_guard guard(FLock);
        return std::chrono::milliseconds(JobLimitMs) * static_cast<int>(FJobs.size() + 2);
    }

private:
    TKeychainWorker()
    {
        FThread = QThread::create([this] { Work(); });
        FThread->start();
    }

    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(FLock);
                FWake.wait(guard, [this] { return !FJobs.empty(); });
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            job();
        }
    }

    QThread* FThread = nullptr;
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
};

// Writes and removals are queued and return at once; a read waits for its
// answer; the store waits for what it queued when it goes, so a secret
// given just before the launcher ends is kept.
class TKeychainStore : public TSecretStore {
public:
    explicit TKeychainStore(const std::string& service) : FService(QString::fromStdString(service)) {}

    ~TKeychainStore() override
    {
        Ask<bool>([] { return true; });
    }

    bool Write(const std::string& Key, const std::string& Secret) override
    {
        TKeychainWorker::Instance().Queue([service = FService, Key, Secret] {
            QKeychain::WritePasswordJob job(service);
            job.setKey(QString::fromStdString(Key));
            job.setBinaryData(QByteArray(Secret.data(), static_cast<qsizetype>(Secret.size())));
            runJob(job);
        });
        return true;
    }

    std::optional<std::string> Read(const std::string& Key) override
    {
        return Ask<std::optional<std::string>>([service = FService, Key]() -> std::optional<std::string> {
                   QKeychain::ReadPasswordJob job(service);
                   job.setKey(QString::fromStdString(Key));
                   if (!runJob(job))
                       return std::nullopt;
                   const QByteArray data = job.binaryData();
                   return std::string(data.constData(), static_cast<std::size_t>(data.size()));
               })
            .value_or(std::nullopt);
    }

    bool Remove(const std::string& Key) override
    {
        TKeychainWorker::Instance().Queue([service = FService, Key] {
            QKeychain::DeletePasswordJob job(service);
            job.setKey(QString::fromStdString(Key));
            runJob(job);
        });
        return true;
    }

private:
    // Runs the job after what is queued and waits for its answer; nothing
    // when it does not come in time.
    template <typename T>
    std::optional<T> Ask(std::function<T()> job)
    {
        TKeychainWorker& worker = TKeychainWorker::Instance();
        auto answer = std::make_shared<std::promise<T>>();
        std::future<T> result = answer->get_future();
        const std::chrono::milliseconds patience = worker.Patience();
        worker.Queue([job = std::move(job), answer] { answer->set_value(job()); });
        if (result.wait_for(patience) != std::future_status::ready)
            return std::nullopt;
        return result.get();
    }

    QString FService;
};

} // namespace

std::unique_ptr<TSecretStore> MakeKeychainStore(const std::string& Service)
{
    return std::make_unique<TKeychainStore>(Service);
}
