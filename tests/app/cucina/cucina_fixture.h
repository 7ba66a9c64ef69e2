#pragma once

#include "backend/schema/app2_menu_record.h"
#include "platform/core/clock.h"
#include "platform/db/query.h"
#include "tessel_flow/router/nav.h"
#include "tests/app/support/pagina_test.h"

#include <QTest>

namespace orv::test {

// A kitchen user of Acme, which kitchen "K1" serves, on Wednesday
// 7 January 2026 at 10:00 in Rome; Beta is served by K1 too, Delta by "K2".
class CucinaTest : public PaginaTest {
protected:
    static QDateTime roma(int giorno, int ora = 0, int mese = 1) {
        return QDateTime(QDate(2026, mese, giorno), QTime(ora, 0), core::romeTimeZone());
    }
    void SetUp() override {
        PaginaTest::SetUp();
        m_clock.setNow(roma(7, 10));
        scrivi(QStringLiteral("cucineAziende/Acme"), {{"cucina", "K1"}});
        scrivi(QStringLiteral("cucineAziende/Beta"), {{"cucina", "K1"}});
        scrivi(QStringLiteral("cucineAziende/Delta"), {{"cucina", "K2"}});
    }
    // Signs the kitchen user in and opens the route.
    void apri(const QString &rotta, const QVariantMap &extra = {}, int larghezza = 1280) {
        account(QStringLiteral("chef@acme.it"), {{"azienda", "Acme"},
                                                 {"livelloGestione", "Cucina"},
                                                 {"name", "Carlo"},
                                                 {"surname", "Cuoco"},
                                                 {"numeroID", 9},
                                                 {"privacy", true}});
        avvia(larghezza);
        accedi(QStringLiteral("chef@acme.it"));
        m_app->router()->pushNamed(rotta, {}, extra);
    }
    // A dish of `app2Menu` with the fields a kitchen writes.
    void piatto(const QString &id, const QString &nome, const QDateTime &menu,
                QVariantMap altri = {}) {
        altri.insert(QStringLiteral("name"), nome);
        altri.insert(QStringLiteral("dataMenu"), menu);
        if (!altri.contains(QStringLiteral("cucina")))
            altri.insert(QStringLiteral("cucina"), QStringLiteral("K1"));
        if (!altri.contains(QStringLiteral("price")))
            altri.insert(QStringLiteral("price"), 5.5);
        scrivi(QStringLiteral("app2Menu/") + id, altri);
    }
    App2MenuRecord record(const QString &id) {
        const db::DocumentReference ref(QStringLiteral("app2Menu/") + id);
        auto r = esegui(App2MenuRecord::getDocumentOnce(ref));
        EXPECT_TRUE(r.ok());
        return r.value();
    }
    // The dishes stored, ordered by menu time then name.
    QList<App2MenuRecord> piatti() {
        auto r = esegui(queryApp2MenuRecordOnce());
        EXPECT_TRUE(r.ok());
        QList<App2MenuRecord> lista = r.value();
        std::sort(lista.begin(), lista.end(), [](const auto &a, const auto &b) {
            return std::pair(a.dataMenu(), a.name()) < std::pair(b.dataMenu(), b.name());
        });
        return lista;
    }
};

} // namespace orv::test
