/*
 * Checks the lists of company names a user may see or choose, and the ordering, searching and row
 * texts of inherited personnel lists. Most tests call plain functions on values built in memory,
 * so they need no store and no signed-in user. The last two use the fixture: they write documents,
 * announce a user record, and read the outcome from a live stream or from a task run to its end.
 * In those two the signed-in user is shared state, so each step builds on the record announced
 * before it. Waits are needed only where the stream reacts to a new record.
 */
#include "components/elenco_aziende/aziende_in_query.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/elenco_aziende/liste_ereditate.h"
#include "components_fixture.h"
#include "platform/core/clock.h"
#include "tests/support/run_task.h"

namespace orv::test {
namespace {

// Keeps order, duplicates and blanks exactly as given, so an expected list also fixes the order of
// the result.
QStringList l(std::initializer_list<const char *> voci) {
    QStringList out;
    for (const char *v : voci)
        out << QString::fromUtf8(v);
    return out;
}

// Builds the record in memory from a path and raw fields; nothing is written to the store, so a
// field left out of the map is really absent.
AziendePubblicheRecord registro(const QString &id, const QVariantMap &campi) {
    return AziendePubblicheRecord(db::DocumentReference(QStringLiteral("aziendePubbliche/") + id),
                                  campi);
}

TEST(ElencoAziende, NomiDalRegistroODallaRiserva) {
    // Only records 1, 5 and 7 can give a name: TUTTE, the empty name, the record of type studio
    // and the one without a name are skipped. Records 1 and 7 become the same name once trimmed,
    // so "Zeta Spa" is expected once.
    const QList<AziendePubblicheRecord> misto{
        registro("1", {{QStringLiteral("azienda"), "  Zeta Spa "}}),
        registro("2", {{QStringLiteral("azienda"), "TUTTE"}}),
        registro("3", {{QStringLiteral("azienda"), ""}}),
        registro("4", {{QStringLiteral("azienda"), "Studio"}, {QStringLiteral("tipo"), "studio"}}),
        registro("5", {{QStringLiteral("azienda"), "alfa"}}),
        registro("6", {}),
        registro("7", {{QStringLiteral("azienda"), "Zeta Spa"}}),
    };
    EXPECT_EQ(nomiAziende(misto, l({"Riserva"})), l({"Zeta Spa", "alfa"}));

    // A registry holding nothing but a studio yields no names, which is what brings the fallback
    // list into play.
    const QList<AziendePubblicheRecord> soloStudi{
        registro("4", {{QStringLiteral("azienda"), "Studio"}, {QStringLiteral("tipo"), "studio"}})};
    // The fallback list gets the same cleaning, and the extra name is trimmed and added: " B " and
    // "B" merge, TUTTE and the empty entry go, and the result is sorted.
    EXPECT_EQ(nomiAziende(soloStudi, l({" B ", "TUTTE", "", "A", "B"}), QStringLiteral(" Nuova ")),
              l({"A", "B", "Nuova"}));
    // TUTTE is refused as the extra name too, so without a fallback nothing remains.
    EXPECT_EQ(nomiAziende(soloStudi, {}, QStringLiteral("TUTTE")), QStringList());

    // An own company called TUTTE stays in the group's list. In the stream test below, where TUTTE
    // stands only among the group's entries, it is dropped.
    EXPECT_EQ(nomiAziendeDelGruppo(QStringLiteral("TUTTE"), l({" B", "TUTTE", "A"})),
              l({"A", "B", "TUTTE"}));
    // The role decides the source. An administrator, even with a blank before the role's name,
    // gets the registry's names and neither A nor B; the next check gives QuadroHR the own company
    // plus its group.
    EXPECT_EQ(nomiAziendeNelPerimetro(QStringLiteral("A"), l({"B"}),
                                      QStringLiteral(" Amministratore"), misto, {}),
              l({"Zeta Spa", "alfa"}));
    EXPECT_EQ(nomiAziendeNelPerimetro(QStringLiteral("A"), l({"B"}), QStringLiteral("QuadroHR"),
                                      misto, {}),
              l({"A", "B"}));
}

TEST(ElencoAziende, SceltaDiUnaAzienda) {
    // Here names are compared as written, so "Alfa" and " Alfa" remain two entries; only the exact
    // repeat and the blank entries disappear. The first list's entries come before those of the
    // second.
    EXPECT_EQ(aziendeDropdown(l({"Alfa", " Alfa", ""}), l({"Alfa", "  ", "Beta"})),
              l({"Alfa", " Alfa", "Beta"}));

    // A choice already made is left alone, even when, like X here, it is not among the companies
    // on offer.
    EXPECT_EQ(aziendaAutoSelezionata(QStringLiteral("X"), QStringLiteral("A"), l({"A"})),
              std::nullopt);
    // A single company on offer is taken even if it is not the user's own.
    EXPECT_EQ(aziendaAutoSelezionata(std::nullopt, QStringLiteral("A"), l({"B"})),
              QStringLiteral("B"));
    // An empty current choice counts as none. With several companies the own one wins over the
    // first in the list, and if it is not offered (next check) nothing is selected.
    EXPECT_EQ(aziendaAutoSelezionata(QString(), QStringLiteral("A"), l({"B", "A"})),
              QStringLiteral("A"));
    EXPECT_EQ(aziendaAutoSelezionata(std::nullopt, QStringLiteral("C"), l({"B", "A"})),
              std::nullopt);
    EXPECT_EQ(aziendaAutoSelezionata(std::nullopt, QStringLiteral("C"), {}), std::nullopt);

    // Unlike the automatic choice above, the opening company falls back to the first entry when
    // the own one is not listed. The own name is trimmed before the comparison, and an empty list
    // gives an empty text.
    EXPECT_EQ(aziendaDiApertura(QStringLiteral("C"), l({"B", "A"})), QStringLiteral("B"));
    EXPECT_EQ(aziendaDiApertura(QStringLiteral(" A "), l({"B", "A"})), QStringLiteral("A"));
    EXPECT_EQ(aziendaDiApertura(QStringLiteral("A"), {}), QString());
}

// The list functions reach a person only through accessors, so this small struct is enough to test
// them.
struct Persona {
    QString azienda;
    QString cognome;
    QString nome;
    qint64 numero = 0;
};

// The accessors are given by position. The first three all return text, so swapping two of them
// would still compile and only the expected orders would reveal it.
const AccessoriPersona<Persona> kAccessori{
    [](const Persona &p) { return p.azienda; }, [](const Persona &p) { return p.cognome; },
    [](const Persona &p) { return p.nome; }, [](const Persona &p) { return p.numero; }};

// Reduces a list to its numbers, so one text comparison checks both who is in it and in what
// order.
QString numeri(const QList<Persona> &persone) {
    QStringList out;
    for (const Persona &p : persone)
        out << QString::number(p.numero);
    return out.join(QLatin1Char(','));
}

TEST(ListeEreditate, FiltroEOrdini) {
    // Company B is written three ways ("B", "B ", " B") and must count as one. The numbers 0 and
    // -2 test the rule for values not above 0, and the two Rossi entries differ only in case and
    // blanks, which makes them a tie.
    const QList<Persona> persone{
        {"B", "Rossi", "Ugo", 7},   {"B ", "verdi", "Ada", 0}, {"a", "Bianchi", "Eva", 9},
        {" B", " rossi", "ugo", 3}, {"", "Neri", "Leo", 5},    {"B", "Gialli", "Ivo", -2},
    };
    // Within one company numbers above 0 come first, each group ascending.
    EXPECT_EQ(numeri(personaleFiltratoEOrdinato(persone, OrdinamentoPersonale::numeroId, kAccessori,
                                                QStringLiteral("B"))),
              QStringLiteral("3,7,-2,0"));
    // Without a company filter the company sorts first, ignoring case, and the blank one leads: 5
    // (none), 9 (a), then B's people in the order of the check above.
    EXPECT_EQ(
        numeri(personaleFiltratoEOrdinato(persone, OrdinamentoPersonale::numeroId, kAccessori)),
        QStringLiteral("5,9,3,7,-2,0"));
    // Surname then name, ignoring case and blanks; ties keep their order.
    EXPECT_EQ(
        numeri(personaleFiltratoEOrdinato(persone, OrdinamentoPersonale::cognome, kAccessori)),
        QStringLiteral("9,-2,5,7,3,0"));
    // An empty company is a real filter, unlike leaving the argument out: only the person without
    // a company remains.
    EXPECT_EQ(numeri(personaleFiltratoEOrdinato(persone, OrdinamentoPersonale::cognome, kAccessori,
                                                QString())),
              QStringLiteral("5"));
    EXPECT_EQ(etichettaOrdinamentoPersonale(OrdinamentoPersonale::cognome),
              QStringLiteral("Cognome A→Z"));

    const std::function<QString(const Persona &)> aziendaDi = kAccessori.azienda;
    // Blank companies are left out and the variants of B merge. The order ignores case, so "a"
    // precedes "B" although a B comes first in the input.
    EXPECT_EQ(aziendeDelPersonale(aziendaDi, persone), l({"a", "B"}));
    // The perimeter's names are trimmed like the people's, and the input order is kept: nothing is
    // sorted here.
    EXPECT_EQ(numeri(personaleNelPerimetro(l({" B "}), aziendaDi, false, persone)),
              QStringLiteral("7,0,3,-2"));
    // With the flag true the perimeter is not applied: an empty one still lets all six through,
    // including the person without a company.
    EXPECT_EQ(personaleNelPerimetro(l({}), aziendaDi, true, persone).size(), 6);
}

TEST(ListeEreditate, RicercaPerNumero) {
    struct Caso {
        const char *testo;
        std::optional<qint64> atteso;
    };
    // Only a whole number above 0 counts as a search by number. Blanks around it, a plus sign and
    // hexadecimal are accepted (0x1F is 16 + 15 = 31); trailing letters or a prefix without digits
    // give no number.
    const Caso casi[] = {{" 42 ", 42},         {"+7", 7},
                         {"0x1F", 31},         {"0", std::nullopt},
                         {"-3", std::nullopt}, {"12a", std::nullopt},
                         {"", std::nullopt},   {"0x", std::nullopt}};
    for (const Caso &c : casi)
        EXPECT_EQ(idCercato(QString::fromUtf8(c.testo)), c.atteso) << c.testo;

    // Number 2 belongs to two people in different companies, so a search must return both and not
    // stop at the first.
    const QList<Persona> tutte{{"A", "x", "x", 1}, {"A", "y", "y", 2}, {"B", "z", "z", 2}};
    const QList<Persona> mostrate{tutte[0]};
    const std::function<qint64(const Persona &)> numeroDi = kAccessori.numero;
    // Matches come from the full list and go ahead of the rows already shown, hence 2,2,1. A
    // number nobody has, or a text that is not a number, leaves the shown rows as they are.
    EXPECT_EQ(numeri(risultatiCercaPersonale(tutte, QStringLiteral("2"), mostrate, numeroDi)),
              QStringLiteral("2,2,1"));
    EXPECT_EQ(numeri(risultatiCercaPersonale(tutte, QStringLiteral("9"), mostrate, numeroDi)),
              QStringLiteral("1"));
    EXPECT_EQ(numeri(risultatiCercaPersonale(tutte, QStringLiteral("Rossi"), mostrate, numeroDi)),
              QStringLiteral("1"));
}

TEST(ListeEreditate, TestiDellaRiga) {
    EXPECT_EQ(idPersonaEtichettato(12), QStringLiteral("ID 12"));
    // Zero is treated like a missing number and gives no label.
    EXPECT_EQ(idPersonaEtichettato(0), QString());
    EXPECT_EQ(idPersonaEtichettato(std::nullopt), QString());
    // Empty parts leave no separator behind: with no company, number or role, only the text for
    // level 2 remains.
    EXPECT_EQ(sottotitoloPersona(QString(), 2, 0, QString()), QStringLiteral("Capo reparto"));
    EXPECT_EQ(sottotitoloPersona(QStringLiteral(" Alfa "), 1, 5, QStringLiteral("QuadroHR")),
              QStringLiteral("ID 5 · Alfa · Ufficio personale e amministrazione"));
    // The remark about skipping needs a department head to skip; without one the flag has no
    // effect.
    EXPECT_EQ(superioriPersona(1, QStringLiteral("Q"), true, QString()),
              QStringLiteral("Quadro: Q"));
    EXPECT_EQ(superioriPersona(1, QStringLiteral("Q"), true, QStringLiteral("C")),
              QStringLiteral("Capo reparto: C · Quadro: Q · salta il capo reparto"));
    // A blank name counts as missing, and the remark is absent here too although the flag is true.
    EXPECT_EQ(superioriPersona(2, QStringLiteral(" "), true, QStringLiteral("C")),
              QStringLiteral("Capo reparto: C"));
    EXPECT_EQ(superioriPersona(1, QString(), false, QString()), QString());
    // Only the first two words count, and repeated blanks do not make an empty word.
    EXPECT_EQ(inizialiNome(QStringLiteral(" mario  de rossi ")), QStringLiteral("MD"));
    // A word beginning with a digit gives no initial, not even its later letter, while accented
    // letters are kept.
    EXPECT_EQ(inizialiNome(QStringLiteral("3d Élodie")), QStringLiteral("É"));
    EXPECT_EQ(inizialiNome(QStringLiteral("   ")), QStringLiteral("?"));

    const QTimeZone rome = core::romeTimeZone();
    const Periodo p = periodoMeseCorrente(QDateTime(QDate(2026, 1, 31), QTime(15, 0), rome));
    EXPECT_EQ(p.inizio, QDateTime(QDate(2026, 1, 1), QTime(0, 0), rome));
    // The period ends at midnight at the start of the current day, not at the given 15:00 nor at
    // the day's end.
    EXPECT_EQ(p.fine, QDateTime(QDate(2026, 1, 31), QTime(0, 0), rome));
    // 23:30 UTC on the last day of January is already February in Rome.
    const Periodo febbraio =
        periodoMeseCorrente(QDateTime(QDate(2026, 1, 31), QTime(23, 30), Qt::UTC));
    // At 00:30 on 1 February in Rome the first of the month and the current day coincide, so start
    // and end are equal.
    EXPECT_EQ(febbraio.inizio, QDateTime(QDate(2026, 2, 1), QTime(0, 0), rome));
    EXPECT_EQ(febbraio.fine, QDateTime(QDate(2026, 2, 1), QTime(0, 0), rome));
}

TEST_F(ComponentsTest, PerimetroSegueIlRecordDellUtente) {
    scrivi(QStringLiteral("liste/l1"),
           {{QStringLiteral("azienda"), "Alfa"},
            {QStringLiteral("aziendeGrup"), QVariantList{"Beta", "TUTTE", " Gamma "}}});
    // Zeta is written before Alfa, so the administrator's list further down also shows that the
    // names are sorted.
    scrivi(QStringLiteral("aziendePubbliche/p1"), {{QStringLiteral("azienda"), "Zeta"}});
    scrivi(QStringLiteral("aziendePubbliche/p2"), {{QStringLiteral("azienda"), "Alfa"}});

    // Declared before the subscription, which writes to it by reference, so that it is destroyed
    // after it.
    QList<QStringList> visti;
    core::Subscription sub =
        streamNomiAziendePerimetro(l({"Riserva"})).subscribe([&](const QStringList &v) {
            visti << v;
        });
    // Must stop the test on failure, because last() may not be called on an empty list. No wait
    // comes before it: the first value has to arrive during the subscription itself.
    ASSERT_FALSE(visti.isEmpty());
    EXPECT_EQ(visti.last(), QStringList()); // nobody signed in

    // The record carries no group; Beta and Gamma come from the settings document, found although
    // the company is written with blanks around it.
    notificaRecordUtente(utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), " Alfa "}}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return visti.last() == l({"Alfa", "Beta", "Gamma"});
        },
        5000));

    // The same user as administrator moves from the group to the registry: Beta and Gamma go, Zeta
    // appears.
    notificaRecordUtente(
        utente(QStringLiteral("u1"), {{QStringLiteral("azienda"), "Alfa"},
                                      {QStringLiteral("livelloGestione"), "Amministratore"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visti.last() == l({"Alfa", "Zeta"}); }, 5000));

    // A user without a company gets nothing, although the registry has names and a fallback was
    // passed.
    notificaRecordUtente(utente(QStringLiteral("u2"), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visti.last().isEmpty(); }, 5000));
}

