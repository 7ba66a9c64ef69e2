/*
 * Pins the money, field and time rules behind a canteen cart, working on in-memory records and
 * write batches with no database. Tests build a cart from a plain map, pass it to a rule, and look
 * at the increments or batch writes that come back. Where a result depends on several orders,
 * applica folds each update into the map and the cart is read again from it. The current time is
 * handed in as an argument, so each limit can be tested to the minute or second.
 */
#include "cucina_utenti/regole_carrello.h"

#include "platform/core/clock.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Shared by each cart that carrello() builds, so a test can tell a write to the existing cart from
// one to a new cart.
const db::DocumentReference kCarrello(QStringLiteral("app2Carrello/c1"));

// Times are built in the Rome zone, not the machine's, so midnights and the clock change fall the
// same wherever the tests run.
QDateTime roma(int a, int m, int g, int h = 0, int min = 0) {
    return QDateTime(QDate(a, m, g), QTime(h, min), core::romeTimeZone());
}

// Gives null both when the field is absent and when it holds something other than an increment.
// The pointer is good only as long as the map lives and is not changed.
const db::Transform *incremento(const db::Map &m, const char *campo) {
    // Points into the map itself: a copy of the value would die on return.
    const auto it = m.constFind(QString::fromLatin1(campo));
    if (it == m.cend())
        return nullptr;
    const db::Transform *t = it.value().transform();
    return t && t->kind == db::Transform::Kind::Increment ? t : nullptr;
}

// A missing increment gives NaN, which equals no number, so an expectation on it fails instead of
// passing as an increment of 0.
double quantoIncrementa(const db::Map &m, const char *campo) {
    const db::Transform *t = incremento(m, campo);
    return t ? t->operands->first().toDouble() : std::nan("");
}

// Applies an update as the database would: increments add, values replace.
void applica(db::Map &stato, const db::Map &aggiornamento) {
    // Every transform found here is applied as an addition without a look at its kind, so pass
    // only updates whose transforms are increments.
    for (auto it = aggiornamento.cbegin(); it != aggiornamento.cend(); ++it) {
        const db::Transform *t = it.value().transform();
        if (!t) {
            stato.insert(it.key(), it.value());
            continue;
        }
        const db::Value per = t->operands->first();
        // A field the cart lacks starts from integer 0, so a first increment of 1.5 on subTotale2
        // leaves 1.5.
        const db::Value prima = stato.value(it.key(), db::Value(qint64(0)));
        // Two integers stay an integer, as units do (35 + 35 = 70). One double on either side
        // makes the sum a double, as prices need.
        if (per.kind() == db::Value::Kind::Integer && prima.kind() == db::Value::Kind::Integer)
            stato.insert(it.key(), db::Value(prima.toInteger() + per.toInteger()));
        else
            stato.insert(it.key(), db::Value(prima.toDouble() + per.toDouble()));
    }
}

App2CarrelloRecord carrello(const db::Map &stato) {
    return App2CarrelloRecord::getDocumentFromData(stato, kCarrello).value();
}

// The name doubles as the document id, so two dishes of one test need different names to be
// different documents. The menu day is 10 March, the day after the 9 March on which the tests
// place their orders.
App2MenuRecord piatto(const QString &nome, const QString &categoria, double prezzo, qint64 unita) {
    db::Map d{{QStringLiteral("name"), nome},
              {QStringLiteral("categoria"), categoria},
              {QStringLiteral("price"), prezzo},
              {QStringLiteral("numeroUnita"), unita},
              {QStringLiteral("dataMenu"), roma(2026, 3, 10, 13)},
              {QStringLiteral("dataTakeaway"), roma(2026, 3, 10, 9)}};
    return App2MenuRecord::getDocumentFromData(
               d, db::DocumentReference(QStringLiteral("app2Menu/") + nome))
        .value();
}

