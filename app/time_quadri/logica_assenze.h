#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

inline const QString kNonGiustificata = QStringLiteral("Non giustificata");

// One row of the absences month page: a justified absence (with the id of its
// request) or a run of one employee's unjustified days (no id).
struct RigaAssenza {
    qint64 idUtente = 0;
    QString nome;
    QString tipo;
    QDateTime inizio;
    QDateTime fine;
    std::optional<QString> id;
    QString protocollo;
    qint64 numeroDocumenti = 0;

    // The calendar day of `momento` lies from the first to the last day, both included.
    bool inCorsoIl(const QDateTime &momento) const;
    bool nonGiustificata() const { return tipo == kNonGiustificata; }
};

// One day the attendance computation found without any trace.
struct GiornoScoperto {
    qint64 idUtente = 0;
    QString nome;
    QDateTime giorno;
};

// A user as the hierarchy walk sees it.
struct UtenteGerarchia {
    QString email;
    QString superioreEmail;
    QString quadroEmail;
    qint64 numeroID = 0;
};

// The readable label of an absence sub-category key; none for any other key.
std::optional<QString> etichettaSottocategoriaAssenza(const QString &chiave);

// The calendar day (Europe/Rome) at local midnight.
QDateTime mezzanotte(const QDate &giorno);

// Runs of unjustified days per employee: two days stay in one run when only
// Saturdays and Sundays lie between them. Groups keep the order of their first day.
QList<RigaAssenza> raggruppaNonGiustificati(const QList<GiornoScoperto> &giorni);

// Rows in progress at `adesso` first, then the rest; latest start first in each.
QList<RigaAssenza> ordinaRighe(QList<RigaAssenza> righe, const QDateTime &adesso);

// The rows whose kind equals `tipo` (when set) and whose name contains `nome`
// (trimmed, any letter case), in their order.
QList<RigaAssenza> filtra(const QList<RigaAssenza> &righe, const QString &nome,
                          const QString &tipo);

// "dd/MM", or "dd/MM → dd/MM" when the two calendar days differ.
QString periodoBreve(const QDateTime &inizio, const QDateTime &fine);

// Every calendar day of a row, first to last.
QList<QDate> giorniDellaRiga(const RigaAssenza &riga);

// The company and its group, cleaned; empty when fewer than two remain.
QStringList elencoAziendeGruppo(const QString &azienda, const QStringList &gruppo);

// The employee numbers the holder of `email` may see: their own and those of
// everyone below them through superiors and managers, at any depth.
QSet<qint64> sottopostiDi(const QList<UtenteGerarchia> &utenti, const QString &email);

// "marzo 2025".
QString etichettaMese(const QDate &primo);

// A picked file's name as one safe storage segment.
QString nomeFileSicuro(const QString &nome);

} // namespace orv
