#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The preferences store: typed values by key. Reads answer nothing for an absent key or a
// value of another type; a store that cannot be read or written throws StoreFailure.
class AppPreferences
{
public:
    virtual ~AppPreferences() = default;

    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<int> getInt(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual QStringList keys() const = 0;

    virtual void setBool(const QString &key, bool value) = 0;
    virtual void setInt(const QString &key, int value) = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    // The store of the application; the INI file of the user unless a test installed another.
    static AppPreferences &instance();
    static void install(std::unique_ptr<AppPreferences> store);
};

// The user's own INI file in the configuration folder; nothing but these preferences lives in it.
class IniAppPreferences : public AppPreferences
{
public:
    explicit IniAppPreferences(QString path = defaultPath());
    ~IniAppPreferences() override;

    static QString defaultPath();

    std::optional<bool> getBool(const QString &key) const override;
    std::optional<int> getInt(const QString &key) const override;
    std::optional<QString> getString(const QString &key) const override;
    QStringList keys() const override;
    void setBool(const QString &key, bool value) override;
    void setInt(const QString &key, int value) override;
    void setString(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The account keys of the preferences store.
namespace PrefKeys {
inline const QString IsLogin = QStringLiteral("isLogin");
inline const QString IsTeacher = QStringLiteral("isTeacher");
inline const QString IsBranchAdmin = QStringLiteral("isBranchAdmin");
inline const QString InstituteId = QStringLiteral("instituteId");
inline const QString InstituteName = QStringLiteral("instituteName");
inline const QString EmployeeId = QStringLiteral("employeeId");
inline const QString EmployeeName = QStringLiteral("employeeName");
inline const QString EmployeeLastName = QStringLiteral("employeeLastName");
inline const QString BranchId = QStringLiteral("branchId");
inline const QString BranchName = QStringLiteral("branchName");
// The update gate's keys begin so; they are not account state and survive sign-out.
inline const QString UpdateGatePrefix = QStringLiteral("app_update_v1_");
} // namespace PrefKeys

// Removes every preference but the update gate's. Throws StoreFailure.
void clearAccountPreferences(AppPreferences &preferences);
