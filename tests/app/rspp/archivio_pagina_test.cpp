/*
 * Seeds the database, opens the archive page and reads back what it shows, for tests built on this
 * fixture. The seeding helpers lay the caller's map over a set of default fields and pass the
 * result to `account` or `scrivi`. `apri` then starts the app, signs in, navigates and waits for
 * the reads, so data should be written before it is called. The row helpers read visible widgets
 * at the moment of the call, and are meaningful only once that wait, or the one in `tocca`, has
 * finished. The value behind `azioniArchivio()` lives outside the fixture and is reset on both
 * sides of each test.
 */
#include "tests/app/rspp/archivio_pagina_test.h"

#include "components/navigazione/stato_query.h"
#include "rspp/popup_mattoni/popup_bricks.h"

#include <QLabel>

#include <algorithm>

namespace orv::test {

void ArchivioPaginaTest::SetUp() {
    PaginaTest::SetUp();
    azioniArchivio() = {};
}

void ArchivioPaginaTest::TearDown() {
    // Reset before the base teardown, so whatever a test assigned here is gone before the base
    // fixture is.
    azioniArchivio() = {};
    PaginaTest::TearDown();
}

QString ArchivioPaginaTest::rspp(const QVariantMap &altri) {
    QVariantMap campi{{"name", "Rita"},
                      {"surname", "Sala"},
                      {"azienda", "Studio"},
                      {"isRspp", true},
                      {"figureEsterne", QStringList{"rspp"}},
                      {"aziendeGestiteRspp", QStringList{"Acme", "Beta"}}};
    // `insert` replaces an existing key, so `altri` wins: {"isRspp", false} changes that field and
    // leaves the name and the companies as above.
    for (auto it = altri.cbegin(); it != altri.cend(); ++it)
        campi.insert(it.key(), it.value());
    return account(kRspp, campi);
}

void ArchivioPaginaTest::dipendente(const QString &uid, const QString &azienda, const QString &nome,
                                    const QString &cognome, qint64 numero,
                                    const QVariantMap &altri) {
    QVariantMap campi{{"uid", uid}, {"azienda", azienda}, {"name", nome}, {"surname", cognome}};
    // Zero, the default argument, leaves `numeroID` out of the record instead of storing 0.
    if (numero > 0)
        campi.insert(QStringLiteral("numeroID"), numero);
    for (auto it = altri.cbegin(); it != altri.cend(); ++it)
        campi.insert(it.key(), it.value());
    scrivi(QStringLiteral("users/") + uid, campi);
}

void ArchivioPaginaTest::documento(const QString &id, const QString &azienda, const QString &uid,
                                   const QString &categoria, const QString &sottocategoria,
                                   const QString &titolo, const QVariantMap &date) {
    QVariantMap campi{{"azienda", azienda},
                      {"userId", uid},
                      {"categoria", categoria},
                      {"sottocategoria", sottocategoria},
                      {"titolo", titolo}};
    for (auto it = date.cbegin(); it != date.cend(); ++it)
        campi.insert(it.key(), it.value());
    scrivi(QStringLiteral("documenti/") + id, campi);
}

void ArchivioPaginaTest::categoria(const QString &codice, const QString &label, bool perAzienda,
                                   const QVariantMap &altri) {
    QVariantMap campi{{"categoria", codice}, {"label", label}, {"perAzienda", perAzienda}};
    for (auto it = altri.cbegin(); it != altri.cend(); ++it)
        campi.insert(it.key(), it.value());
    // The code doubles as the document id, so two calls with the same code address the same
    // document.
    scrivi(QStringLiteral("docCategorie/") + codice, campi);
}

RsppHome2Widget *ArchivioPaginaTest::apri(const QString &email, int larghezza) {
    avvia(larghezza);
    accedi(email);
    m_app->router()->pushNamed(QStringLiteral("RsppHome2"));
    // Null means that the page did not appear or its reads did not settle in time. When the page
    // is missing, `||` skips the second wait.
    if (!attendiPagina(QStringLiteral("orv::RsppHome2Widget")) || !attendiDati())
        return nullptr;
    return pagina();
}

RsppHome2Widget *ArchivioPaginaTest::pagina() const {
    return qobject_cast<RsppHome2Widget *>(paginaCorrente());
}

bool ArchivioPaginaTest::attendiDati() {
    // The page is looked up again at each poll, as it may not exist yet. Any state other than
    // `inAttesa` counts as answered, so true does not mean that the reads succeeded.
    return attendi([this] {
        RsppHome2Widget *p = pagina();
        if (!p)
            return false;
        const DatiPaginaArchivio &d = p->datiArchivio()->dati();
        return d.statoCategorie != StatoLettura::inAttesa &&
               d.statoListe != StatoLettura::inAttesa &&
               d.statoCartelle != StatoLettura::inAttesa &&
               d.statoDocumenti != StatoLettura::inAttesa &&
               d.statoUtenti != StatoLettura::inAttesa && !p->ridisegnoInAttesa();
    });
}

void ArchivioPaginaTest::tocca(const QString &nome) {
    clicca(nome);
    settle();
    // A click may leave the page; a missing page then ends the wait at once instead of using up
    // the 5 seconds.
    attendi([this] { return !pagina() || !pagina()->ridisegnoInAttesa(); });
}

namespace {

template <typename W> QList<W *> visibiliInOrdine(const QList<QWidget *> &radici) {
    QList<W *> out;
    for (QWidget *r : radici) {
        for (W *w : r->findChildren<W *>()) {
            if (w->isVisibleTo(r->window()) && w->isVisible())
                out << w;
        }
    }
    // Global coordinates make rows with different parents comparable; the stable sort keeps rows
    // at equal height in the order found.
    std::stable_sort(out.begin(), out.end(), [](W *a, W *b) {
        return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
    });
    return out;
}

QList<QWidget *> finestre() {
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out << w;
    }
    return out;
}

} // namespace

QStringList ArchivioPaginaTest::righeDipendenti() const {
    QStringList out;
    for (RsppDipendenteRowWidget *r : visibiliInOrdine<RsppDipendenteRowWidget>(finestre()))
        out << (QStringList{r->nome()} + r->pillole()).join(QStringLiteral(" | "));
    return out;
}

QStringList ArchivioPaginaTest::righeDocumenti() const {
    QStringList out;
    for (RsppDocRowWidget *r : visibiliInOrdine<RsppDocRowWidget>(finestre()))
        out << (QStringList{r->objectName(), r->titolo()} + r->pillole())
                   .join(QStringLiteral(" | "));
    return out;
}

QString ArchivioPaginaTest::testoVuoto() const {
    if (auto *l = trova<QLabel>(QStringLiteral("lista_vuota")))
        return l->text();
    if (auto *l = trova<QLabel>(QStringLiteral("dipdoc_testo")))
        return l->text();
    return {};
}

QColor ArchivioPaginaTest::sfondo(const QString &nome) const {
    // A missing widget gives an invalid colour, so a comparison with a real one fails.
    auto *r = trova<RiquadroPopup>(nome);
    return r ? r->riempimento() : QColor();
}

} // namespace orv::test
