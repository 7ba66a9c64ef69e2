#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// How the company selector of the approval pages counts the pending requests
// of one company: those addressed to the user, and all the others.
namespace orv {

struct ConteggioPending {
    int mie = 0;
    int altre = 0;
    bool operator==(const ConteggioPending &) const = default;
};

// A document counts as the user's when `email` is not empty and the value
// under `campoDestinatario` is exactly that text (no trimming, case-sensitive).
ConteggioPending contaMieEAltre(const QString &campoDestinatario,
                                const QList<QVariantMap> &documenti, const QString &email);

// Where the pending requests of a kind live and who they are addressed to.
struct TipoPendenti {
    QString collezione;
    QString campoDestinatario;
    // Leave counts only once it waits at the second level.
    bool soloSecondoLivello = false;
    bool operator==(const TipoPendenti &) const = default;
};

// "ferie", "permesso", "timbratura", "trasferta"; any other kind is taken as
// the collection's own name, addressed by `referenteEmail`.
TipoPendenti tipoPendenti(const QString &tipo);

// The e-mail that counts as the user's in a company: the linked account's
// there, else the user's own.
QString emailPerAziendaPending(const QMap<QString, QString> &emailPerAzienda,
                               const QString &azienda, const QString &emailUtente);

} // namespace orv
