#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The safety roles shown on the staff list: read from the accounts' records,
// keyed by e-mail, filtered and turned into the row's lines and badge.
namespace orv {

enum class FiltroIncarico { tutti, conIncarico, datori };

// "FiltroIncarico." followed by the value's name.
QString testoFiltroIncarico(FiltroIncarico filtro);
// "Tutti", "Con incarico esterno", "Datori di lavoro".
QString etichettaFiltroIncarico(FiltroIncarico filtro);

// The external safety roles of one account.
struct IncarichiPersona {
    bool rspp = false;
    bool medico = false;
    QStringList aziendeRspp;
    QStringList aziendeMedico;
    QString datoreDi;
    std::optional<QString> incaricoAl;

    bool haIncarichi() const { return rspp || medico || !datoreDi.isEmpty(); }
    bool datore() const { return !datoreDi.isEmpty(); }
    bool operator==(const IncarichiPersona &) const = default;

    // From an account's role mirror ("isRspp", "figureEsterne",
    // "aziendeGestiteRspp", "aziendeSeguiteMedico", "datoreDi", "incaricoAl").
    static IncarichiPersona daSpecchio(const QVariantMap &specchio);
};

// An account's e-mail and its role mirror.
using SpecchioIncarichi = QPair<QString, QVariantMap>;
using IncarichiPerEmail = QHash<QString, IncarichiPersona>;

// The key e-mails are compared by: Unicode blanks and U+FEFF trimmed, then
// lower case; nothing else changes.
QString chiaveEmail(const QString &email);
// The trimmed, non-empty texts of a list value, in order; anything else gives none.
QStringList _testi(const QVariant &valore);
// The roles by e-mail key; a later pair replaces an earlier one with the same
// key, and an empty key is skipped.
IncarichiPerEmail specchioPerEmail(const QList<SpecchioIncarichi> &coppie);
std::optional<IncarichiPersona> incarichiDi(const IncarichiPerEmail &mappa, const QString &email);
bool qualcunoConIncarichi(const IncarichiPerEmail &mappa);
// Being an employer counts only for `datori`, never for `conIncarico`.
bool passaFiltroIncarico(FiltroIncarico filtro, const std::optional<IncarichiPersona> &incarichi);

// One role line: the label, then " · " and the companies when there are any.
QString _riga(const QString &chiave, const QStringList &aziende);
// The lines of the safety officer, the company doctor and the employer, in that order.
QStringList righeIncarichi(const IncarichiPersona &incarichi);
// "scade il dd/MM/yyyy" when the appointment ends within 30 calendar days of
// today (or has already ended), else none.
std::optional<QString> avvisoScadenza(const IncarichiPersona &incarichi, const QDateTime &adesso);

} // namespace orv
