/*
 * Drives the request sheets the way a user would and holds the test body shared by their tables. A
 * test signs in, opens a sheet, answers its pickers by widget name and reads back labels, calls
 * and messages. The opened sheet is kept as a coroutine task, and it counts as open until that
 * task finishes. The parametrised test runs these steps in that order for one table row.
 */
#include "tests/app/componenti_time/fogli_test.h"

#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "platform/core/clock.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

namespace orv::test {

// The spaces around the first name are deliberate input for the tests that check the sent name.
QVariantMap FogliRichiestaTest::dipendente(const QVariantMap &modifiche) {
    QVariantMap campi{{QStringLiteral("numeroID"), 57},
                      {QStringLiteral("name"), QStringLiteral(" Anna ")},
                      {QStringLiteral("surname"), QStringLiteral("Rossi")},
                      {QStringLiteral("azienda"), QStringLiteral("Acme")},
                      {QStringLiteral("grado"), 1},
                      {QStringLiteral("superiore"), QStringLiteral("Carla Capo")},
                      {QStringLiteral("superioreEmail"), QStringLiteral("capo@example.com")},
                      {QStringLiteral("quadro"), QStringLiteral("Mario Quadro")},
                      {QStringLiteral("quadroEmail"), QStringLiteral("quadro@example.com")},
                      {QStringLiteral("privacy"), true}};
    for (auto it = modifiche.begin(); it != modifiche.end(); ++it) {
        // Validity decides, not truth: a numeroID of 0 is stored as 0, while an empty QVariant
        // drops the key.
        if (it->isValid())
            campi.insert(it.key(), *it);
        else
            campi.remove(it.key());
    }
    return campi;
}

// The account must exist before the program starts and signs in with it.
void FogliRichiestaTest::entra(const QVariantMap &campi) {
    account(QStringLiteral("anna@example.com"), campi);
    avvia();
    accedi(QStringLiteral("anna@example.com"));
}

void FogliRichiestaTest::apri(QWidget *foglio) {
    // Keeps the task alive for foglioAperto(); opening another sheet replaces the previous task.
    m_foglio.emplace(apriFoglioRichiesta(paginaCorrente(), foglio));
    settle();
}

QCalendarWidget *FogliRichiestaTest::calendario() const {
    return trova<QCalendarWidget>(QStringLiteral("date_picker_calendar"));
}

void FogliRichiestaTest::scegliGiorno(QDate giorno) {
    QCalendarWidget *c = calendario();
    ASSERT_TRUE(c) << "no date picker shown";
    // The check stops a test from pressing OK on a day the picker does not allow, which a user
    // could not choose. Like any assertion in a helper, it leaves only this function.
    ASSERT_TRUE(giorno >= c->minimumDate() && giorno <= c->maximumDate())
        << giorno.toString(Qt::ISODate).toStdString() << " not offered";
    c->setSelectedDate(giorno);
    clicca(QStringLiteral("date_picker_ok"));
}

void FogliRichiestaTest::scegliOra(QTime ora) {
    auto *edit = trova<QTimeEdit>(QStringLiteral("time_picker_edit"));
    ASSERT_TRUE(edit) << "no time picker shown";
    edit->setTime(ora);
    clicca(QStringLiteral("time_picker_ok"));
}

void FogliRichiestaTest::giorno(const QString &bottone, QDate d) {
    clicca(bottone);
    scegliGiorno(d);
}

void FogliRichiestaTest::giornoAnnullato(const QString &bottone) {
    clicca(bottone);
    clicca(QStringLiteral("date_picker_cancel"));
}

// The time picker appears only after the day is confirmed, so the two answers must come in this
// order.
void FogliRichiestaTest::momento(const QString &bottone, QDate d, QTime o) {
    clicca(bottone);
    scegliGiorno(d);
    scegliOra(o);
}

void FogliRichiestaTest::oraAnnullata(const QString &bottone, QDate d) {
    clicca(bottone);
    scegliGiorno(d);
    clicca(QStringLiteral("time_picker_cancel"));
}

void FogliRichiestaTest::ora(const QString &bottone, QTime o) {
    clicca(bottone);
    scegliOra(o);
}

void FogliRichiestaTest::soloOraAnnullata(const QString &bottone) {
    clicca(bottone);
    clicca(QStringLiteral("time_picker_cancel"));
}

// Returns an empty string for a missing widget or one of another kind, so an empty result does not
// prove that the widget exists.
QString FogliRichiestaTest::testo(const QString &nome) const {
    QWidget *w = trova(nome);
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    return {};
}

// False covers both a disabled widget and one that is not there.
bool FogliRichiestaTest::attivo(const QString &nome) const {
    QWidget *w = trova(nome);
    return w && w->isEnabled();
}

PaginaTest::Chiamata FogliRichiestaTest::unicaChiamata(const QString &funzione) const {
    const QList<Chiamata> fatte = chiamate(funzione);
    // A non-fatal check, since a fatal one cannot be used in a function that returns a value. With
    // no calls the caller gets an empty Chiamata instead of reading from an empty list.
    EXPECT_EQ(fatte.size(), 1) << funzione.toStdString();
    return fatte.isEmpty() ? Chiamata{} : fatte.last();
}

void FogliRichiestaTest::adesso(QDate giorno, QTime ora) {
    // The clock is set in UTC: 11:22 in Rome on 15 January is stored as 10:22.
    m_clock.setNow(QDateTime(giorno, ora, core::romeTimeZone()).toUTC());
}

TEST_P(CasiFoglio, SendsWhatTheUserChoseOrRefuses) {
    const CasoFoglio &caso = GetParam();
    const functions::CallResult risposta =
        caso.risposta.value_or(functions::CallResult::success(QJsonObject{}));
    rispondi(caso.funzione, [risposta](const QJsonObject &) { return Risposta{risposta}; });
    // The lists are written before sign-in, so they are in place when the sheet opens.
    if (!caso.liste.isEmpty())
        scrivi(QStringLiteral("liste/l1"), caso.liste);
    entra(dipendente(caso.modifiche));
    apri(caso.foglio());
    caso.passi(*this);
    // Holds for refused rows too: the button is active and the refusal comes from pressing it.
    ASSERT_TRUE(attivo(QStringLiteral("foglio_invia")));
    clicca(QStringLiteral("foglio_invia"));
    if (caso.inviati.isEmpty()) {
        EXPECT_TRUE(chiamate(caso.funzione).isEmpty());
    } else {
        const QJsonObject args = unicaChiamata(caso.funzione).args;
        // Only the listed arguments are compared, so a row names just what it is about; an
        // argument that was not sent differs from any expected value and fails.
        for (auto it = caso.inviati.begin(); it != caso.inviati.end(); ++it)
            EXPECT_TRUE(args.value(it.key()) == it.value())
                << it.key().toStdString() << ": "
                << args.value(it.key()).toVariant().toString().toStdString() << " instead of "
                << it.value().toVariant().toString().toStdString();
        for (const QString &chiave : caso.assenti)
            EXPECT_FALSE(args.contains(chiave)) << chiave.toStdString();
    }
    EXPECT_EQ(messaggio(), caso.messaggio);
    EXPECT_EQ(foglioAperto(), caso.resta);
}

} // namespace orv::test
