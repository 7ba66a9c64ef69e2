#include "tests/app/cucina_utenti/mensa_test.h"

#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/util/firestore_util.h"
#include "components/diario_azioni/diario_azioni.h"
#include "platform/prefs/preferences.h"
#include "tessel_flow/router/nav.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

namespace orv::test {

void MensaTest::SetUp() {
    PaginaTest::SetUp();
    DiarioAzioni::reimposta();
    DiarioAzioni::impostaPreferenze(std::make_shared<prefs::MemoryPreferences>());
    m_clock.setNow(roma(oggi(), QTime(10, 0)));
    scrivi(QStringLiteral("cucineAziende/Acme"),
           {{QStringLiteral("cucina"), QStringLiteral("K1")}});
    scrivi(QStringLiteral("cucineAziende/Beta"),
           {{QStringLiteral("cucina"), QStringLiteral("K2")}});
    m_uidAnna = account(kAnna, {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                                {QStringLiteral("numeroID"), 7},
                                {QStringLiteral("name"), QStringLiteral("Anna")},
                                {QStringLiteral("surname"), QStringLiteral("Neri")},
                                {QStringLiteral("grado"), 1},
                                {QStringLiteral("onOff"), true},
                                {QStringLiteral("noTimb"), false},
                                {QStringLiteral("privacy"), true}});
}

void MensaTest::TearDown() {
    PaginaTest::TearDown();
    DiarioAzioni::impostaPreferenze(nullptr);
    DiarioAzioni::reimposta();
}

QDateTime MensaTest::roma(const QDate &giorno, const QTime &ora) {
    return QDateTime(giorno, ora, QTimeZone("Europe/Rome"));
}

void MensaTest::piatto(const QString &id, const QString &nome, const QString &categoria,
                       double prezzo, int unita, const QDate &giorno, const QVariantMap &campi,
                       const QString &cucina) {
    const QDate limite = giorno.addDays(giorno.dayOfWeek() == 1 ? -3 : -1);
    QVariantMap d = {{QStringLiteral("name"), nome},
                     {QStringLiteral("categoria"), categoria},
                     {QStringLiteral("price"), prezzo},
                     {QStringLiteral("numeroUnita"), unita},
                     {QStringLiteral("dataMenu"), roma(giorno, QTime(13, 0))},
                     {QStringLiteral("dataTakeaway"), roma(giorno, QTime(9, 0))},
                     {QStringLiteral("dataOrdinabile"), roma(limite, QTime(14, 0))},
                     {QStringLiteral("ingredienti"), QStringLiteral("Pomodoro e basilico")},
                     {QStringLiteral("abitudiniAlimentari"), QStringLiteral("Onnivoro")},
                     {QStringLiteral("cucina"), cucina}};
    for (auto it = campi.begin(); it != campi.end(); ++it) {
        if (it.value().isValid())
            d.insert(it.key(), it.value());
        else
            d.remove(it.key());
    }
    scrivi(QStringLiteral("app2Menu/") + id, d);
}

QWidget *MensaTest::apri(const QString &rotta, const QString &classe, const QString &parametro,
                         const QString &id) {
    entra();
    QMap<QString, QString> query;
    if (!parametro.isEmpty())
        query.insert(parametro, id);
    m_app->router()->pushNamed(rotta, query);
    EXPECT_TRUE(attendiPagina(classe));
    settle();
    return paginaCorrente();
}

void MensaTest::riga(const QString &id, const QString &nome, double prezzo, int unita,
                     const QDate &giorno, const QString &uid) {
    const QString chi = uid.isEmpty() ? m_uidAnna : uid;
    scrivi(QStringLiteral("app2Ordini/") + id,
           {{QStringLiteral("nome"), nome},
            {QStringLiteral("prezzo"), prezzo},
            {QStringLiteral("numeroUnita"), unita},
            {QStringLiteral("quantita"), 1},
            {QStringLiteral("numIdUser"), 7},
            {QStringLiteral("dataMenu"), roma(giorno, QTime(13, 0))},
            {QStringLiteral("userRifRef"),
             QVariant::fromValue(db::DocumentReference(QStringLiteral("users/") + chi))},
            {QStringLiteral("cucina"), QStringLiteral("K1")}});
}

void MensaTest::carrello(const QString &id, const QVariantMap &campi, const QDate &giorno) {
    QVariantMap d = {{QStringLiteral("dataMenu"), roma(giorno, QTime(13, 0))},
                     {QStringLiteral("dataTakeaway"), roma(giorno, QTime(9, 0))},
                     {QStringLiteral("userRifRef"), QVariant::fromValue(db::DocumentReference(
                                                        QStringLiteral("users/") + m_uidAnna))},
                     {QStringLiteral("numIdUser"), 7},
                     {QStringLiteral("statoCarrello"), 0},
                     {QStringLiteral("cucina"), QStringLiteral("K1")}};
    d.insert(campi);
    scrivi(QStringLiteral("app2Carrello/") + id, d);
}

void MensaTest::contatore(const QString &id, const QString &nome, int quantita,
                          const QDate &giorno) {
    scrivi(QStringLiteral("app2OrdiniRaggruppati/") + id,
           {{QStringLiteral("nome"), nome},
            {QStringLiteral("quantita"), quantita},
            {QStringLiteral("dataMenu"), roma(giorno, QTime(13, 0))},
            {QStringLiteral("cucina"), QStringLiteral("K1")}});
}

void MensaTest::entra() {
    if (m_app)
        return;
    avvia();
    accedi(QString::fromLatin1(kAnna));
}

QList<std::pair<QString, QVariantMap>> MensaTest::documenti(const QString &raccolta) {
    const core::Result<db::QuerySnapshot> snap =
        esegui(m_db->get(db::CollectionReference(raccolta).query()));
    QList<std::pair<QString, QVariantMap>> out;
    if (!snap.ok())
        return out;
    for (const db::DocumentSnapshot &d : snap.value().docs)
        out.append({d.reference().id(), mapFromFirestore(d.data())});
    return out;
}

bool MensaTest::presto(const std::function<bool()> &condizione) {
    return QTest::qWaitFor(condizione, 5000);
}

QVariantMap MensaTest::voceDiario(const QString &azione) {
    QVariantMap trovata;
    const auto cerca = [&] {
        for (const VoceDiario &v : DiarioAzioni::vociSalvate()) {
            if (v.azione() == azione && v.finalizzata())
                trovata = {{QStringLiteral("esito"), v.esito()},
                           {QStringLiteral("dettagli"), v.dettagli()}};
        }
        for (const auto &[id, d] : documenti(QStringLiteral("diagnosticaAzioni"))) {
            if (d.value(QStringLiteral("azione")) == azione)
                trovata = {{QStringLiteral("esito"), d.value(QStringLiteral("esito"))},
                           {QStringLiteral("dettagli"), d.value(QStringLiteral("dettagli"))}};
        }
        return !trovata.isEmpty();
    };
    presto(cerca);
    return trovata;
}

QString MensaTest::testo(const QString &nome) const {
    auto *l = trova<QLabel>(nome);
    return l ? l->text() : QString();
}

} // namespace orv::test
