#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace orv {

// Base of the data structures that travel as page parameters (as JSON text).
class BaseStruct {
public:
    virtual ~BaseStruct() = default;
    virtual QVariantMap toSerializableMap() const = 0;
    // The JSON text of toSerializableMap().
    QString serialize() const;
};

// Base of the structures that documents can hold.
class FFFirebaseStruct : public BaseStruct {};

// The lunch break that applies to the signed-in employee.
class PausaPranzoEffettivaStruct : public FFFirebaseStruct {
public:
    PausaPranzoEffettivaStruct() = default;
    PausaPranzoEffettivaStruct(std::optional<bool> attiva, std::optional<QDateTime> inizio,
                               std::optional<QDateTime> fine)
        : m_attiva(attiva)
        , m_inizio(std::move(inizio))
        , m_fine(std::move(fine)) {}

    bool attiva() const { return m_attiva.value_or(false); }
    bool hasAttiva() const { return m_attiva.has_value(); }
    void setAttiva(std::optional<bool> v) { m_attiva = v; }

    // Absent dates are invalid QDateTime values.
    QDateTime inizio() const { return m_inizio.value_or(QDateTime()); }
    bool hasInizio() const { return m_inizio.has_value(); }
    void setInizio(std::optional<QDateTime> v) { m_inizio = std::move(v); }

    QDateTime fine() const { return m_fine.value_or(QDateTime()); }
    bool hasFine() const { return m_fine.has_value(); }
    void setFine(std::optional<QDateTime> v) { m_fine = std::move(v); }

    // {"attiva", "inizio", "fine"} without the absent ones.
    QVariantMap toMap() const;
    // The same keys with their page-parameter texts.
    QVariantMap toSerializableMap() const override;
    QString toString() const;

    bool operator==(const PausaPranzoEffettivaStruct &other) const {
        return m_attiva == other.m_attiva && m_inizio == other.m_inizio && m_fine == other.m_fine;
    }

private:
    std::optional<bool> m_attiva;
    std::optional<QDateTime> m_inizio;
    std::optional<QDateTime> m_fine;
};

size_t qHash(const PausaPranzoEffettivaStruct &value, size_t seed = 0);

} // namespace orv
