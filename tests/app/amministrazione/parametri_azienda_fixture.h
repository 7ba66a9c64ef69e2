/*
 * Sets up a settings-page test by seeding the company lists and a signed-in user, opening the
 * page, and offering helpers that drive it. A test calls `apri` first, waits for the form with
 * `modulo`, and enters editing with `modifica` before it types or saves. `salvaEAttendi` then
 * presses save, and `operazioni` lists what reached the `gestisciListe` function, in call order.
 * Waits are bounded at five seconds.
 */
#pragma once

#include "tests/app/support/pagina_test.h"

#include <QAbstractButton>
#include <QTest>

#include <functional>

namespace orv::test {

inline const QString kPagina = QStringLiteral("orv::TimeHRsettingV2Widget");

class ParametriAziendaTest : public PaginaTest {
public:
    // A user of Acme at `livello` (Acme's group `gruppo`, its document holding
    // also `campi`), on the settings page.
    void apri(const QString &livello = QStringLiteral("QuadroHR"), const QStringList &gruppo = {},
              const QVariantMap &campi = {}) {
        QVariantMap acme = {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                            {QStringLiteral("giornoStandardOre"), 8.0},
                            {QStringLiteral("clusterM"), 15}};
        if (!gruppo.isEmpty())
            acme.insert(QStringLiteral("aziendeGrup"), gruppo);
        // Inserted last, so a key in `campi` replaces the default of the same name: passing
        // `clusterM` = 40 would seed 40 instead of 15.
        acme.insert(campi);
        scrivi(QStringLiteral("liste/acme"), acme);
        scrivi(QStringLiteral("liste/tutte"),
               {{QStringLiteral("azienda"), QStringLiteral("TUTTE")},
                {QStringLiteral("tipologiaAssenze"), QStringList{"Ferie", "Malattia"}}});
        // One address per level: the signed-in user's record stream is shared
        // across tests in one process and keyed by the account.
        const QString email = livello.toLower() + QStringLiteral("@acme.it");
        account(email, {{QStringLiteral("azienda"), QStringLiteral("Acme")},
                        {QStringLiteral("livelloGestione"), livello},
                        {QStringLiteral("numeroID"), 3},
                        {QStringLiteral("privacy"), true}});
        // The server accepts everything by default. A test that needs a refusal registers its own
        // answer for the same function after `apri`.
        rispondi(QStringLiteral("gestisciListe"), [](const QJsonObject &) {
            return successo(QJsonObject{{"ok", true}});
        });
        avvia();
        accedi(email);
        m_app->router()->pushNamed(QStringLiteral("timeHRsettingV2"));
        ASSERT_TRUE(attendiPagina(kPagina));
    }
    bool attendi(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 5000); }
    // The `clusterM` field stands for the whole form: it is missing while the settings are still
    // loading.
    bool modulo() {
        return attendi([this] { return trova(QStringLiteral("campo_clusterM")) != nullptr; });
    }
    // Waits in two stages, because the save button can appear while still locked. Needs the form
    // to be present already.
    void modifica() {
        clicca(QStringLiteral("switchModifica"));
        ASSERT_TRUE(attendi([this] { return trova(QStringLiteral("salvaParametriAzienda")); }));
        ASSERT_TRUE(attendi(
            [this] { return trova(QStringLiteral("salvaParametriAzienda"))->isEnabled(); }));
    }
    // The result of the wait is dropped, so a missing call shows up only in the caller's own
    // checks. With 0 expected calls the condition holds at once, and only the last 50 ms give an
    // unwanted call time to arrive.
    void salvaEAttendi(int chiamateAttese) {
        clicca(QStringLiteral("salvaParametriAzienda"));
        attendi([&] { return chiamate(QStringLiteral("gestisciListe")).size() >= chiamateAttese; });
        QTest::qWait(50);
    }
    QStringList operazioni() const {
        QStringList out;
        for (const Chiamata &c : chiamate(QStringLiteral("gestisciListe")))
            out << c.args.value(QStringLiteral("operazione")).toString();
        return out;
    }
    bool acceso(const QString &nome) { return trova<QAbstractButton>(nome)->isChecked(); }
};

} // namespace orv::test
