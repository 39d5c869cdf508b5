/*
 * Wraps QtKeychain's callback jobs as awaitable tasks: run turns a job's finished signal into a
 * future, and the private entry helpers map its error code. A missing entry reads as nothing and
 * deletes as done; any other error throws StoreFailure. The public read, write and remove first
 * name the entry through entryKey. adoptFormerEntry uses the same helpers to copy a bare entry to
 * its prefixed name and then delete the bare one.
 */
#include "Platform/CredentialStore.h"

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <qt6keychain/keychain.h>

#include "Platform/Seam.h"
#include "Platform/StoreFailure.h"

namespace {
// Copied out of the job before it deletes itself; value stays empty for writes, deletes and failed
// reads.
struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString value;
};

// Runs a keychain job to its end. The outcome is read inside the finished signal, since the
// job deletes itself right after it.
QFuture<JobOutcome> run(QKeychain::Job *job, bool readsValue)
{
    // The lambda shares the promise, so it lives until the signal fires, after run has returned.
    auto promise = std::make_shared<QPromise<JobOutcome>>();
    promise->start();
    job->setAutoDelete(true);
    // Without the fallback, a system lacking a secure backend makes the job fail rather than keep
    // the token in plain text.
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, readsValue](QKeychain::Job *finished) {
        JobOutcome outcome;
        outcome.error = finished->error();
        outcome.errorText = finished->errorString();
        // Only a read job is cast to ReadPasswordJob, and only when it succeeded.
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

// The base store was never renamed, so there is nothing to move.
QCoro::Task<> CredentialStore::adoptFormerEntry(QString)
{
    co_return;
}

KeychainCredentialStore::KeychainCredentialStore(QString service, Naming naming)
    : _service(std::move(service)), _naming(naming)
{
}

KeychainCredentialStore::Naming KeychainCredentialStore::systemNaming()
{
#ifdef Q_OS_WIN
    return Naming::ServiceInKey;
#else
    return Naming::KeyBesideService;
#endif
}

QString KeychainCredentialStore::entryKey(const QString &key) const
{
    // With service "ir.vesk.institute" and key "access_token", ServiceInKey gives
    // "ir.vesk.institute/access_token"; KeyBesideService passes "access_token" unchanged.
    return _naming == Naming::ServiceInKey ? _service + QLatin1Char('/') + key : key;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    co_return co_await _readEntry(entryKey(key));
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value)
{
    co_await _writeEntry(entryKey(key), std::move(value));
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    co_await _removeEntry(entryKey(key));
}

QCoro::Task<> KeychainCredentialStore::adoptFormerEntry(QString key)
{
    // Only the prefixed naming has a former name to adopt.
    if (_naming != Naming::ServiceInKey)
        co_return;
    // An entry under the new name is ours, written since or moved before: the bare one
    // beside it, if any, may be another program's and stays untouched.
    if (co_await _readEntry(entryKey(key)))
        co_return;
    const std::optional<QString> former = co_await _readEntry(key);
    if (!former)
        co_return;
    // Writing comes before removing. If the write throws, the bare entry remains and the next
    // start tries again. If the remove throws, the prefixed entry already exists, and later calls
    // stop at the first check.
    co_await _writeEntry(entryKey(key), *former);
    co_await _removeEntry(key);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::_readEntry(QString entry)
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(entry);
    const JobOutcome outcome = co_await run(job, true);
    // A missing entry is an answer, not a failure.
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw StoreFailure(QStringLiteral("credential store: read failed: ") + outcome.errorText);
    co_return outcome.value;
}

QCoro::Task<> KeychainCredentialStore::_writeEntry(QString entry, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setKey(entry);
    job->setTextData(value);
    const JobOutcome outcome = co_await run(job, false);
    if (outcome.error != QKeychain::NoError)
        throw StoreFailure(QStringLiteral("credential store: write failed: ") + outcome.errorText);
}

QCoro::Task<> KeychainCredentialStore::_removeEntry(QString entry)
{
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(entry);
    const JobOutcome outcome = co_await run(job, false);
    // Deleting an entry that is not there counts as done.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw StoreFailure(QStringLiteral("credential store: delete failed: ") + outcome.errorText);
}
