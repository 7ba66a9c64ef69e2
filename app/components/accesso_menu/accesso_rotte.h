#pragma once

#include "tessel_flow/router/rotte.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// The rule of a route (tabellaRotte()); none for a name that is no route.
std::optional<RegolaRotta> regolaDiRotta(const QString &nomeRotta);

// Whether the signed-in user's last record satisfies the rule.
bool regolaSoddisfattaCorrente(RegolaRotta regola);

enum class DecisioneAccesso {
    Consenti,
    Rifiuta,
    // The user's record, or the kitchen map the rule reads, has not arrived.
    Attendi,
};
// The decision for the signed-in user right now; a route without a rule is
// refused.
DecisioneAccesso decisioneAccessoCorrente(const QString &nomeRotta);

// Whether the route waits for data whose last read failed (the users record
// refused or unreadable, the kitchens' map failing): its page shows the read
// failure while the reads are tried again, and opens when the data arrives.
bool attesaFallitaCorrente(const QString &nomeRotta);

// The route a refused navigation shows instead: "/", which decides by sign-in.
QString rottaRifiuto();
// The route a navigation refused by `regola` shows instead: the consent page
// for the chat (when the user may use the assistant but has not consented),
// else rottaRifiuto().
QString rottaRifiuto(RegolaRotta regola);

// Plugs the table into the router's role hooks. A route that must wait shows
// no page until the record or the kitchen map arrives; it is decided then:
// built when allowed, its rule's refusal route when refused. Once a read it
// waits on has failed it shows `vistaLetturaFallita` (none: the splash).
void installaAccessoRotte(std::function<QWidget *(QWidget *parent)> vistaLetturaFallita = {});
// Unplugs it and forgets pending decisions (tests).
void disinstallaAccessoRotte();

} // namespace orv
