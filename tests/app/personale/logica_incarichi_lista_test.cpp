/*
 * Covers the rules that turn stored mirror maps into a person's roles and then into what is shown.
 * daSpecchio parses one map, specchioPerEmail indexes the parsed people by cleaned email and
 * incarichiDi looks them up; the filter, the text lines and the expiry notice then work on the
 * resulting IncarichiPersona. The current time is passed in as an argument, so the expiry cases do
 * not depend on the day they run.
 */
#include "amministrazione/logica_incarichi_lista.h"

#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The roles are a QVariant so that a case can pass a list, nothing or a wrong type. The first
// company list is untidy on purpose: the blank and the 3 are dropped and " Beta " is trimmed,
// leaving Alfa and Beta.
QVariantMap specchio(QVariant figure, bool isRspp, QString datoreDi = {}, QString al = {}) {
    return {{QStringLiteral("isRspp"), isRspp},
            {QStringLiteral("figureEsterne"), std::move(figure)},
            {QStringLiteral("aziendeGestiteRspp"), QVariantList{"Alfa", " ", 3, " Beta "}},
            {QStringLiteral("aziendeSeguiteMedico"), QVariantList{"Gamma"}},
            {QStringLiteral("datoreDi"), std::move(datoreDi)},
            {QStringLiteral("incaricoAl"), std::move(al)}};
}

