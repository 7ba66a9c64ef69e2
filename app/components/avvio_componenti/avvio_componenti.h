#pragma once

#include <memory>

namespace orv {

namespace prefs {
class Preferences;
}
struct RootHooks;

// Makes the shared components read the signed-in user of the sign-in layer.
void installaFontiUtenteCorrente();

// Plugs the shared components into the start-up, before the root is built:
// they read the signed-in user of the sign-in layer; the company-to-kitchen
// map follows sign-in and the route guard applies the role rules (both set
// before the router exists); typed actions run inside the action journal,
// stored in `preferenze`; the root keeps the journal's user stream.
void installComponentiCondivisi(RootHooks &root, std::shared_ptr<prefs::Preferences> preferenze);

} // namespace orv
