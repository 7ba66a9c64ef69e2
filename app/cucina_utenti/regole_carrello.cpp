/*
 * Turns canteen orders and cancellations into database writes, and works out the amounts and time
 * limits the pages show. Nothing here queries the database or commits: callers pass in records as
 * last read and the current time, and get back field maps or a batch to commit themselves.
 * Ordering and cancelling each fill one batch from the smaller map builders, so the line, the cart
 * and the day counter change together. Counts and units on existing documents change by
 * increments, while the choice of price bucket rests on the cart as it was read.
 */
#include "cucina_utenti/regole_carrello.h"

#include "backend/schema/util/firestore_util.h"

#include <QVariant>

namespace orv {

namespace {

// Hands an invalid date on as an absent argument instead of an invalid QDateTime.
std::optional<QDateTime> seValida(const QDateTime &d) {
    return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
}

// The orderer's company on a line or cart, so that the HR office of that
// company can ask for them by company whatever kitchen serves it.
void conAzienda(db::Map &dati, const QString &azienda) {
    // No key is added for an empty company, so such a cart still reads as having none in
    // aziendaCarrello.
    if (!azienda.isEmpty())
        dati.insert(QString::fromLatin1(kCampoAziendaCarrello), azienda);
}

// The line an order or cancellation made or deleted.
db::Map conRiga(db::Map dati, const db::DocumentReference &riga) {
    dati.insert(QString::fromLatin1(kCampoRigaAggiornamento), riga.id());
    return dati;
}

} // namespace

// Reads the raw snapshot. A missing field, or one that is not a string, gives an empty result,
// which preparaOrdine takes as the sign to add the orderer's company.
QString aziendaCarrello(const App2CarrelloRecord &carrello) {
    const QVariant v = carrello.snapshotData().value(QString::fromLatin1(kCampoAziendaCarrello));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The dish being ordered does not count, and its price is never split. With 89 units read, a dish
// of 30 units is still booked whole on subTotale although the cart then reaches 119; with 90 read,
// the next price goes to subTotale2.
VoceAddebito voceAddebito(std::optional<qint64> totaleUnitaLetto) {
    if (!totaleUnitaLetto || *totaleUnitaLetto < kFranchigiaUnita)
        return VoceAddebito::subTotale;
    return VoceAddebito::subTotale2;
}

db::Map campiRigaOrdine(const App2MenuRecord &piatto, const UtenteOrdine &utente,
                        const QString &cucina, const QDateTime &adesso) {
    // A dish without a name is stored as "n". A counter created in the same order takes its name
    // from the line, so both carry the same one.
    const QString nome = piatto.name().isEmpty() ? QStringLiteral("n") : piatto.name();
    db::Map dati = createApp2OrdiniRecordData({
        .nome = nome,
        .prezzo = piatto.price(),
        .dataMenu = seValida(piatto.dataMenu()),
        .dataCreazione = adesso,
        .userRifRef = utente.riferimento,
        .numIdUser = utente.numero,
        .menuRifRef = piatto.reference(),
        .quantita = qint64(1),
        .categoria = piatto.categoria(),
        .ingredienti = piatto.ingredienti(),
        .numeroUnita = piatto.numeroUnita(),
        .nomeUtente = utente.nomeCompleto,
        .cucina = cucina,
    });
    conAzienda(dati, utente.azienda);
    return dati;
}

db::Map campiNuovoCarrello(const App2MenuRecord &piatto, const App2OrdiniRecord &riga,
                           const UtenteOrdine &utente, const QString &cucina,
                           const QDateTime &adesso) {
    // Price and units come from the line, not from the dish, so the cart opens with exactly what
    // was written there. The price goes to subTotale without asking voceAddebito, which would
    // answer the same for a cart with no units yet.
    db::Map dati = createApp2CarrelloRecordData({
        .dataCreazione = adesso,
        .userRifRef = utente.riferimento,
        .numIdUser = utente.numero,
        .menuRifRef = piatto.reference(),
        .conteggioProdotti = qint64(1),
        .subTotale = riga.prezzo(),
        .dataMenu = seValida(piatto.dataMenu()),
        .statoCarrello = qint64(0),
        .totaleUnita = riga.numeroUnita(),
        .nomeUtente = utente.nomeCompleto,
        .dataTakeaway = seValida(piatto.dataTakeaway()),
        .cucina = cucina,
    });
    conAzienda(dati, utente.azienda);
    return dati;
}

db::Map aggiornamentoCarrelloOrdine(const App2CarrelloRecord &carrello, double prezzo, qint64 unita,
                                    const QDateTime &adesso) {
    // Keeps an absent unit count apart from a stored one, as voceAddebito expects; absent and 0
    // both end up subsidised.
    const std::optional<qint64> unitaLette =
        carrello.hasTotaleUnita() ? std::optional<qint64>(carrello.totaleUnita()) : std::nullopt;
    const bool sovvenzionato = voceAddebito(unitaLette) == VoceAddebito::subTotale;
    const db::Value aggiunta = db::FieldValue::increment(prezzo);
    // Exactly one of the two buckets receives the price and the other is passed as absent. For a
    // cart read with 80 units, a dish of 4.50 and 20 units adds 4.50 to subTotale and brings the
    // units to 100, so the dish after it is booked on subTotale2.
    return createApp2CarrelloRecordData({
        .conteggioProdotti = db::FieldValue::increment(qint64(1)),
        .subTotale = sovvenzionato ? schema::Arg<double>(aggiunta) : schema::Arg<double>(),
        .orarioUltimoAgg = adesso,
        .totaleUnita = db::FieldValue::increment(unita),
        .subTotale2 = sovvenzionato ? schema::Arg<double>() : schema::Arg<double>(aggiunta),
    });
}

db::Map campiNuovoContatore(const App2OrdiniRecord &riga, const QString &cucina,
                            const QDateTime &adesso) {
    // The count starts from the line's own quantity, which is 1 for a line built by
    // campiRigaOrdine; later orders add 1 and cancellations take 1 away.
    return createApp2OrdiniRaggruppatiRecordData({
        .nome = riga.nome(),
        .dataMenu = seValida(riga.dataMenu()),
        .quantita = riga.quantita(),
        .ultimoAggiornamento = adesso,
        .ingredienti = riga.ingredienti(),
        .categoria = riga.categoria(),
        .cucina = cucina,
    });
}

db::Map aggiornamentoContatoreOrdine(const QDateTime &adesso) {
    return createApp2OrdiniRaggruppatiRecordData({
        .quantita = db::FieldValue::increment(qint64(1)),
        .ultimoAggiornamento = adesso,
    });
}

db::Map campiNuovaVoceInfo(const UtenteOrdine &utente, const QDateTime &adesso) {
    return createInfoUtentiRecordData({
        .idUtente = utente.numero,
        .nomeUtente = utente.nomeCompleto,
        .ultimoAccesso = adesso,
        .email = utente.email,
        .azienda = utente.azienda,
    });
}

QString idVoceInfoPropria(const UtenteOrdine &utente) {
    // Company "X" and number 42 give "X_42". Since the id follows from the two values, repeated
    // creations for one employee land on the same document.
    return utente.azienda + QLatin1Char('_') + QString::number(utente.numero);
}

db::Map aggiornamentoVoceInfo(const UtenteOrdine &utente, const QDateTime &adesso) {
    // Only the access time and the email are passed; name, number and company are given just when
    // the entry is created.
    return createInfoUtentiRecordData({.ultimoAccesso = adesso, .email = utente.email});
}

RigaPreparata preparaOrdine(db::WriteBatch &batch, const OrdineDaScrivere &o) {
    RigaPreparata riga;
    // All three references are settled before anything is written, because they point at each
    // other: the line stores the ids of cart and counter, and both of these store the id of the
    // line.
    riga.riferimento = App2OrdiniRecord::collection().doc(db::Database::newId());
    const db::DocumentReference carrello =
        o.carrello ? o.carrello->reference()
                   : App2CarrelloRecord::collection().doc(db::Database::newId());
    const db::DocumentReference contatore =
        o.contatore ? o.contatore->reference()
                    : App2OrdiniRaggruppatiRecord::collection().doc(db::Database::newId());
    riga.dati = campiRigaOrdine(o.piatto, o.utente, o.cucina, o.adesso);
    // Both ids must be in the map before it goes into the batch, and the caller gets this same map
    // back in RigaPreparata.
    riga.dati.insert(QString::fromLatin1(kCampoIdCarrello), carrello.id());
    riga.dati.insert(QString::fromLatin1(kCampoIdContatore), contatore.id());
    batch.set(riga.riferimento, riga.dati);
    // The later steps take their values from the line as written.
    const App2OrdiniRecord scritta(riga.riferimento, mapFromFirestore(riga.dati));
    // The cart as read decides the kind of write: an update with increments when there was one, a
    // full set under the new id when there was none. The counter below follows the same pattern.
    if (o.carrello) {
        db::Map aggiornamento = aggiornamentoCarrelloOrdine(*o.carrello, scritta.prezzo(),
                                                            scritta.numeroUnita(), o.adesso);
        // A cart made before carts carried the company gets the orderer's.
        if (aziendaCarrello(*o.carrello).isEmpty())
            conAzienda(aggiornamento, o.utente.azienda);
        batch.update(carrello, conRiga(aggiornamento, riga.riferimento));
    } else
        batch.set(carrello,
                  conRiga(campiNuovoCarrello(o.piatto, scritta, o.utente, o.cucina, o.adesso),
                          riga.riferimento));
    if (o.contatore)
        batch.update(contatore, conRiga(aggiornamentoContatoreOrdine(o.adesso), riga.riferimento));
    else
        batch.set(contatore,
                  conRiga(campiNuovoContatore(scritta, o.cucina, o.adesso), riga.riferimento));
    // Without an employee number no entry is anyone's: none is written.
    if (o.utente.numero == 0)
        return riga;
    // An entry already found is updated under whatever id it has; only a new one gets the id built
    // from company and number.
    if (o.voceInfo)
        batch.update(o.voceInfo->reference(), aggiornamentoVoceInfo(o.utente, o.adesso));
    else
        batch.set(InfoUtentiRecord::collection().doc(idVoceInfoPropria(o.utente)),
                  campiNuovaVoceInfo(o.utente, o.adesso));
    return riga;
}

db::Map aggiornamentoCarrelloAnnullo(const App2CarrelloRecord &carrello, double prezzo,
                                     qint64 unita, const QDateTime &adesso) {
    const double sub = carrello.subTotale();
    const double sub2 = carrello.subTotale2();
    // The refund comes out of the unsubsidised amount first, whichever bucket the line was booked
    // on. With subTotale 10, subTotale2 8 and a price of 5, subTotale2 drops to 3 and subTotale
    // stays at 10. A subTotale2 equal to the price also ends here, and becomes 0.
    if (sub2 >= prezzo)
        return createApp2CarrelloRecordData({
            .conteggioProdotti = db::FieldValue::increment(qint64(-1)),
            .orarioUltimoAgg = adesso,
            .totaleUnita = db::FieldValue::increment(-unita),
            .subTotale2 = db::FieldValue::increment(-prezzo),
        });
    // When subTotale2 cannot cover the price, it is emptied and subTotale bears the rest. With 10
    // and 2 and a price of 5, subTotale becomes 10 - 5 + 2 = 7, so the sum falls from 12 to 7,
    // again by the price. These two amounts are absolute values computed from the cart as read,
    // not increments.
    return createApp2CarrelloRecordData({
        .conteggioProdotti = db::FieldValue::increment(qint64(-1)),
        .subTotale = sub - prezzo + sub2,
        .orarioUltimoAgg = adesso,
        .totaleUnita = db::FieldValue::increment(-unita),
        .subTotale2 = 0.0,
    });
}

db::Map aggiornamentoContatoreAnnullo() {
    return createApp2OrdiniRaggruppatiRecordData(
        {.quantita = db::FieldValue::increment(qint64(-1))});
}

void preparaAnnullo(db::WriteBatch &batch, const App2OrdiniRecord &riga,
                    const App2CarrelloRecord &carrello,
                    const App2OrdiniRaggruppatiRecord &contatore, const QDateTime &adesso) {
    // An update of the line first: a line already gone (cancelled by another
    // device or a stale page) fails the whole batch, counters included.
    batch.update(riga.reference(), createApp2OrdiniRecordData({.cucina = riga.cucina()}));
    // Counter and cart both record the id of the line being deleted, just as they record the new
    // line's id when ordering.
    batch.update(contatore.reference(), conRiga(aggiornamentoContatoreAnnullo(), riga.reference()));
    batch.update(
        carrello.reference(),
        conRiga(aggiornamentoCarrelloAnnullo(carrello, riga.prezzo(), riga.numeroUnita(), adesso),
                riga.reference()));
    // The removal has to stay last: the update that opens the batch needs the line to be there
    // still.
    batch.remove(riga.reference());
}

// Only a tenth of subTotale is charged, while subTotale2 and takeaway count in full. With
// subTotale 20, subTotale2 4 and takeaway 1, contributo is 2 + 1 = 3 and totale is 2 + 4 + 1 = 7.
ImportiCarrello importiCarrello(const App2CarrelloRecord &c) {
    ImportiCarrello i;
    i.subTotale = c.subTotale();
    i.takeaway = c.takeaway();
    i.senzaContributo = c.subTotale2();
    i.contributo = i.subTotale * 0.1 + i.takeaway;
    i.totale = i.subTotale * 0.1 + i.senzaContributo + i.takeaway;
    return i;
}

// State and amount change together; the 1.0 is the sum that importiCarrello adds to both
// contributo and totale.
db::Map campiTakeaway(bool richiesto) {
    return createApp2CarrelloRecordData({
        .statoCarrello = richiesto ? qint64(3) : qint64(0),
        .takeaway = richiesto ? 1.0 : 0.0,
    });
}

bool ordinabileAdesso(const App2MenuRecord &piatto, const QDateTime &adesso) {
    // A dish without a limit is not offered.
    return piatto.hasDataOrdinabile() && piatto.dataOrdinabile() >= adesso;
}

// The comparison is strict: a minute before the day starts the line can be cancelled, at its first
// instant no longer. An invalid start offers nothing.
bool annullaOfferto(const QDateTime &adesso, const QDateTime &inizioGiornoScelto) {
    return inizioGiornoScelto.isValid() && adesso < inizioGiornoScelto;
}

// Unlike the ordering limit, which still admits its own instant, this one ends exactly at the
// limit. A cart without a limit never offers takeaway.
bool takeawayOfferto(const App2CarrelloRecord &carrello, const QDateTime &adesso) {
    return carrello.hasDataTakeaway() && adesso < carrello.dataTakeaway();
}

} // namespace orv