TEST(ChiaveEmail, TrimsUnicodeBlanksAndLowersOnly) {
    struct Caso {
        const char *nome;
        QString email, attesa;
    };
    // QString::trimmed() alone would not pass the second case, because Qt does not count U+FEFF as
    // a space.
    const Caso casi[] = {
        {"capitals and trailing blank", "Anna.Rossi@Example.COM ", "anna.rossi@example.com"},
        {"no-break space and BOM", QStringLiteral("\u00A0\uFEFFanna@x.it\u00A0"), "anna@x.it"},
        {"ideographic space and tab", QStringLiteral("\u3000\tanna@x.it\n"), "anna@x.it"},
        {"inner space kept", " a nna@x.it ", "a nna@x.it"},
        {"empty", "", ""},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(chiaveEmail(c.email), c.attesa) << c.nome;
}

TEST(DaSpecchio, FlagCountsOnlyWithoutNamedRoles) {
    struct Caso {
        const char *nome;
        QVariant figure;
        bool isRspp, rspp, medico;
    };
    // The isRspp flag decides only when the role list is empty or missing. Once the list names a
    // role the flag is ignored, so "medico" with the flag set gives no rspp. Role names are
    // trimmed but must match in lower case.
    const Caso casi[] = {
        {"flag with empty list", QVariantList{}, true, true, false},
        {"flag with missing list", QVariant(), true, true, false},
        {"medico with flag", QVariantList{"medico"}, true, false, true},
        {"padded medico counts", QVariantList{" medico "}, false, false, true},
        {"capitalised does not", QVariantList{"Medico", "RSPP"}, false, false, false},
        {"both named", QVariantList{"rspp", "medico"}, false, true, true},
        {"not a list", QVariant(QStringLiteral("rspp")), false, false, false},
    };
    for (const Caso &c : casi) {
        const IncarichiPersona p = IncarichiPersona::daSpecchio(specchio(c.figure, c.isRspp));
        EXPECT_EQ(p.rspp, c.rspp) << c.nome;
        EXPECT_EQ(p.medico, c.medico) << c.nome;
    }
    // No role is named and the flag is off, yet the company lists are still filled. The blank
    // expiry becomes nullopt rather than an empty text.
    const IncarichiPersona p =
        IncarichiPersona::daSpecchio(specchio(QVariantList{}, false, " Alfa ", "  "));
    EXPECT_EQ(p.aziendeRspp, (QStringList{"Alfa", "Beta"}));
    EXPECT_EQ(p.aziendeMedico, QStringList{"Gamma"});
    EXPECT_EQ(p.datoreDi, QStringLiteral("Alfa"));
    EXPECT_EQ(p.incaricoAl, std::nullopt);
    // Being an employer is enough here, as both role flags are false.
    EXPECT_TRUE(p.haIncarichi());
    EXPECT_FALSE(IncarichiPersona::daSpecchio({}).haIncarichi());
}

TEST(SpecchioPerEmail, LaterPairWinsAndEmptyKeySkipped) {
    const QList<SpecchioIncarichi> coppie{
        {QStringLiteral("Doc@X.it"), specchio(QVariantList{"rspp"}, false)},
        {QStringLiteral(" "), specchio(QVariantList{"rspp"}, false)},
        {QStringLiteral("doc@x.it "), specchio(QVariantList{"medico"}, false)},
    };
    const IncarichiPerEmail mappa = specchioPerEmail(coppie);
    ASSERT_EQ(mappa.size(), 1);
    // The lookup cleans its email in the same way, so capitals in the question do not matter.
    const std::optional<IncarichiPersona> trovati = incarichiDi(mappa, QStringLiteral("DOC@x.it"));
    ASSERT_TRUE(trovati);
    EXPECT_TRUE(trovati->medico);
    EXPECT_FALSE(trovati->rspp);
    EXPECT_FALSE(incarichiDi(mappa, QStringLiteral("altro@x.it")));
    EXPECT_TRUE(qualcunoConIncarichi(mappa));
    // This person still carries the company lists from specchio(), so lists without a role do not
    // count as having one.
    EXPECT_FALSE(qualcunoConIncarichi(
        specchioPerEmail({{QStringLiteral("a@x.it"), specchio(QVariantList{}, false)}})));
}

TEST(PassaFiltroIncarico, EmployerIsNotAnOutsideRole) {
    IncarichiPersona datore;
    datore.datoreDi = QStringLiteral("Alfa");
    IncarichiPersona medico;
    medico.medico = true;
    struct Caso {
        const char *nome;
        FiltroIncarico filtro;
        std::optional<IncarichiPersona> incarichi;
        bool passa;
    };
    // A person with no entry passes only "tutti". The other two filters do not overlap for these
    // people: an employer alone is not "conIncarico", and a doctor alone is not "datori".
    const Caso casi[] = {
        {"everybody without roles", FiltroIncarico::tutti, std::nullopt, true},
        {"employer under datori", FiltroIncarico::datori, datore, true},
        {"employer not conIncarico", FiltroIncarico::conIncarico, datore, false},
        {"doctor conIncarico", FiltroIncarico::conIncarico, medico, true},
        {"doctor not datori", FiltroIncarico::datori, medico, false},
        {"no roles conIncarico", FiltroIncarico::conIncarico, std::nullopt, false},
        {"no roles datori", FiltroIncarico::datori, std::nullopt, false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(passaFiltroIncarico(c.filtro, c.incarichi), c.passa) << c.nome;
    EXPECT_EQ(etichettaFiltroIncarico(FiltroIncarico::conIncarico),
              QStringLiteral("Con incarico esterno"));
    // Not the label for the user but the enumerator's name with its type in front.
    EXPECT_EQ(testoFiltroIncarico(FiltroIncarico::datori), QStringLiteral("FiltroIncarico.datori"));
}

TEST(RigheIncarichi, OfficerDoctorEmployerInOrder) {
    IncarichiPersona p;
    // The fields are filled in another order than the expected lines, so the order comes from
    // righeIncarichi. A role with no companies, like the doctor here, shows its title without the
    // separator.
    p.datoreDi = QStringLiteral("Delta");
    p.medico = true;
    p.rspp = true;
    p.aziendeRspp = {QStringLiteral("Alfa"), QStringLiteral("Beta")};
    EXPECT_EQ(righeIncarichi(p),
              (QStringList{"RSPP · Alfa, Beta", "Medico competente", "Datore di lavoro · Delta"}));
    EXPECT_TRUE(righeIncarichi(IncarichiPersona{}).isEmpty());
}

TEST(AvvisoScadenza, CalendarDaysFromToday) {
    // From 10 March, 9 April is 30 days away and the last date to get a notice. The late hour
    // matters: from 23:30 to the start of 10 April, with the hour lost in March, is just under 30
    // times 24 hours, so counting elapsed time would wrongly let day 31 in.
    const QDateTime adesso(QDate(2026, 3, 10), QTime(23, 30), core::romeTimeZone());
    const QDateTime primaDelCambio(QDate(2026, 3, 20), QTime(0, 30), core::romeTimeZone());
    struct Caso {
        const char *nome;
        QDateTime adesso;
        QString al;
        std::optional<QString> atteso;
    };
    // A date already past gets the same notice, and month and day may lack their leading zero. A
    // date in another layout gives no notice instead of an error.
    const Caso casi[] = {
        {"30 days", adesso, "2026-04-09", QStringLiteral("scade il 09/04/2026")},
        {"31 days", adesso, "2026-04-10", std::nullopt},
        {"yesterday", adesso, "2026-3-9", QStringLiteral("scade il 09/03/2026")},
        {"dd/MM/yyyy", adesso, "09/04/2026", std::nullopt},
        {"none", adesso, "", std::nullopt},
        // 29 March 2026 loses an hour: the span is still counted in calendar days.
        {"30 days over summer time", primaDelCambio, "2026-04-19",
         QStringLiteral("scade il 19/04/2026")},
        {"31 days over summer time", primaDelCambio, "2026-04-20", std::nullopt},
    };
    for (const Caso &c : casi) {
        IncarichiPersona p;
        // Leaves the field at nullopt for the "none" case, so a missing expiry is tested and not
        // an empty text.
        if (!c.al.isEmpty())
            p.incaricoAl = c.al;
        EXPECT_EQ(avvisoScadenza(p, c.adesso), c.atteso) << c.nome;
    }
}

} // namespace
} // namespace orv
