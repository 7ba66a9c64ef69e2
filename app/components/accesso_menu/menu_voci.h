#pragma once

#include "platform/core/stream.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

// One navigation entry. The route name and path are asked for when the entry
// is used, so they follow the user record of that moment.
struct VoceNav {
    QString id;
    QString etichetta;
    // A name of the icon table.
    QString icona;
    std::function<QString()> nomeRotta;
    std::function<QString()> percorso;
    // "timbratura", "permesso", "ferie" or "trasferta" on the four entries
    // that show a pending count.
    std::optional<QString> tipoPending;
    // The source of a red warning dot.
    std::function<core::Stream<bool>()> avviso;
};

struct SezioneNav {
    QString titolo;
    QList<VoceNav> voci;
};

// The menu entry of the route table (tessel_flow/router/rotte.h) with that id:
// its text, icon, pending kind, route and path.
VoceNav voceMenu(const char *id);
// The assistant's entry: the chat once the user has consented (asked when the
// entry is used), the consent page before.
VoceNav voceSibe();

// The sections and entries of the signed-in user, given the pending total.
QList<SezioneNav> sezioniNavCorrenti(int pendingTotale);
// The footer entry of the column.
VoceNav voceProfilo();
// The entries of a user held on the privacy notice: the notice, and signing
// out (an entry without a route).
VoceNav voceInformativa();
VoceNav voceEsci();

// Live: whether the regulatory check is overdue (the flag of the settings
// shared by all companies); false while that record or the flag is missing.
core::Stream<bool> badgeControlloScaduto();

} // namespace orv
