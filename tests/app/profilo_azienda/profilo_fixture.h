/*
 * Gives the company profile tests their starting data, short ways to read and operate widgets, and
 * a fake server that keeps the documents moving. A test writes its documents and registers the
 * answers first, then starts the program and waits for the panel to be ready. When the page calls
 * "gestisciListe", the fake answers at once and changes the settings or proposal document on a
 * later turn of the event loop. What links the helpers is the set of document paths, so a path
 * changed in one of them must change in the others too.
 */
#pragma once

#include "amministrazione/gestione_liste/profilo_azienda/pannello_profilo.h"
#include "rspp/profilo/profilo_azienda_page.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/support/pagina_test.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace orv::test {

// The company profile page on the shared page fixture: a company "Acme"
// with settings, workers and training documents, the training catalogue,
// and fake server functions that write what the server would.
class ProfiloAziendaTest : public PaginaTest {
protected:
    // A plain string holding the qualified class name: the compiler will not flag it if the page
    // class is renamed or moved to another namespace.
    static constexpr const char *kPagina = "orv::ProfiloAziendaPage";

    // Keeps processing events for up to 5 seconds until the condition holds, which is what lets
    // the zero timers of the fake server fire. Returns false on timeout, so wrap it in an
    // assertion.
    bool attendi(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 5000); }

    // A missing label yields a marker with its name, which makes a failed comparison readable. The
    // marker is not empty, so a test for "some text" or "does not contain" passes on a missing
    // label unless its presence is checked as well.
    QString testo(const QString &nome) const {
        auto *l = trova<QLabel>(nome);
        return l ? l->text() : QStringLiteral("<assente: %1>").arg(nome);
    }
    bool attivo(const QString &nome) const {
        QWidget *w = trova(nome);
        // False for a missing widget too, and for one whose parent is disabled, so a false result
        // alone does not prove that the widget is there.
        return w && w->isEnabled();
    }
    // Opens the drop-down `nome` and picks its entry at `indice`.
    void scegli(const QString &nome, int indice) {
        clicca(nome);
        clicca(QStringLiteral("dropdown_option_%1").arg(indice));
        settle();
    }
    // The text the drop-down `nome` shows ("" for its hint or no entry).
    QString mostrato(const QString &nome) const {
        auto *d = qobject_cast<DropDownBox *>(trova(nome));
        return d ? d->valueText() : QStringLiteral("<assente: %1>").arg(nome);
    }
    QStringList voci(const QString &nome) const {
        // An empty list means either that the drop-down is missing or that it has no entries.
        QStringList out;
        if (auto *d = qobject_cast<DropDownBox *>(trova(nome)))
            for (int i = 0; i < d->optionCount(); ++i)
                out << d->optionLabel(i);
        return out;
    }
    QString etichettaBottone(const QString &nome) const {
        auto *b = qobject_cast<QAbstractButton *>(trova(nome));
        return b ? b->text() : QStringLiteral("<assente: %1>").arg(nome);
    }

    // The catalogue: "rls" and "ps" for every company, "gru" an assignment
    // with a minimum, "base|aggiornamento" mandatory for everybody.
    void catalogo() {
        // "antincendio" has a minimum as well, 1 against the 2 of "gru", while "privacy" and
        // "quota" appear just as subcategories, with no rule attached.
        scrivi(QStringLiteral("docCategorie/formazione"),
               {{QStringLiteral("categoria"), QStringLiteral("formazione")},
                {QStringLiteral("sottocategorie"),
                 QStringList{"ps", "rls", "gru", "antincendio", "base", "aggiornamento", "privacy",
                             "quota"}},
                {QStringLiteral("minimiAzienda"), QVariantMap{{"gru", 2}, {"antincendio", 1}}},
                {QStringLiteral("obbligatorie"), QStringList{"Formazione: base|aggiornamento"}},
                {QStringLiteral("incarichiPerTutte"), QStringList{"rls", "ps"}}});
    }
    // Acme's settings plus `campi`.
    void listeAcme(const QVariantMap &campi = {}) {
        QVariantMap d{{QStringLiteral("azienda"), QStringLiteral("Acme")}};
        // Inserting a map replaces equal keys, so `campi` can also override "azienda". The
        // document id is the lower-case "acme", the same one the fake server updates.
        d.insert(campi);
        scrivi(QStringLiteral("liste/acme"), d);
    }
    // The id becomes the document key under "users/", and attestato() refers to the worker by that
    // same id.
    void lavoratore(const QString &id, const QString &cognome, bool onOff = true,
                    const QString &azienda = QStringLiteral("Acme")) {
        scrivi(QStringLiteral("users/") + id, {{QStringLiteral("azienda"), azienda},
                                               {QStringLiteral("name"), QStringLiteral("Nome")},
                                               {QStringLiteral("surname"), cognome},
                                               {QStringLiteral("onOff"), onOff}});
    }
    // Tied to its worker through `uid` alone; nothing here checks that the worker exists or that
    // `tipo` is listed in the catalogue.
    void attestato(const QString &id, const QString &uid, const QString &tipo) {
        scrivi(QStringLiteral("documenti/") + id,
               {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                {QStringLiteral("userId"), uid},
                {QStringLiteral("categoria"), QStringLiteral("formazione")},
                {QStringLiteral("sottocategoria"), tipo}});
    }

    // Create the account before signing in with this address, whether through entra() or the login
    // page.
    QString hr() {
        return account(QStringLiteral("hr@acme.it"),
                       {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                        {QStringLiteral("livelloGestione"), QStringLiteral("QuadroHR")},
                        {QStringLiteral("name"), QStringLiteral("Ugo")},
                        {QStringLiteral("surname"), QStringLiteral("Risorse")},
                        {QStringLiteral("onOff"), true},
                        {QStringLiteral("privacy"), true}});
    }
    // Signs in and opens the page.
    void entra(const QString &email) {
        avvia(1280);
        accedi(email);
        m_app->router()->pushNamed(QStringLiteral("ProfiloAzienda"));
        // A failed ASSERT in a void helper leaves just the helper: the calling test goes on unless
        // it checks for fatal failures itself.
        ASSERT_TRUE(attendiPagina(QString::fromLatin1(kPagina))) << paginaMostrata().toStdString();
        settle();
    }
    ProfiloAziendaPage *pagina() const {
        // Null when the page on show is of another class, so call it after the page has been
        // reached.
        return qobject_cast<ProfiloAziendaPage *>(paginaCorrente());
    }
    bool pannelloPronto() {
        return attendi([this] {
            // Ready means that the status line is gone and the first-aid text no longer contains
            // "conto". The presence check in the middle is needed because the marker testo() gives
            // for a missing label does not contain that word either and would pass.
            return trova(QStringLiteral("incarichi_stato")) == nullptr &&
                   trova(QStringLiteral("primo_soccorso")) != nullptr &&
                   !testo(QStringLiteral("primo_soccorso")).contains(QStringLiteral("conto"));
        });
    }

    // "gestisciListe" as the server: applies the change to the settings
    // document (or the decision to the proposal) after answering.
    void serverListe() {
        rispondi(QStringLiteral("gestisciListe"), [this](const QJsonObject &a) {
            const QString op = a.value(QStringLiteral("operazione")).toString();
            // What remains after removing the operation and the company is the set of fields to
            // store: "aggiornaAzienda" with "ateco" and "atecoDescrizione" leaves those two.
            QVariantMap campi = a.toVariantMap();
            campi.remove(QStringLiteral("operazione"));
            campi.remove(QStringLiteral("azienda"));
            // Here the argument and the stored field have different names, so the map is rebuilt:
            // "uid" is saved as "datoreLavoroUid".
            if (op == QLatin1String("impostaDatore"))
                campi = {
                    {QStringLiteral("datoreLavoroUid"), a.value(QStringLiteral("uid")).toString()}};
            if (op == QLatin1String("decidiVoceProfilo")) {
                const QString voceId = a.value(QStringLiteral("voceId")).toString();
                // Any action other than "applica" counts as a discard, a misspelt one included.
                const QString stato = a.value(QStringLiteral("azione")) == QLatin1String("applica")
                                          ? QStringLiteral("applicata")
                                          : QStringLiteral("scartata");
                // The values are captured by copy because the locals are gone when the timer
                // fires. Returning here keeps the decision's arguments out of the settings
                // document.
                QTimer::singleShot(0, [this, voceId, stato] { decidiNelDocumento(voceId, stato); });
                return successo(QJsonObject{});
            }
            QTimer::singleShot(0, [this, campi] { unisci(QStringLiteral("liste/acme"), campi); });
            return successo(QJsonObject{});
        });
    }
    void decidiNelDocumento(const QString &voceId, const QString &stato) {
        QVariantMap doc = leggi(QStringLiteral("profiliProposti/Acme"));
        QVariantList voci = doc.value(QStringLiteral("voci")).toList();
        for (QVariant &v : voci) {
            QVariantMap m = v.toMap();
            if (m.value(QStringLiteral("id")) == voceId)
                m.insert(QStringLiteral("stato"), stato);
            // toMap() gives a copy, so the changed map has to be put back into the list. An
            // unknown id changes no item, and the list is written back as it was.
            v = m;
        }
        unisci(QStringLiteral("profiliProposti/Acme"), {{QStringLiteral("voci"), voci}});
    }
    // A finished proposal for Acme with the given items.
    void proposta(const QVariantList &voci) {
        // Items may leave out "stato", since a missing one is read as "aperta". The cost of 0.5
        // shows as "0,50 $".
        scrivi(QStringLiteral("profiliProposti/Acme"),
               {{QStringLiteral("stato"), QStringLiteral("aperta")},
                {QStringLiteral("costoUsd"), 0.5},
                {QStringLiteral("voci"), voci}});
    }
};

} // namespace orv::test