// The companies a server gives the user, as its rules count them: the group
// is that of the own company's settings; a group on the account gives nothing.
TEST_F(ComponentsTest, AziendeRaggiungibiliColGruppoDelleListe) {
    scrivi(QStringLiteral("liste/alfa"),
           {{QStringLiteral("azienda"), "Alfa"},
            {QStringLiteral("aziendeGrup"), QVariantList{"Alfa", "Beta"}}});
    // Starts a new task on each call, so every reading reflects the user record announced last.
    const auto leggi = [] { return run(aziendeRaggiungibiliCorrenti()); };
    // Having no user is a success with an empty list, not an error.
    ASSERT_TRUE(leggi().ok());
    EXPECT_EQ(leggi().value(), QStringList()); // nobody signed in

    // Each source adds a different name, so the result shows which ones count: Alfa is the own
    // company, Beta comes from its settings, Delta from datoreDi, Eta from the RSPP fields. Gamma,
    // present only in the account's group, must be missing.
    notificaRecordUtente(utente(QStringLiteral("u1"),
                                {{QStringLiteral("azienda"), "Alfa"},
                                 {QStringLiteral("aziendeGrup"), QVariantList{"Gamma"}},
                                 {QStringLiteral("datoreDi"), "Delta"},
                                 {QStringLiteral("isRspp"), true},
                                 {QStringLiteral("aziendeGestiteRspp"), QVariantList{"Eta"}}}));
    const core::Result<QStringList> alfa = leggi();
    ASSERT_TRUE(alfa.ok());
    EXPECT_EQ(alfa.value(), l({"Alfa", "Beta", "Delta", "Eta"}));

    // A company without settings: no group.
    notificaRecordUtente(
        utente(QStringLiteral("u2"), {{QStringLiteral("azienda"), "Zeta"},
                                      {QStringLiteral("aziendeGrup"), QVariantList{"Alfa"}}}));
    const core::Result<QStringList> zeta = leggi();
    ASSERT_TRUE(zeta.ok());
    // Neither the account's group nor the companies of the previous user, such as Delta and Eta,
    // may show up.
    EXPECT_EQ(zeta.value(), l({"Zeta"}));
}

} // namespace
} // namespace orv::test
