/*
 * Implements the fixture shared by the tests of the approval pages. SetUp stores one company,
 * three accounts that differ in grade or management level, and a canned answer for the e-mail
 * function. A test then writes its requests, programs the answers it needs, opens a page as one of
 * the accounts and reads back cards, recorded calls or overlay texts. Requests and accounts must
 * use the same address constants, because the tests expect a page to treat a request as the user's
 * own by comparing e-mails.
 */
#include "tests/app/quadri/quadri_test.h"

#include "time_quadri/cornice_quadri.h"
#include "time_quadri/time_quadri_ferie_v2_widget.h"

#include "platform/ui/overlay.h"

#include <QLabel>
#include <QTest>

namespace orv::test {

void QuadriFerieTest::SetUp() {
    PaginaTest::SetUp();
    // The zone is explicit, so the stored instants do not depend on the machine's own zone. Both
    // ends are midnights and the duration counts both days: 5 to 7 March reads as 3.
    m_inizio = QDateTime(QDate(2026, 3, 5), QTime(0, 0), QTimeZone("Europe/Rome"));
    m_fine = QDateTime(QDate(2026, 3, 7), QTime(0, 0), QTimeZone("Europe/Rome"));
    scrivi("liste/acme", {{"azienda", "Acme"},
                          {"aziendeGrup", QStringList{"Acme"}},
                          {"emailHR", "ufficio.hr@acme.it"}});
    m_uid[kCapo] = account(kCapo, {{"azienda", "Acme"},
                                   {"grado", 2},
                                   {"name", "Carla"},
                                   {"surname", "Capo"},
                                   {"privacy", true}});
    m_uid[kQuadro] = account(kQuadro, {{"azienda", "Acme"},
                                       {"grado", 3},
                                       {"name", "Quinto"},
                                       {"surname", "Quadri"},
                                       {"privacy", true}});
    // Same grade as the manager: livelloGestione is what sets this account apart, so changing one
    // of the two accounts must keep that difference.
    m_uid[kHR] = account(
        kHR,
        {{"azienda", "Acme"}, {"grado", 3}, {"livelloGestione", "QuadroHR"}, {"privacy", true}});
    // Without an answer here, a test whose decision sends an e-mail would have no reply to go on
    // with. The calls are still recorded, which is what emailInviate reads.
    rispondi("sendTransactionalEmail", [](const QJsonObject &) {
        return successo(QJsonObject{{"message", "ok"}});
    });
}

// Writes the request and, unless conIndice is false, its index entry under the id prefixed with
// "i": id "a" gives Ferie/a and tutteLeRichieste/ia.
void QuadriFerieTest::ferie(const QString &id, const QVariantMap &campi, bool conIndice) {
    QVariantMap f = {{"nomeUtente", "Mario Rossi"}, {"idUtente", 7},
                     {"inizio", m_inizio},          {"fine", m_fine},
                     {"statoRichiesta", "zero"},    {"livelloRichiesta", 1},
                     {"email", "mario@acme.it"},    {"referenteEmail", kCapo},
                     {"quadroEmail", kQuadro},      {"azienda", "Acme"},
                     {"note", "Matrimonio"}};
    // Overrides go in before either write, so a changed state, level, company or employee number
    // reaches both documents. The index takes its dates from the fixture's members, not from
    // campi. An invalid value is stored here as it is, unlike in conCampi, which removes the
    // field.
    for (auto it = campi.begin(); it != campi.end(); ++it)
        f.insert(it.key(), it.value());
    scrivi("Ferie/" + id, f);
    if (conIndice)
        scrivi("tutteLeRichieste/i" + id, {{"statoRichiesta", f.value("statoRichiesta")},
                                           {"livelloPermesso", f.value("livelloRichiesta")},
                                           {"azienda", f.value("azienda")},
                                           {"inizioFerie", m_inizio},
                                           {"fineFerie", m_fine},
                                           {"IdUtente", f.value("idUtente")},
                                           {"tipoRichiesta", "ferie"}});
}

TimeQuadriFerieV2Widget *QuadriFerieTest::apriPagina(const QString &email) {
    avvia();
    accedi(email);
    m_app->router()->pushNamed("timeQuadriFerieV2");
    EXPECT_TRUE(attendiPagina("orv::TimeQuadriFerieV2Widget"));
    settle();
    // Null when the current page is of another class. The wait above is an EXPECT and does not
    // stop the test, so callers should check the pointer before using it.
    return qobject_cast<TimeQuadriFerieV2Widget *>(paginaCorrente());
}

bool QuadriFerieTest::attendiScheda(const QString &chiave) {
    // The result is taken before settle, so it tells whether the card appeared within 5 s, not
    // whether it is still there afterwards.
    const bool ok = QTest::qWaitFor([&] { return trova(chiave) != nullptr; }, 5000);
    settle();
    return ok;
}

QStringList QuadriFerieTest::emailInviate() const {
    QStringList out;
    for (const Chiamata &c : chiamate("sendTransactionalEmail"))
        out << c.args.value("email").toString() + " | " + c.args.value("soggetto").toString();
    return out;
}

void QuadriFerieTest::sceglieScheda(int indice) {
    clicca("tab_" + QString::number(indice));
    settle();
}

QWidget *QuadriFerieTest::apriRotta(const QString &email, const QString &rotta,
                                    const QString &classe) {
    avvia();
    accedi(email);
    m_app->router()->pushNamed(rotta);
    // `classe` is the full class name with its namespace, as in
    // "orv::TimeQuadriTrasferteV2Widget". The caller casts the returned widget to it.
    EXPECT_TRUE(attendiPagina(classe));
    settle();
    return paginaCorrente();
}

QStringList QuadriFerieTest::testiCaricamento(QWidget *pagina) const {
    QStringList out;
    for (ui::ModalOverlay *o : ui::ModalOverlay::openOverlays(pagina))
        for (QLabel *l : o->findChildren<QLabel *>())
            out << l->text();
    return out;
}

QStringList QuadriFerieTest::ordine(const QString &prefisso) const {
    // findChildren follows the object tree, which need not match the order on screen. Hidden
    // widgets are dropped, then the rest is sorted by global y, comparable even between cards with
    // different parents. With prefix "hrNuovi_", the card "hrNuovi_t100" comes out as "t100".
    QList<QWidget *> schede = m_app->window()->findChildren<QWidget *>();
    schede.removeIf(
        [&](QWidget *w) { return !w->objectName().startsWith(prefisso) || !w->isVisible(); });
    std::sort(schede.begin(), schede.end(), [](QWidget *a, QWidget *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    QStringList out;
    for (QWidget *w : schede)
        out << w->objectName().mid(prefisso.size());
    return out;
}

// `base` is taken by value, so the caller's defaults stay as they were. Passing QVariant() for a
// key is how a test makes a document without that field.
QVariantMap QuadriFerieTest::conCampi(QVariantMap base, const QVariantMap &campi) {
    for (auto it = campi.begin(); it != campi.end(); ++it) {
        if (it.value().isValid())
            base.insert(it.key(), it.value());
        else
            base.remove(it.key());
    }
    return base;
}

void QuadriFerieTest::approvazioneRiuscita(const QString &funzione,
                                           std::chrono::milliseconds attesa) {
    // `attesa` is captured by value because the answer is produced long after this method has
    // returned. The answer changes no document: a decided request keeps its stored state unless
    // the test rewrites it.
    rispondi(funzione, [attesa](const QJsonObject &) {
        return successo(QJsonObject{{"success", true}}, attesa);
    });
}

bool QuadriFerieTest::presto(const std::function<bool()> &cond) {
    return QTest::qWaitFor(cond, 5000);
}

} // namespace orv::test
