/*
 * Supplies the data and page helpers shared by the absence tests. SetUp() writes a small group of
 * companies with justified absences and uncovered days, chosen so that each one tests a rule of
 * the list. After signing in, a test calls apri(), which waits for the page and its first load;
 * righe() then turns the cards into comparable strings. Actions that reload must be followed by
 * attendiRighe() before the rows are read.
 */
#include "tests/app/time_quadri/assenze_test.h"

#include "tessel_flow/router/nav.h"

namespace orv::test {

void AssenzeTest::SetUp() {
    PaginaTest::SetUp();
    // Makes Beta part of Acme's group; the second entry has a leading space and names no company
    // used here.
    scrivi(QStringLiteral("liste/acme"),
           {{"azienda", "Acme"}, {"aziendeGrup", QStringList{"Beta", " TUTTE"}}});
    assenza(QStringLiteral("a-anna"), {{"IdUtente", 1},
                                       {"nomeUtente", "Anna Rossi"},
                                       {"tipoAssenzaGiust", "Malattia"},
                                       {"dataInizioAssenzaGiust", roma(2025, 12, 28, 9)},
                                       {"dataFineAssenzaGiust", roma(2026, 1, 20, 18)},
                                       {"numeroProtocollo", "P-1"}});
    // The state "zero" replaces the default "positivo", yet the tests expect this absence to be
    // listed.
    assenza(QStringLiteral("a-capo"), {{"IdUtente", 3},
                                       {"nomeUtente", "Carlo Capo"},
                                       {"tipoAssenzaGiust", "Lutto Familiare"},
                                       {"statoRichiesta", "zero"},
                                       {"dataInizioAssenzaGiust", roma(2026, 1, 5)},
                                       {"dataFineAssenzaGiust", roma(2026, 1, 6)}});
    // Refused, so it must stay out of the list although its day falls in January.
    assenza(QStringLiteral("a-elio"), {{"IdUtente", 5},
                                       {"nomeUtente", "Elio"},
                                       {"tipoAssenzaGiust", "Malattia"},
                                       {"statoRichiesta", "negativo"},
                                       {"dataInizioAssenzaGiust", roma(2026, 1, 14)}});
    assenza(QStringLiteral("a-franco"), {{"azienda", "Beta"},
                                         {"IdUtente", 7},
                                         {"nomeUtente", "Franco Beta"},
                                         {"tipoAssenzaGiust", "Malattia"},
                                         {"dataInizioAssenzaGiust", roma(2026, 1, 8)}});
    assenza(QStringLiteral("a-gino"), {{"IdUtente", 8},
                                       {"nomeUtente", "Gino"},
                                       {"tipoAssenzaGiust", "Donazione sangue"},
                                       {"dataInizioAssenzaGiust", roma(2025, 12, 10)}});
    // Two days of the same employee, 9 and 12 January, that the page should join into one run.
    scoperto(QStringLiteral("s1"), QStringLiteral("Acme"), 2, QStringLiteral("Bruno Verdi"),
             roma(2026, 1, 9));
    scoperto(QStringLiteral("s2"), QStringLiteral("Acme"), 2, QStringLiteral("Bruno Verdi"),
             roma(2026, 1, 12));
    scoperto(QStringLiteral("s3"), QStringLiteral("Acme"), 0, QString(), roma(2026, 1, 7));
    // Reuses number 2 under another company, to catch rows matched by number alone.
    scoperto(QStringLiteral("s4"), QStringLiteral("Beta"), 2, QStringLiteral("Altro Bruno"),
             roma(2026, 1, 9));
}

void AssenzeTest::assenza(const QString &id, const QVariantMap &campi) {
    QVariantMap doc{{"azienda", "Acme"},
                    {"tipoRichiesta", "assenzaGiustificata"},
                    {"statoRichiesta", "positivo"}};
    // insert() replaces an existing key, so a caller's field wins over the default: Elio's
    // "negativo" takes the place of "positivo".
    for (auto it = campi.begin(); it != campi.end(); ++it)
        doc.insert(it.key(), it.value());
    scrivi(QStringLiteral("tutteLeRichieste/") + id, doc);
}

void AssenzeTest::scoperto(const QString &id, const QString &azienda, qint64 numero,
                           const QString &nome, const QDateTime &giorno) {
    scrivi(QStringLiteral("timeComputoGiornaliero/") + id,
           {{"azienda", azienda},
            {"IdUtente", numero},
            {"nomeUtente", nome},
            {"assenzaGiustTipo", "Non giustificata"},
            {"data", giorno}});
}

AssenzePage *AssenzeTest::apri(const QString &azienda) {
    QMap<QString, QString> parametri;
    // Without a company the route gets no such parameter at all, rather than an empty one.
    if (!azienda.isEmpty())
        parametri.insert(QStringLiteral("azienda"), azienda);
    m_app->router()->pushNamed(QStringLiteral("TimeQuadriAssenzeV2"), parametri);
    // EXPECT is used because ASSERT cannot return from a function with a result. A test therefore
    // goes on after a failure here and should check the pointer before using it.
    EXPECT_TRUE(attendiPagina(QStringLiteral("orv::AssenzePage")));
    EXPECT_TRUE(attendiRighe());
    return pagina();
}

bool AssenzeTest::attendiRighe() {
    const bool pronta = QTest::qWaitFor(
        [this] {
            settle();
            // The page is fetched on each poll because it may not exist yet or may have been
            // replaced.
            AssenzePage *p = pagina();
            return p && !p->caricamento();
        },
        5000);
    settle();
    // False means five seconds passed; true means loading ended, whether with rows or with an
    // error.
    return pronta;
}

QStringList AssenzeTest::righe() const {
    QStringList out;
    // Stops at the first index without a widget. In a long list, where only nearby rows are built,
    // this sees nothing once row 0 is scrolled out of reach.
    for (int i = 0;; ++i) {
        QWidget *riga = trova(QStringLiteral("riga_assenza_%1").arg(i));
        if (!riga)
            return out;
        QStringList testi;
        for (QLabel *l : riga->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                testi << l->text();
        out << testi.join(QStringLiteral(" | "));
    }
}

void AssenzeTest::apriRiga(int indice, const QString &foglio) {
    clicca(QStringLiteral("riga_assenza_%1").arg(indice));
    // On a timeout the ASSERT leaves this helper alone; the calling test carries on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return trova(foglio) != nullptr;
        },
        5000));
    settle();
}

} // namespace orv::test