// The limit is 90 units and is inclusive: 89 still books into subTotale, 90 already into
// subTotale2. A cart without a unit count is treated like one below the limit.
TEST(RegoleCarrello, AllowanceRuleByUnitsAsLastRead) {
    struct Caso {
        const char *nome;
        std::optional<qint64> unita;
        VoceAddebito voce;
    } casi[] = {
        {"absent counts as below", std::nullopt, VoceAddebito::subTotale},
        {"85 units", 85, VoceAddebito::subTotale},
        {"89 units", 89, VoceAddebito::subTotale},
        {"exactly 90", 90, VoceAddebito::subTotale2},
        {"over 90", 105, VoceAddebito::subTotale2},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(voceAddebito(c.unita), c.voce) << c.nome;

    // On a cart: the price and the units go as increments, the price into one bucket only.
    const QDateTime adesso = roma(2026, 3, 9, 10);
    // The cart's units before the order pick the bucket, and the dish's own 20 are only added.
    // Starting at 90, the price of 3.00 therefore goes to subTotale2.
    db::Map a90{{QStringLiteral("totaleUnita"), qint64(90)}};
    const db::Map su90 = aggiornamentoCarrelloOrdine(carrello(a90), 3.0, 20, adesso);
    EXPECT_DOUBLE_EQ(quantoIncrementa(su90, "subTotale2"), 3.0);
    // The other bucket must be missing from the update altogether, which shows the price is booked
    // once.
    EXPECT_FALSE(su90.contains(QStringLiteral("subTotale")));
    EXPECT_EQ(quantoIncrementa(su90, "conteggioProdotti"), 1);
    EXPECT_EQ(quantoIncrementa(su90, "totaleUnita"), 20);
    EXPECT_EQ(su90.value(QStringLiteral("orarioUltimoAgg")).toDateTime(), adesso);
    // An empty cart has no totaleUnita, so this covers the absent case through the record and not
    // just through voceAddebito.
    const db::Map senza = aggiornamentoCarrelloOrdine(carrello({}), 1.5, 0, adesso);
    EXPECT_DOUBLE_EQ(quantoIncrementa(senza, "subTotale"), 1.5);
    EXPECT_FALSE(senza.contains(QStringLiteral("subTotale2")));
}

// Primo, Secondo and Contorno reach 85 units; the Dolce crossing 90 is still
// subsidised; a Bevande ordered after that is booked in full.
TEST(RegoleCarrello, WorkedExampleThroughOneBatchPerOrder) {
    // Each pass orders one dish against the cart left by the pass before. The units read are 0,
    // 35, 70, 85 and 105, so the Torta is judged at 85 and only the Acqua finds the cart at 90 or
    // more.
    const QDateTime adesso = roma(2026, 3, 9, 10);
    UtenteOrdine u{db::DocumentReference(QStringLiteral("users/u1")), 7,
                   QStringLiteral("Anna Neri"), QStringLiteral("Acme"),
                   QStringLiteral("anna@example.com")};
    const QList<App2MenuRecord> piatti = {
        piatto(QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35),
        piatto(QStringLiteral("Pollo"), QStringLiteral("Secondo"), 6.0, 35),
        piatto(QStringLiteral("Insalata"), QStringLiteral("Contorno"), 2.0, 15),
        piatto(QStringLiteral("Torta"), QStringLiteral("Dolce"), 3.0, 20),
        piatto(QStringLiteral("Acqua"), QStringLiteral("Bevande"), 1.5, 0)};
    // Empty until the first order has made the cart; from then on it stands for the stored
    // document.
    std::optional<db::Map> stato;
    for (const App2MenuRecord &p : piatti) {
        db::WriteBatch batch;
        OrdineDaScrivere o{p,           u, QStringLiteral("K1"), adesso, std::nullopt, std::nullopt,
                           std::nullopt};
        // The first order passes no cart, which makes preparaOrdine create one. Later orders pass
        // the state built up so far and must get an update.
        if (stato)
            o.carrello = carrello(*stato);
        preparaOrdine(batch, o);
        // The writes come in a fixed order: line, cart, counter, entry. The size is asserted first
        // because the cart is then taken by its index, 1.
        ASSERT_EQ(batch.writes().size(), 4);
        const auto &scrittura = batch.writes()[1];
        if (!stato) {
            ASSERT_EQ(scrittura.type, db::WriteBatch::Write::Type::Set);
            // A Set holds the whole document, so its data become the cart as they are. They have
            // to be plain values, since the next increments are added to them.
            stato = scrittura.data;
            // A new cart leaves out what has no value yet. The bucket for full prices appears only
            // when an increment first creates it, here with the Acqua.
            EXPECT_FALSE(stato->contains(QStringLiteral("subTotale2")));
            EXPECT_FALSE(stato->contains(QStringLiteral("takeaway")));
            EXPECT_FALSE(stato->contains(QStringLiteral("orarioUltimoAgg")));
            EXPECT_EQ(stato->value(QStringLiteral("statoCarrello")).toInteger(), 0);
        } else {
            // An existing cart must be updated in place. A Set here would carry only this order
            // and lose the sums of the earlier ones.
            ASSERT_EQ(scrittura.type, db::WriteBatch::Write::Type::Update);
            ASSERT_EQ(scrittura.reference, kCarrello);
            // An update lists its fields as pairs of path and value, so they are copied into a map
            // that applica can read.
            db::Map agg;
            for (auto it = scrittura.updates.cbegin(); it != scrittura.updates.cend(); ++it)
                agg.insert(it->first.toString(), it->second);
            applica(*stato, agg);
        }
    }
    const App2CarrelloRecord finale = carrello(*stato);
    // Units: 35 + 35 + 15 + 20 + 0 = 105. subTotale: 5 + 6 + 2 + 3 = 16.00, with the Torta still
    // in it. subTotale2 holds just the Acqua's 1.50.
    EXPECT_EQ(finale.totaleUnita(), 105);
    EXPECT_DOUBLE_EQ(finale.subTotale(), 16.0);
    EXPECT_DOUBLE_EQ(finale.subTotale2(), 1.5);
    EXPECT_EQ(finale.conteggioProdotti(), 5);
    // A tenth of the subsidised 16.00 is 1.60, and the 1.50 is added in full: 3.10. The tolerance
    // absorbs the rounding of decimal fractions in doubles.
    EXPECT_NEAR(importiCarrello(finale).totale, 3.10, 1e-9);
}

// With no cart, counter or entry passed in, one order creates all of them beside the line, so the
// starting value of each field can be read from the batch.
TEST(RegoleCarrello, NewLineCartCounterAndEntryFields) {
    const QDateTime adesso = roma(2026, 3, 9, 10);
    UtenteOrdine u{db::DocumentReference(QStringLiteral("users/u1")), 3, QStringLiteral("Anna"),
                   QStringLiteral("Acme"), QStringLiteral("anna@example.com")};
    // No name, no price, no category: "n", 0 and "".
    const App2MenuRecord vuoto =
        App2MenuRecord::getDocumentFromData({{QStringLiteral("name"), QStringLiteral("")}},
                                            db::DocumentReference(QStringLiteral("app2Menu/x")))
            .value();
    db::WriteBatch batch;
    const RigaPreparata riga = preparaOrdine(
        batch, {vuoto, u, QStringLiteral("K1"), adesso, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_EQ(batch.writes().size(), 4);
    // The returned line is the first write of the batch: same reference here, same data further
    // down. Checks on riga.dati thus hold for what is written.
    EXPECT_EQ(batch.writes()[0].reference, riga.riferimento);
    EXPECT_EQ(riga.dati.value(QStringLiteral("nome")).toString(), QStringLiteral("n"));
    EXPECT_EQ(riga.dati.value(QStringLiteral("prezzo")), db::Value(0.0));
    EXPECT_EQ(riga.dati.value(QStringLiteral("categoria")).toString(), QString());
    EXPECT_EQ(riga.dati.value(QStringLiteral("numIdUser")), db::Value(qint64(3)));
    EXPECT_EQ(riga.dati.value(QStringLiteral("quantita")), db::Value(qint64(1)));
    // The line keeps a reference to the dish it was ordered from, next to its own copy of name,
    // price and category.
    EXPECT_EQ(riga.dati.value(QStringLiteral("menuRifRef")).referencePath(),
              QStringLiteral("app2Menu/x"));
    // A new counter starts at quantity 1, since it already counts this line. Its name falls back
    // to "n" just as the line's does.
    const db::Map contatore = batch.writes()[2].data;
    EXPECT_EQ(contatore.value(QStringLiteral("nome")).toString(), QStringLiteral("n"));
    EXPECT_EQ(contatore.value(QStringLiteral("quantita")), db::Value(qint64(1)));
    // Cart and counter name the line they count, and the line them, for the
    // cloud rules.
    for (int i : {1, 2})
        EXPECT_EQ(batch.writes()[i].data.value(QString::fromLatin1(kCampoRigaAggiornamento)),
                  db::Value(riga.riferimento.id()));
    EXPECT_EQ(batch.writes()[0].data, riga.dati);
    // The line stores the ids of a cart and a counter created in the same batch, so those ids must
    // exist before anything is committed.
    EXPECT_EQ(riga.dati.value(QString::fromLatin1(kCampoIdCarrello)),
              db::Value(batch.writes()[1].reference.id()));
    EXPECT_EQ(riga.dati.value(QString::fromLatin1(kCampoIdContatore)),
              db::Value(batch.writes()[2].reference.id()));
    // The own entry, made once per company and number.
    EXPECT_EQ(batch.writes()[3].reference.path(), QStringLiteral("infoUtenti/Acme_3"));
    const db::Map voce = batch.writes()[3].data;
    EXPECT_EQ(voce.value(QStringLiteral("azienda")).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(voce.value(QStringLiteral("email")).toString(), QStringLiteral("anna@example.com"));

    EXPECT_EQ(voce.value(QStringLiteral("idUtente")), db::Value(qint64(3)));
    // Without a number the line carries 0 and no entry is written.
    u.numero = 0;
    db::WriteBatch senza;
    const RigaPreparata zero = preparaOrdine(
        senza, {vuoto, u, QStringLiteral("K1"), adesso, std::nullopt, std::nullopt, std::nullopt});
    // Line, cart and counter are still written. Only the entry drops out, as its id is built from
    // the number.
    EXPECT_EQ(senza.writes().size(), 3);
    EXPECT_EQ(zero.dati.value(QStringLiteral("numIdUser")), db::Value(qint64(0)));

    // Existing counter and entry are updated, the counter by an increment.
    EXPECT_EQ(quantoIncrementa(aggiornamentoContatoreOrdine(adesso), "quantita"), 1);
    const db::Map info = aggiornamentoVoceInfo(u, adesso);
    // Updating an entry touches these two fields alone. Company and number, which make up its
    // path, are not written again.
    EXPECT_EQ(info.keys(), (QStringList{QStringLiteral("email"), QStringLiteral("ultimoAccesso")}));
}

// The line and a new cart carry the orderer's company; a cart made before
// carts carried it gets it with the next order, one that has it keeps it.
TEST(RegoleCarrello, LineAndCartCarryTheOrderersCompany) {
    const QDateTime adesso = roma(2026, 3, 9, 10);
    const UtenteOrdine u{db::DocumentReference(QStringLiteral("users/u1")), 3,
                         QStringLiteral("Anna"), QStringLiteral("Acme"),
                         QStringLiteral("anna@example.com")};
    const App2MenuRecord p = piatto(QStringLiteral("Pasta"), QStringLiteral("Primo"), 5.0, 35);
    const auto aziendaScritta = [](const db::WriteBatch::Write &w) {
        if (w.type != db::WriteBatch::Write::Type::Update)
            return w.data.value(QStringLiteral("azienda")).toString();
        for (auto it = w.updates.cbegin(); it != w.updates.cend(); ++it)
            if (it->first.toString() == QLatin1String("azienda"))
                return it->second.toString();
        return QStringLiteral("<none>");
    };
    struct Caso {
        const char *nome;
        std::optional<db::Map> carrelloLetto;
        QString aziendaCarrello;
    } casi[] = {
        {"new cart", std::nullopt, QStringLiteral("Acme")},
        {"cart without company", db::Map{{QStringLiteral("totaleUnita"), qint64(10)}},
         QStringLiteral("Acme")},
        {"cart with company",
         db::Map{{QStringLiteral("azienda"), QStringLiteral("Acme")},
                 {QStringLiteral("totaleUnita"), qint64(10)}},
         QStringLiteral("<none>")},
    };
    for (const Caso &c : casi) {
        db::WriteBatch batch;
        OrdineDaScrivere o{p,           u, QStringLiteral("K2"), adesso, std::nullopt, std::nullopt,
                           std::nullopt};
        // Left unset for the new cart, so that case goes through creation and the other two
        // through an update.
        if (c.carrelloLetto)
            o.carrello = carrello(*c.carrelloLetto);
        const RigaPreparata riga = preparaOrdine(batch, o);
        ASSERT_EQ(batch.writes().size(), 4) << c.nome;
        EXPECT_EQ(riga.dati.value(QStringLiteral("azienda")).toString(), QStringLiteral("Acme"))
            << c.nome;
        EXPECT_EQ(aziendaScritta(batch.writes()[1]), c.aziendaCarrello) << c.nome;
        // The line names the cart it changes, an existing one too.
        EXPECT_EQ(riga.dati.value(QString::fromLatin1(kCampoIdCarrello)),
                  db::Value(batch.writes()[1].reference.id()))
            << c.nome;
        // Comparing the line's cart id with the batch shows only that the two agree. This shows
        // that they agree on the cart that was read.
        if (c.carrelloLetto) {
            EXPECT_EQ(batch.writes()[1].reference, kCarrello) << c.nome;
        }
    }
    EXPECT_EQ(aziendaCarrello(carrello({{QStringLiteral("azienda"), QStringLiteral("Beta")}})),
              QStringLiteral("Beta"));
    // A cart without the field reads as an empty company, not as an error.
    EXPECT_EQ(aziendaCarrello(carrello({})), QString());
    // No company on the account: nothing is written for it.
    UtenteOrdine senza = u;
    // An account with no company must leave the key out of both line and cart. A stored empty
    // string would fail these checks, since contains() looks for the key.
    senza.azienda.clear();
    db::WriteBatch batch;
    const RigaPreparata riga = preparaOrdine(
        batch, {p, senza, QStringLiteral("K2"), adesso, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(riga.dati.contains(QStringLiteral("azienda")));
    EXPECT_FALSE(batch.writes()[1].data.contains(QStringLiteral("azienda")));
}

// Cancelling takes the price out of subTotale2 first and goes to subTotale only for what does not
// fit. The cart does not record which bucket a line was booked into, so the amounts decide.
TEST(RegoleCarrello, ReversalRuleItsTwoCases) {
    const QDateTime adesso = roma(2026, 3, 9, 10);
    const db::Map stato{{QStringLiteral("subTotale"), 16.0},
                        {QStringLiteral("subTotale2"), 1.5},
                        {QStringLiteral("totaleUnita"), qint64(105)},
                        {QStringLiteral("conteggioProdotti"), qint64(5)}};
    // 6.00 is more than subTotale2: both buckets are computed.
    const db::Map sei = aggiornamentoCarrelloAnnullo(carrello(stato), 6.0, 35, adesso);
    // subTotale2 gives its whole 1.50 and subTotale the other 4.50, so 16.00 becomes 11.50. Both
    // are written as final values worked out from the cart as read, while units and product count
    // remain increments.
    EXPECT_EQ(sei.value(QStringLiteral("subTotale2")), db::Value(0.0));
    EXPECT_EQ(sei.value(QStringLiteral("subTotale")), db::Value(11.5));
    EXPECT_EQ(quantoIncrementa(sei, "totaleUnita"), -35);
    EXPECT_EQ(quantoIncrementa(sei, "conteggioProdotti"), -1);
    // 1.50 fits in subTotale2: an increment of -1.50 there, subTotale untouched.
    const db::Map unoCinquanta = aggiornamentoCarrelloAnnullo(carrello(stato), 1.5, 0, adesso);
    EXPECT_DOUBLE_EQ(quantoIncrementa(unoCinquanta, "subTotale2"), -1.5);
    EXPECT_FALSE(unoCinquanta.contains(QStringLiteral("subTotale")));
    // Folding the increment into a copy of the cart checks the outcome as well as the update: 1.50
    // - 1.50 leaves 0.00, and subTotale stays at 16.00.
    db::Map dopo = stato;
    applica(dopo, unoCinquanta);
    EXPECT_DOUBLE_EQ(carrello(dopo).subTotale2(), 0.0);
    EXPECT_DOUBLE_EQ(carrello(dopo).subTotale(), 16.0);
    // No subTotale2 at all: subTotale drops by the price.
    const db::Map solo{{QStringLiteral("subTotale"), 5.0}};
    // The missing bucket counts as 0, so 5.00 does not fit in it and the case with computed values
    // applies: 5.00 - 5.00 = 0.00.
    EXPECT_EQ(aggiornamentoCarrelloAnnullo(carrello(solo), 5.0, 35, adesso)
                  .value(QStringLiteral("subTotale")),
              db::Value(0.0));

    // The batch: the line touched first (a line already gone fails it whole),
    // the counter down by one, the cart, the line deleted.
    const App2OrdiniRecord riga =
        App2OrdiniRecord::getDocumentFromData({{QStringLiteral("prezzo"), 6.0}},
                                              db::DocumentReference(QStringLiteral("app2Ordini/r")))
            .value();
    const App2OrdiniRaggruppatiRecord contatore =
        App2OrdiniRaggruppatiRecord::getDocumentFromData(
            {}, db::DocumentReference(QStringLiteral("app2OrdiniRaggruppati/g")))
            .value();
    db::WriteBatch batch;
    preparaAnnullo(batch, riga, carrello(stato), contatore, adesso);
    ASSERT_EQ(batch.writes().size(), 4);
    // The line's reference shows up twice, touched in the first write and deleted in the last. The
    // order matters, because a touch after the delete would find no line.
    EXPECT_EQ(batch.writes()[0].reference, riga.reference());
    EXPECT_EQ(batch.writes()[1].reference, contatore.reference());
    EXPECT_EQ(batch.writes()[2].reference, kCarrello);
    EXPECT_EQ(batch.writes()[3].type, db::WriteBatch::Write::Type::Delete);
    EXPECT_EQ(batch.writes()[3].reference, riga.reference());
    // Counter and cart name the line deleted with them.
    for (int i : {1, 2}) {
        // Both writes change existing documents, so their fields are in updates and have to be
        // searched for by name.
        const db::FieldUpdates &campi = batch.writes()[i].updates;
        const auto nominata = std::find_if(campi.cbegin(), campi.cend(), [](const auto &c) {
            return c.first.toString() == QLatin1String(kCampoRigaAggiornamento);
        });
        ASSERT_NE(nominata, campi.cend()) << i;
        // "r" is the last part of the path app2Ordini/r, the id of the line being cancelled.
        EXPECT_EQ(nominata->second, db::Value(QStringLiteral("r"))) << i;
    }
}

// One cart is followed with takeaway off, on and off again, so each step starts from the state the
// step before left.
TEST(RegoleCarrello, AmountRowsAndTakeawayToggles) {
    db::Map stato{{QStringLiteral("subTotale"), 4.5}};
    ImportiCarrello i = importiCarrello(carrello(stato));
    EXPECT_DOUBLE_EQ(i.subTotale, 4.5);
    EXPECT_DOUBLE_EQ(i.takeaway, 0.0);
    // The subsidised part costs a tenth: 4.50 gives 0.45. With no subTotale2, nothing is owed at
    // full price and the total is the same 0.45.
    EXPECT_DOUBLE_EQ(i.contributo, 0.45);
    EXPECT_DOUBLE_EQ(i.senzaContributo, 0.0);
    EXPECT_DOUBLE_EQ(i.totale, 0.45);
    // Takeaway adds 1.00 in full, not a tenth of it: 0.45 + 1.00 = 1.45. It counts within
    // contributo and leaves senzaContributo alone.
    applica(stato, campiTakeaway(true));
    EXPECT_EQ(stato.value(QStringLiteral("statoCarrello")), db::Value(qint64(3)));
    i = importiCarrello(carrello(stato));
    EXPECT_DOUBLE_EQ(i.takeaway, 1.0);
    EXPECT_DOUBLE_EQ(i.contributo, 1.45);
    EXPECT_DOUBLE_EQ(i.totale, 1.45);
    // Switching off must undo both fields. A takeaway amount left behind would keep adding 1.00 to
    // the total.
    applica(stato, campiTakeaway(false));
    EXPECT_EQ(stato.value(QStringLiteral("statoCarrello")), db::Value(qint64(0)));
    EXPECT_EQ(stato.value(QStringLiteral("takeaway")), db::Value(0.0));
    // The meal list's cart total: 5.00 subsidised gives 0.50.
    EXPECT_DOUBLE_EQ(importiCarrello(carrello({{QStringLiteral("subTotale"), 5.0}})).totale, 0.5);
}

// The limits differ at the exact moment: cancelling and takeaway end when their time is reached,
// while ordering is still open at that very instant.
TEST(RegoleCarrello, TimeRules) {
    struct Annulla {
        const char *nome;
        QDateTime adesso;
        QDateTime inizioGiorno;
        bool offerto;
    } annulli[] = {
        {"today", roma(2026, 3, 9, 8), roma(2026, 3, 9), false},
        {"past day", roma(2026, 3, 9, 8), roma(2026, 3, 6), false},
        {"tomorrow, in the evening", roma(2026, 3, 9, 23, 59), roma(2026, 3, 10), true},
        {"tomorrow, at midnight", roma(2026, 3, 10), roma(2026, 3, 10), false},
        // The night the clocks go forward: the next day still starts at its own midnight.
        {"after the clock change", roma(2026, 3, 29, 23, 30), roma(2026, 3, 30), true},
        {"after the clock change, past", roma(2026, 3, 30, 0, 30), roma(2026, 3, 30), false},
    };
    // Cancelling is offered only strictly before the day begins: 23:59 the evening before is in
    // time, 00:00 is too late.
    for (const Annulla &a : annulli)
        EXPECT_EQ(annullaOfferto(a.adesso, a.inizioGiorno), a.offerto) << a.nome;

    db::Map conLimite{{QStringLiteral("dataTakeaway"), roma(2026, 3, 10, 9)}};
    // One minute before the 9:00 limit takeaway is offered, at 9:00 it is not. A cart with no
    // limit stored gets no offer at all, however early it is.
    EXPECT_TRUE(takeawayOfferto(carrello(conLimite), roma(2026, 3, 10, 8, 59)));
    EXPECT_FALSE(takeawayOfferto(carrello(conLimite), roma(2026, 3, 10, 9)));
    EXPECT_FALSE(takeawayOfferto(carrello({}), roma(2026, 3, 1)));

    db::Map d{{QStringLiteral("dataOrdinabile"), roma(2026, 3, 9, 14)}};
    const App2MenuRecord p =
        App2MenuRecord::getDocumentFromData(d, db::DocumentReference(QStringLiteral("app2Menu/p")))
            .value();
    // dataOrdinabile is the last moment that still counts: 14:00:00 passes and 14:00:01 does not.
    EXPECT_TRUE(ordinabileAdesso(p, roma(2026, 3, 9, 14)));
    EXPECT_FALSE(ordinabileAdesso(p, roma(2026, 3, 9, 14).addSecs(1)));
}

} // namespace
} // namespace orv
