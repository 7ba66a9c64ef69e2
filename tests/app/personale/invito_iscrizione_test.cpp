/*
 * Checks how invitations are parsed, how the endpoint's results are read and which arguments a
 * creation sends, all without the staff page. Failures come back in two ways: daMappa and
 * invitiDaRisultato throw ErroreInviti, while esitoAzioneInviti returns a text to show, or nullopt
 * for a plain success. The last test builds the sheet alone, handing it one coroutine for reading
 * and one for acting in place of the server.
 */
#include "amministrazione/inviti_dipendenti/gestisci_inviti.h"
#include "amministrazione/inviti_dipendenti/inviti_dipendenti_sheet.h"
#include "platform/core/clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(InvitoIscrizione, DaMappaDefaultsNumbersAndWrongTypes) {
    const InvitoIscrizione vuoto = InvitoIscrizione::daMappa({});
    EXPECT_EQ(vuoto.id, QString());
    EXPECT_EQ(vuoto.numeroID, 0);
    // A missing expiry becomes midnight of 1 January 2000 in Rome, which is where the "01/01"
    // shown for such rows comes from.
    EXPECT_EQ(vuoto.scadeIl, QDateTime(QDate(2000, 1, 1), QTime(0, 0), core::romeTimeZone()));
    EXPECT_EQ(scadenzaBreve(vuoto), "01/01");

    struct Caso {
        const char *nome;
        QVariant numero;
        qint64 atteso;
    };
    // Fractions are cut towards zero, so -3.9 gives -3 and not -4. A null counts as missing and
    // gives 0, while a number held as text throws, as checked below.
    const Caso casi[] = {
        {"3.9", 3.9, 3}, {"-3.9", -3.9, -3}, {"whole", qint64(42), 42}, {"null", QVariant(), 0}};
    for (const Caso &c : casi)
        EXPECT_EQ(InvitoIscrizione::daMappa({{"numeroID", c.numero}}).numeroID, c.atteso) << c.nome;

    // Text that is no date falls back to the default, whereas a value that is not text at all
    // throws.
    const InvitoIscrizione illeggibile = InvitoIscrizione::daMappa({{"scadeIl", "domani"}});
    EXPECT_EQ(scadenzaBreve(illeggibile), "01/01");
    // 23:30 UTC on 28 March is 00:30 on the 29th in Rome, still one hour ahead, because summer
    // time starts later that night.
    const InvitoIscrizione letto =
        InvitoIscrizione::daMappa({{"scadeIl", "2026-03-28T23:30:00Z"}, {"nome", "Ada"}});
    EXPECT_EQ(scadenzaBreve(letto), "29/03") << "turned into local time";
    EXPECT_EQ(letto.nome, "Ada");

    EXPECT_THROW(InvitoIscrizione::daMappa({{"id", 5}}), ErroreInviti);
    EXPECT_THROW(InvitoIscrizione::daMappa({{"numeroID", "5"}}), ErroreInviti);
    EXPECT_THROW(InvitoIscrizione::daMappa({{"scadeIl", 5}}), ErroreInviti);
}

TEST(GestisciInviti, ReaderAndRunnerReadTheResult) {
    const ResultMap rifiuto{{"success", false}, {"error", "No"}};
    // Written as try and catch instead of EXPECT_THROW so that the message can be checked too;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        invitiDaRisultato(rifiuto);
        ADD_FAILURE() << "a refusal must throw";
    } catch (const ErroreInviti &e) {
        EXPECT_EQ(e.messaggio, "No");
    }
    try {
        invitiDaRisultato(ResultMap{{"success", false}});
        ADD_FAILURE() << "a refusal must throw";
    } catch (const ErroreInviti &e) {
        EXPECT_EQ(e.messaggio, "Lettura degli inviti non riuscita");
    }
    // Success without data is an empty list, not an error. Once "inviti" is present it must be a
    // list of maps: the text "x" and the element 3 both throw.
    EXPECT_TRUE(invitiDaRisultato(ResultMap{{"success", true}}).isEmpty());
    EXPECT_THROW(
        invitiDaRisultato(ResultMap{{"success", true}, {"data", QVariantMap{{"inviti", "x"}}}}),
        ErroreInviti);
    EXPECT_THROW(invitiDaRisultato(ResultMap{{"success", true},
                                             {"data", QVariantMap{{"inviti", QVariantList{3}}}}}),
                 ErroreInviti);

    EXPECT_EQ(esitoAzioneInviti(ResultMap{{"success", true}}), std::nullopt);
    EXPECT_EQ(esitoAzioneInviti(ResultMap{{"success", false}}), "Operazione non riuscita");
    // Only the boolean true counts as success; the text "true" is treated as a refusal and its
    // error is returned.
    EXPECT_EQ(esitoAzioneInviti(ResultMap{{"success", "true"}, {"error", "E"}}), "E");
    // A returned text does not always mean failure: here the action succeeded and the text carries
    // a warning.
    EXPECT_EQ(esitoAzioneInviti(
                  ResultMap{{"success", true}, {"data", QVariantMap{{"warningNumeroID", true}}}}),
              "Invito inviato — ATTENZIONE: il numero ID è già usato in questa azienda");
}

// The creation's arguments go in the order the server reads them; a number
// too long for a whole number is sent as 0.
TEST(InvitiDipendentiSheet, CreaArgumentsInOrder) {
    // Declared before the sheet because the acting coroutine writes to it by reference, so it has
    // to outlive the sheet.
    QList<ResultMap> inviati;
    InvitiDipendentiSheet foglio(
        {"Acme"}, [](QString) -> QCoro::Task<QList<InvitoIscrizione>> { co_return {}; },
        [&inviati](ResultMap a) -> QCoro::Task<std::optional<QString>> {
            inviati << a;
            co_return std::nullopt;
        });
    // Far more than the 19 digits a qint64 can hold, so the conversion fails and 0 is sent.
    foglio.findChild<QLineEdit *>("campoNumeroID")->setText("99999999999999999999999");
    foglio.findChild<QPushButton *>("bottoneInviaInvito")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inviati.isEmpty(); }));
    // This order is not alphabetical, so ResultMap has to keep the order of insertion; a
    // QVariantMap would return its keys sorted.
    EXPECT_EQ(inviati.first().keys(),
              (QStringList{"azione", "azienda", "email", "numeroID", "nome", "cognome"}));
    EXPECT_EQ(inviati.first().value("numeroID"), qint64(0));
}

} // namespace
} // namespace orv
