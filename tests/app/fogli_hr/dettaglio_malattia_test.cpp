/*
 * Exercises the sheet that shows a sickness absence and saves its protocol number through the
 * aggiornaProtocolloAssenza call. SetUp() stores the absence m1 and a reply that returns the
 * number it was sent; the tests then open the sheet by document id, edit the field and compare
 * call arguments, messages and whether the sheet closed. Missing fields, unknown ids and failed
 * reads are covered too.
 */
#include "tests/app/fogli_hr/fogli_hr_test.h"
#include "time_utenti/malattia/sheet_dettaglio_malattia.h"

#include <QLineEdit>

namespace orv::test {
namespace {

class DettaglioMalattiaTest : public FogliHRTest {
protected:
    void SetUp() override {
        FogliHRTest::SetUp();
        rispondi(QStringLiteral("aggiornaProtocolloAssenza"), [](const QJsonObject &args) {
            return successo(QJsonObject{{"numeroProtocollo", args.value("numeroProtocollo")}});
        });
        scrivi(QStringLiteral("assenzeGiustificate/m1"), {{"dataInizio", roma(2025, 3, 3)},
                                                          {"dataFine", roma(2025, 3, 5, 23, 59)},
                                                          {"note", "certificato medico"},
                                                          {"numeroProtocollo", "12/A"}});
        entraComeHR();
    }
    // Returns a marker text when the field is not on screen, so a missing field cannot pass for an
    // empty one.
    QString campo() const {
        auto *c = trova<QLineEdit>(QStringLiteral("campo_protocollo"));
        return c ? c->text() : QStringLiteral("<none>");
    }
};

TEST_F(DettaglioMalattiaTest, ShowsTheAbsenceAndSavesATrimmedNumber) {
    apriMalattia(new SheetDettaglioMalattia(QStringLiteral("m1")));
    // The end is stored as 23:59 in Rome on the 5th and must still be shown as that day.
    EXPECT_EQ(testo(QStringLiteral("malattia_periodo")),
              QStringLiteral("Dal 03/03/2025 al 05/03/2025"));
    EXPECT_EQ(testo(QStringLiteral("malattia_note")), QStringLiteral("Note: certificato medico"));
    EXPECT_EQ(campo(), QStringLiteral("12/A"));
    salvaPng(QStringLiteral("foglio_dettaglio_malattia"));
    digita(QStringLiteral("campo_protocollo"), QStringLiteral("  99/B "));
    clicca(QStringLiteral("salva_protocollo"));
    ASSERT_TRUE(attendiChiusura());
    // Stops the test unless there is exactly one call, since first() needs a list that is not
    // empty.
    ASSERT_EQ(chiamate("aggiornaProtocolloAssenza").size(), 1);
    const QJsonObject args = chiamate("aggiornaProtocolloAssenza").first().args;
    EXPECT_EQ(args.value("richiestaDocumentId").toString(), QStringLiteral("m1"));
    EXPECT_EQ(args.value("numeroProtocollo").toString(), QStringLiteral("99/B"));
    EXPECT_EQ(messaggio(), QStringLiteral("Numero di protocollo salvato"));
}

TEST_F(DettaglioMalattiaTest, RefusedOnTheDeviceOrByTheServer) {
    apriMalattia(new SheetDettaglioMalattia(QStringLiteral("m1")));
    // Three spaces trim to nothing, so the sheet refuses them itself: it stays open and no call is
    // made.
    digita(QStringLiteral("campo_protocollo"), QStringLiteral("   "));
    clicca(QStringLiteral("salva_protocollo"));
    EXPECT_EQ(messaggio(), QStringLiteral("Inserisci il numero di protocollo"));
    EXPECT_FALSE(chiuso());
    // The field takes no 51st character.
    digita(QStringLiteral("campo_protocollo"), QString(51, QLatin1Char('7')));
    EXPECT_EQ(campo(), QString(50, QLatin1Char('7')));
    EXPECT_TRUE(chiamate("aggiornaProtocolloAssenza").isEmpty());

    // Takes the place of the reply given in SetUp() for the save that follows, which sends the
    // fifty sevens.
    rispondi(QStringLiteral("aggiornaProtocolloAssenza"), [](const QJsonObject &) {
        return fallimento("permission-denied", "Non autorizzato");
    });
    clicca(QStringLiteral("salva_protocollo"));
    // Unlike the refusal on the device, one from the server closes the sheet; its text follows the
    // prefix in the message.
    ASSERT_TRUE(attendiChiusura());
    EXPECT_EQ(messaggio(), QStringLiteral("Salvataggio fallito: Non autorizzato"));
}

TEST_F(DettaglioMalattiaTest, MissingPartsAndAFailedRead) {
    // A start without an end: the period is left out altogether, not shown by half, while the
    // protocol field is present and empty.
    scrivi(QStringLiteral("assenzeGiustificate/m2"), {{"dataInizio", roma(2025, 3, 3)}});
    apriMalattia(new SheetDettaglioMalattia(QStringLiteral("m2")));
    EXPECT_FALSE(trova(QStringLiteral("malattia_periodo")));
    EXPECT_FALSE(trova(QStringLiteral("malattia_note")));
    EXPECT_EQ(campo(), QString());
    chiudiFuori();
    ASSERT_TRUE(attendiChiusura());
    // An id that is not one document of the collection is not looked up.
    for (const char *id : {"assente", "m1/altro/m2"}) {
        SCOPED_TRACE(id);
        apriMalattia(new SheetDettaglioMalattia(QString::fromLatin1(id)));
        EXPECT_EQ(testo(QStringLiteral("malattia_non_trovata")),
                  QStringLiteral("Comunicazione non trovata"));
        chiudiFuori();
        ASSERT_TRUE(attendiChiusura());
    }
    // The absence m1 exists, so a failed read must be reported as an error and not as
    // "Comunicazione non trovata".
    falliscanoLetture(QStringLiteral("unavailable"));
    apriMalattia(new SheetDettaglioMalattia(QStringLiteral("m1")));
    EXPECT_EQ(errore(), QStringLiteral("Errore: lettura non riuscita"));
    // The progress circle must not keep turning once the read has failed.
    EXPECT_FALSE(trova(QStringLiteral("cerchio_avanzamento")));
}

} // namespace
} // namespace orv::test
