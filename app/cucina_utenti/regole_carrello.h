#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/info_utenti_record.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {

// The orderer's company, kept on order lines and carts (carts written before
// it was kept have none).
inline constexpr const char *kCampoAziendaCarrello = "azienda";
// The cart's company; empty when the cart has none.
QString aziendaCarrello(const App2CarrelloRecord &carrello);
// The id of the order line that an order or a cancellation made or deleted,
// on the cart and the counter it changes in the same batch: the cloud
// database's rules check the change against that line.
inline constexpr const char *kCampoRigaAggiornamento = "rigaUltimoAgg";
// On a new order line, the ids of the cart and the day counter its batch
// changes: the rules accept the line only with both (lines written before
// carry neither).
inline constexpr const char *kCampoIdCarrello = "idCarrello";
inline constexpr const char *kCampoIdContatore = "idContatore";

// The subsidised meal units of an employee's day.
inline constexpr qint64 kFranchigiaUnita = 90;

// Where the price of an ordered dish is booked on an existing cart.
enum class VoceAddebito { subTotale, subTotale2 };

// The allowance rule: the cart's units as last read, before this dish, decide;
// absent or below the allowance is subsidised.
VoceAddebito voceAddebito(std::optional<qint64> totaleUnitaLetto);

// The signed-in employee as an order sees it.
struct UtenteOrdine {
    db::DocumentReference riferimento;
    qint64 numero = 0; // 0 when the record has none
    QString nomeCompleto;
    QString azienda;
    QString email;
};

// The fields of a new order line.
db::Map campiRigaOrdine(const App2MenuRecord &piatto, const UtenteOrdine &utente,
                        const QString &cucina, const QDateTime &adesso);
// A new cart for the employee's first dish of the day, from the line just made.
db::Map campiNuovoCarrello(const App2MenuRecord &piatto, const App2OrdiniRecord &riga,
                           const UtenteOrdine &utente, const QString &cucina,
                           const QDateTime &adesso);
// One more dish on an existing cart (increments; the bucket by the allowance rule).
db::Map aggiornamentoCarrelloOrdine(const App2CarrelloRecord &carrello, double prezzo, qint64 unita,
                                    const QDateTime &adesso);
db::Map campiNuovoContatore(const App2OrdiniRecord &riga, const QString &cucina,
                            const QDateTime &adesso);
db::Map aggiornamentoContatoreOrdine(const QDateTime &adesso);
db::Map campiNuovaVoceInfo(const UtenteOrdine &utente, const QDateTime &adesso);
db::Map aggiornamentoVoceInfo(const UtenteOrdine &utente, const QDateTime &adesso);
// The id of the employee's own entry when the order makes it: one per company
// and number, so that a second one cannot be made beside it.
QString idVoceInfoPropria(const UtenteOrdine &utente);

// One order as the page last saw the database.
struct OrdineDaScrivere {
    App2MenuRecord piatto;
    UtenteOrdine utente;
    QString cucina;
    QDateTime adesso;
    std::optional<App2CarrelloRecord> carrello;
    std::optional<App2OrdiniRaggruppatiRecord> contatore;
    std::optional<InfoUtentiRecord> voceInfo;
};

// The new line's reference (made before the commit) and its record.
struct RigaPreparata {
    db::DocumentReference riferimento;
    db::Map dati;
};

// Puts the whole order into `batch`: the line, the cart, the counter and the
// employee's own entry (none without an employee number), so that they are
// written together or not at all.
RigaPreparata preparaOrdine(db::WriteBatch &batch, const OrdineDaScrivere &ordine);

// The reversal rule for one cancelled line of price p and u units, with the
// cart as last read (absent amounts count as 0).
db::Map aggiornamentoCarrelloAnnullo(const App2CarrelloRecord &carrello, double prezzo,
                                     qint64 unita, const QDateTime &adesso);
db::Map aggiornamentoContatoreAnnullo();
// The counter, the cart and the deletion of the line in one batch, which
// fails whole when the line no longer exists.
void preparaAnnullo(db::WriteBatch &batch, const App2OrdiniRecord &riga,
                    const App2CarrelloRecord &carrello,
                    const App2OrdiniRaggruppatiRecord &contatore, const QDateTime &adesso);

// What a cart shows: absent amounts count as 0, sums in the order written.
struct ImportiCarrello {
    double subTotale = 0;
    double takeaway = 0;
    double contributo = 0;      // subTotale x 0.1 + takeaway
    double senzaContributo = 0; // subTotale2
    double totale = 0;          // subTotale x 0.1 + subTotale2 + takeaway
};
ImportiCarrello importiCarrello(const App2CarrelloRecord &carrello);

// The takeaway toggles: plus asks for it (state 3), minus withdraws it (state 0).
db::Map campiTakeaway(bool richiesto);

// Time rules of the pages.
// A dish can still be ordered: its ordering limit is at or after now.
bool ordinabileAdesso(const App2MenuRecord &piatto, const QDateTime &adesso);
// A line of the selected day offers "annulla" only before that day starts.
bool annullaOfferto(const QDateTime &adesso, const QDateTime &inizioGiornoScelto);
// The takeaway toggles stand until the cart's takeaway limit.
bool takeawayOfferto(const App2CarrelloRecord &carrello, const QDateTime &adesso);

} // namespace orv
