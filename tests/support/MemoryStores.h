#pragma once

#include <QMap>
#include <QString>

#include "Platform/CredentialStore.h"
#include "Platform/StoreFailure.h"
#include "Server/AppPreferences.h"

// Preferences in memory, kept as text as the INI file keeps them: a flag is "true" or "false",
// a number its decimal digits, and each read parses the text as the INI store does.
// `failReads` / `failWrites` make the store refuse.
class MemoryPreferences : public AppPreferences
{
public:
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<int> getInt(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    QStringList keys() const override;
    void setBool(const QString &key, bool value) override;
    void setInt(const QString &key, int value) override;
    void setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    int removals = 0;

private:
    void checkRead() const;
    void checkWrite();
};

// A credential store in memory. Like the keyring, it answers from the event loop, never while
// the caller is still in the call; `delayMs` makes it slower. `fail*` make the operations throw
// StoreFailure. Counts what was asked of it.
class MemoryCredentialStore : public CredentialStore
{
public:
    ~MemoryCredentialStore() override { *_alive = false; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    // Moves an entry of `formerValues` into `values` unless `values` has one for its key.
    QCoro::Task<> adoptFormerEntry(QString key) override;

    QMap<QString, QString> values;
    // Entries under the names an earlier build gave them.
    QMap<QString, QString> formerValues;
    bool failAdoptions = false;
    int adoptions = 0;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    int delayMs = 0;
    int reads = 0;
    int writes = 0;
    int removes = 0;
    // Reads, writes and removals that have answered (done or refused); the caller resumed in
    // the same call.
    int answered = 0;

private:
    QCoro::Task<> pause(bool counted = true);

    // A delayed operation may outlive the store (the next test installs a new one): after its
    // pause it only touches the store while this is still true.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Installs fresh in-memory stores for the length of a test and returns them.
struct InstalledStores {
    MemoryPreferences *preferences;
    MemoryCredentialStore *credentials;
};
InstalledStores installMemoryStores();
