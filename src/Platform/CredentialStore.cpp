#include "Platform/CredentialStore.h"

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <qt6keychain/keychain.h>

#include "Platform/Seam.h"
#include "Platform/StoreFailure.h"

namespace {
struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString value;
};

// Runs a keychain job to its end. The outcome is read inside the finished signal, since the
// job deletes itself right after it.
QFuture<JobOutcome> run(QKeychain::Job *job, bool readsValue)
{
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    promise->start();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, readsValue](QKeychain::Job *finished) {
        JobOutcome outcome;
        outcome.error = finished->error();
        outcome.errorText = finished->errorString();
        if (readsValue && outcome.error == QKeychain::NoError)
            outcome.value = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        promise->addResult(outcome);
        promise->finish();
    });
    auto future = promise->future();
    job->start();
    return future;
}
} // namespace

CredentialStore &CredentialStore::instance()
{
    return Seam::instance<CredentialStore, KeychainCredentialStore>();
}

void CredentialStore::install(std::unique_ptr<CredentialStore> store)
{
    Seam::install(std::move(store));
}

KeychainCredentialStore::KeychainCredentialStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job, true);
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw StoreFailure(QStringLiteral("credential store: read failed: ") + outcome.errorText);
    co_return outcome.value;
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await run(job, false);
    if (outcome.error != QKeychain::NoError)
        throw StoreFailure(QStringLiteral("credential store: write failed: ") + outcome.errorText);
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job, false);
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw StoreFailure(QStringLiteral("credential store: delete failed: ") + outcome.errorText);
}
