/*
 * Gives tests of the staff list the means to write people and role documents, sign in, open the
 * page and read back what it shows. The usual path is persona() and ruoli() for the data, apri()
 * to reach the page, then scegli() to act and mostra() to wait for the result. The reading helpers
 * start from pagina(), which is null while another page is in front. Waits keep the event loop
 * running, so answers and repaints arrive in the meantime.
 */
#pragma once

#include "amministrazione/hr_dipendenti_search_v2_widget.h"
#include "componenti_a/componenti/hr/h_rdipendente_v2/h_rdipendente_v2_widget.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"
#include "tests/app/support/pagina_test.h"

#include <QTest>

#include <functional>

namespace orv::test {

// The page's class name with its namespace, which attendiPagina is given to recognise it; it has
// to follow any renaming of the class.
inline const QString kPaginaPersonale = QStringLiteral("orv::HRDipendentiSearchV2Widget");

// The staff list on the shared page fixture: people, accounts with safety
// roles, and a signed-in HR user.
class PersonaleTest : public PaginaTest {
public:
    // Returns false if the condition has not held within 5 seconds, so callers need to check the
    // result.
    bool attendi(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 5000); }

    // An HR copy of an employee.
    void persona(const QString &id, const QString &azienda, qint64 numero, const QString &nome,
                 const QString &cognome, const QVariantMap &altro = {}) {
        QVariantMap dati{{QStringLiteral("azienda"), azienda},
                         {QStringLiteral("idUtente"), numero},
                         {QStringLiteral("name"), nome},
                         {QStringLiteral("surname"), cognome},
                         {QStringLiteral("email"), id + QStringLiteral("@persone.it")}};
        // Inserting a map overwrites equal keys, so `altro` can replace a default such as the
        // email as well as add fields.
        dati.insert(altro);
        scrivi(QStringLiteral("infoUtenti/") + id, dati);
    }
    // An account's users document holding safety roles (no sign-in).
    void ruoli(const QString &id, const QString &azienda, const QVariantMap &campi) {
        QVariantMap dati{{QStringLiteral("azienda"), azienda},
                         {QStringLiteral("email"), id + QStringLiteral("@persone.it")}};
        dati.insert(campi);
        scrivi(QStringLiteral("users/") + id, dati);
    }
    // Signs in a user of `azienda` at `livello` and opens the staff list.
    void apri(const QString &email, const QString &azienda, const QStringList &gruppo = {},
              const QString &livello = QStringLiteral("QuadroHR")) {
        // An empty company gets no list document, while the account is still created with that
        // empty company.
        if (!azienda.isEmpty()) {
            QVariantMap lista{{QStringLiteral("azienda"), azienda}};
            if (!gruppo.isEmpty())
                lista.insert(QStringLiteral("aziendeGrup"), gruppo);
            // The document id is the company in lower case, "Acme" becoming liste/acme, while the
            // field keeps its capitals.
            scrivi(QStringLiteral("liste/") + azienda.toLower(), lista);
        }
        // The data and the account are in place before the start and the sign-in, which need them.
        account(email, {{QStringLiteral("azienda"), azienda},
                        {QStringLiteral("livelloGestione"), livello},
                        {QStringLiteral("numeroID"), 900},
                        {QStringLiteral("privacy"), true}});
        avvia();
        accedi(email);
        m_app->router()->pushNamed(QStringLiteral("hRDipendentiSearchV2"));
        ASSERT_TRUE(attendiPagina(kPaginaPersonale));
    }
    HRDipendentiSearchV2Widget *pagina() const {
        return qobject_cast<HRDipendentiSearchV2Widget *>(paginaCorrente());
    }
    // The full names of the rows shown, in order.
    QStringList nomi() const {
        // Covers only rows that exist as widgets, which in a long list are fewer than the people
        // it holds. With no page in front the result is empty, so it can be polled early.
        QStringList out;
        if (!pagina())
            return out;
        for (QWidget *riga : pagina()->righe()) {
            if (auto *card = riga->findChild<HRdipendenteV2Widget *>())
                out << card->nome();
        }
        return out;
    }
    // Unlike nomi(), this needs the staff list to be in front already. With equal names the first
    // row wins.
    HRdipendenteV2Widget *card(const QString &nome) const {
        for (QWidget *riga : pagina()->righe()) {
            auto *c = riga->findChild<HRdipendenteV2Widget *>();
            if (c && c->nome() == nome)
                return c;
        }
        return nullptr;
    }
    bool mostra(const QStringList &attesi) {
        return attendi([&] { return nomi() == attesi; });
    }
    void scegli(const QString &tendina, int indice) {
        // Opens the drop-down first, because its options are clicked by name once it is open.
        // `indice` counts from 0, and the short wait lets the choice take effect.
        clicca(tendina);
        clicca(QStringLiteral("dropdown_option_%1").arg(indice));
        QTest::qWait(20);
    }
    // The text a drop-down shows once it is on screen.
    QString mostrato(const QString &tendina) {
        // The result of the wait is not used: the lookup is repeated, and a missing drop-down
        // yields "(assente)", which then shows up in the failed comparison.
        attendi([&] { return trova<DropDownBox>(tendina) != nullptr; });
        auto *d = trova<DropDownBox>(tendina);
        return d ? d->shownText() : QStringLiteral("(assente)");
    }
    QStringList opzioni(const QString &tendina) {
        // A drop-down that never appears gives an empty list, the same as one without options.
        attendi([&] { return trova<DropDownBox>(tendina) != nullptr; });
        QStringList out;
        if (auto *d = trova<DropDownBox>(tendina))
            for (int i = 0; i < d->optionCount(); ++i)
                out << d->optionLabel(i);
        return out;
    }
};

} // namespace orv::test
