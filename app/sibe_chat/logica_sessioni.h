#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// One saved conversation with the assistant as its list shows it.
struct SessioneSibe {
    QString id;
    QString titolo;
    std::optional<QDateTime> ultimoMessaggio;
    // The "titolo" of the conversation's context, as text; empty without one.
    QString titoloContesto;

    bool operator==(const SessioneSibe &) const = default;
};

// Newest first; conversations without a last message at the end. The input
// is left as it is.
QList<SessioneSibe> ordinaSessioni(const QList<SessioneSibe> &sessioni);

// The trimmed title, or "Nuova conversazione" when blank.
QString titoloSessione(const QString &titolo);

// "📄 " + context title + " · " + the title when there is a context title.
QString titoloSessioneConContesto(const SessioneSibe &sessione);

// "oggi HH:mm", "ieri", "dd/MM" this year, else "dd/MM/yyyy"; empty without
// a date. Days are calendar days in Europe/Rome, so a change of summer time
// never turns yesterday into today.
QString etichettaDataSessione(const std::optional<QDateTime> &data, const QDateTime &adesso);

} // namespace orv
