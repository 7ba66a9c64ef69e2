#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orv::auth {

// Where secrets that outlive the process are kept. A keyring that does not
// answer keeps nothing: reads give nothing and writes report false.
class Keyring {
public:
    virtual ~Keyring() = default;

    // The value under key, or nothing when absent or the keyring does not answer.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // True when the value was stored.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The desktop's keyring through qtkeychain, never falling back to a plain file.
// Without a keyring service it says so once, then keeps nothing quietly.
class SystemKeyring : public Keyring {
public:
    explicit SystemKeyring(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    void reportUnavailable(const QString &reason);

    QString m_service;
    bool m_reportedUnavailable = false;
};

} // namespace orv::auth
