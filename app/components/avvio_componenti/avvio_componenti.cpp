/*
 * Connects the shared components to the sign-in layer and to the start-up hooks. The user sources
 * are installed at once, while the kitchen map and the route guard are queued in beforeRouter, and
 * the journal's subscription in rootSubscriptions, for the root to run later.
 */
#include "components/avvio_componenti/avvio_componenti.h"

#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "auth/root_hooks.h"
#include "components/accesso_menu/accesso_rotte.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/diario_azioni/diario_azioni.h"
#include "components/diario_azioni_cf/installa_diario_azioni.h"
#include "components/navigazione/stato_query.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/stream_ops.h"
#include "platform/prefs/preferences.h"

namespace orv {

void installaFontiUtenteCorrente() {
    FontiUtenteCorrente &fonti = fontiUtenteCorrente();
    fonti.uid = [] { return currentUserUid(); };
    fonti.email = [] { return currentUserEmail(); };
    fonti.record = [] { return authenticatedUserStream(); };
    // Reduces the sign-in state to a uid: no user, a signed-out user and a missing uid all become
    // an empty string.
    fonti.accesso = [] {
        return core::map(orvantoFirebaseUserStream(), [](const BaseAuthUserPtr &utente) {
            return utente && utente->loggedIn() ? utente->uid().value_or(QString()) : QString();
        });
    };
}

void installComponentiCondivisi(RootHooks &root, std::shared_ptr<prefs::Preferences> preferenze) {
    installaFontiUtenteCorrente();

    root.beforeRouter.push_back([] {
        CucineAziende::instance().avviaSuAuth();
        installaAccessoRotte([](QWidget *parent) { return new ErroreLettura(parent); });
    });

    installDiarioAzioni(std::move(preferenze));
    // The callback does nothing on purpose: the subscription handed to the root is what keeps the
    // stream followed.
    root.rootSubscriptions.push_back(
        [] { return diarioAzioniUserStream().subscribe([](const QString &) {}); });
}

} // namespace orv
