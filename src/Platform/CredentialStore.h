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
    // Moves the entry an earlier build kept for `key` under another name to the name it has
    // now, unless an entry of that name is there already. Asked at start for a signed-in
    // user, so that the renaming signs no one out. Nothing to do for a store never renamed.
    virtual QCoro::Task<> adoptFormerEntry(QString key);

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
    // How an entry is named in the system's store. The Secret Service keeps the service beside
    // the key. Windows' store has one name per entry and QtKeychain gives it the key alone, so
    // there the service goes before the key ("ir.vesk.institute/access_token"): no other
    // program's "access_token" reads or overwrites ours, and the Credential Manager shows whose
    // it is. Earlier builds wrote the key alone there; adoptFormerEntry moves such an entry.
    enum class Naming { KeyBesideService, ServiceInKey };

    explicit KeychainCredentialStore(QString service = QStringLiteral(INSTITUTE_PACKAGE_ID),
                                     Naming naming = systemNaming());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<> adoptFormerEntry(QString key) override;

    // The naming of the system this client was built for.
    static Naming systemNaming();
    // The key QtKeychain is given for `key`.
    QString entryKey(const QString &key) const;

private:
    QCoro::Task<std::optional<QString>> _readEntry(QString entry);
    QCoro::Task<> _writeEntry(QString entry, QString value);
    QCoro::Task<> _removeEntry(QString entry);

    QString _service;
    Naming _naming;
};
