#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The secure credential store for the bearer token. Every operation is asynchronous and
// throws StoreFailure when the store cannot do it; an entry that does not exist reads as
// nothing and deletes as done.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;

    // The system keyring unless a test installed another store.
    static CredentialStore &instance();
    static void install(std::unique_ptr<CredentialStore> store);
};

inline const QString AccessTokenKey = QStringLiteral("access_token");

// QtKeychain: the Secret Service here, the Credential Manager on Windows. Never its plaintext
// fallback: a token that cannot be stored safely is not stored at all.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral(INSTITUTE_PACKAGE_ID));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString _service;
};
