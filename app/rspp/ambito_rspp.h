#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// The archive's scope: all companies ("TUTTE*") or one folder, and maybe one
// company inside it.
class ScopeRspp {
public:
    static inline const QString kTutte = QStringLiteral("TUTTE*");

    ScopeRspp() = default;
    explicit ScopeRspp(QString cartella, std::optional<QString> azienda = std::nullopt)
        : m_cartella(std::move(cartella))
        , m_azienda(std::move(azienda)) {}

    const QString &cartella() const { return m_cartella; }
    const std::optional<QString> &azienda() const { return m_azienda; }

    QString etichetta() const;
    bool isTutte() const { return m_cartella == kTutte; }
    ScopeRspp conAzienda(std::optional<QString> azienda) const {
        return ScopeRspp(m_cartella, std::move(azienda));
    }
    // The companies of the scope, given the perimeter and the folder's companies.
    QStringList aziende(const QStringList &perimetro, const QStringList &aziendeCartella) const;

    bool operator==(const ScopeRspp &) const = default;

private:
    QString m_cartella = kTutte;
    std::optional<QString> m_azienda;
};

// The perimeter's companies that are in no folder, in perimeter order.
QStringList aziendeSenzaGruppo(const QStringList &perimetro,
                               const QList<QStringList> &aziendeCartelle);
// The folder's companies, in its order, that the perimeter contains.
QStringList aziendeDelGruppoNelPerimetro(const QStringList &aziendeCartella,
                                         const QStringList &perimetro);

} // namespace orv
