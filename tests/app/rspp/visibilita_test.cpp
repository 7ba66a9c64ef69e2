/*
 * Checks who sees the row of a document in the archive and who can also open its file. The first
 * test fixes the access level for each figure and category. The second goes through
 * vedeRigaDocumento and apreFileDocumento, where administrators, the HR of the company and the
 * owner of the document are admitted without regard to the table, and other viewers get the column
 * of their figure. The last one covers how that figure is chosen, and the fallback to rspp used by
 * _figuraPerTenda.
 */
#include "rspp/visibilita_documenti.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using L = LivelloAccesso;

// The levels are written out here and not read from tabellaAccessi(), so changing one in the
// program makes this test fail until the same cell is changed here.
TEST(VisibilitaDocumenti, TabellaCompletaDelleQuattroFigure) {
    struct Riga {
        const char *categoria;
        L rspp, medico, rls, datore;
    };
    // T gives the row and the file, R the row without the file, N neither.
    const L T = L::tutto, R = L::soloRiga, N = L::niente;
    const Riga tabella[] = {
        {"valutazione_rischi", T, T, N, T},
        {"ambiente", T, R, N, T},
        {"attrezzature", T, R, N, T},
        {"impianti", T, R, N, T},
        {"emergenze", T, R, N, T},
        {"nomine", T, R, N, T},
        {"normativa", T, R, N, T},
        {"organizzazione", T, R, N, T},
        {"riunioni_certificazioni", T, R, N, T},
        {"formazione", T, N, N, T},
        {"idoneita", T, T, N, T},
        {"assicurazioni", T, N, N, T},
        {"regolarita", T, N, N, T},
        {"contratto", R, N, N, T},
        {"identita", R, R, N, T},
        {"sorveglianza_sanitaria", R, T, N, T},
        {"privacy", N, N, N, T},
        {"fisco_paghe", N, N, N, N},
        {"assenza", N, N, N, N},
    };
    int celle = 0;
    for (const Riga &r : tabella) {
        const QString c = QString::fromLatin1(r.categoria);
        EXPECT_EQ(livelloAccesso(QStringLiteral("rspp"), c), r.rspp) << r.categoria;
        EXPECT_EQ(livelloAccesso(QStringLiteral("medico"), c), r.medico) << r.categoria;
        EXPECT_EQ(livelloAccesso(QStringLiteral("rls"), c), r.rls) << r.categoria;
        EXPECT_EQ(livelloAccesso(QStringLiteral("datore"), c), r.datore) << r.categoria;
        celle += 4;
    }
    // 19 categories by 4 figures make 76, so a row dropped from the table above does not go
    // unnoticed.
    EXPECT_EQ(celle, 76);
    // Each figure lists every key exactly once across its three lists.
    for (const AccessiFigura &f : tabellaAccessi())
        EXPECT_EQ(f.tutto.size() + f.soloRiga.size() + f.niente.size(), 19);
    EXPECT_EQ(tabellaAccessi().size(), 4);
    // Whatever is not found falls to no access: an unknown figure, an empty category, and
    // "Ambiente" with a capital, as keys are compared with their case.
    EXPECT_EQ(livelloAccesso(QStringLiteral("ispettore"), QStringLiteral("ambiente")), N);
    EXPECT_EQ(livelloAccesso(QStringLiteral("rspp"), QString()), N);
    EXPECT_EQ(livelloAccesso(QStringLiteral("rspp"), QStringLiteral("Ambiente")), N);
}

Osservatore oss(const QString &livello, const QString &azienda, const QString &uid, bool isRspp,
                const QStringList &rspp, const QStringList &medico, const QString &datore) {
    // rspp and medico are neighbours of the same type: the first lists the companies followed as
    // rspp, the second those followed as medico.
    return Osservatore(livello, azienda, uid, isRspp, rspp, medico, datore);
}

TEST(VisibilitaDocumenti, RigaEFileSecondoChiGuarda) {
    // The blanks around the level are deliberate: the administrator cases below pass only if they
    // are ignored.
    const Osservatore admin = oss(QStringLiteral(" Amministratore "), {}, "adm", false, {}, {}, {});
    const Osservatore hrA = oss(QStringLiteral("QuadroHR"), "A", "hr", false, {}, {}, {});
    const Osservatore dipendente = oss({}, "A", "u1", false, {}, {}, {});
    // The doctor's own company is X, so what is granted on A can come only from the list of
    // followed companies.
    const Osservatore medicoA = oss({}, "X", "doc", false, {}, {"A"}, {});
    const Osservatore rsppEMedico = oss({}, "X", "r", true, {"A"}, {"A"}, {});
    // The rspp flag is off but A is still in the list. The cases below expect the list alone to
    // give the rspp column.
    const Osservatore exRspp = oss({}, "X", "r2", false, {"A"}, {}, {});
    const Osservatore datoreA = oss({}, "A", "dat", false, {}, {}, "A");
    const Osservatore datoreConSpazio = oss({}, "A", "dat", false, {}, {}, "A ");
    const Osservatore senzaUid = oss({}, "A", {}, false, {}, {}, {});

    // userId is the owner of the document and is empty for a company document; riga and file are
    // the two expected answers.
    struct Caso {
        const char *nome;
        Osservatore o;
        QString azienda, categoria, userId;
        bool riga, file;
    };
    // For example, HR of A looking at a contract of B falls back to the rspp column, whose level
    // is R: row yes, file no. Levels of two figures are not merged: health surveillance is T for
    // medico and R for rspp, and whoever is both gets R. Ownership comes before the table, so even
    // the unknown category "boh" opens for its owner. In the last case the viewer's uid and the
    // document's owner are both empty, and that match must not count as ownership.
    const Caso casi[] = {
        {"amministratore: fisco_paghe", admin, "B", "fisco_paghe", "", true, true},
        {"amministratore: assenza", admin, "B", "assenza", "u9", true, true},
        {"HR della propria azienda", hrA, "A", "fisco_paghe", "", true, true},
        {"HR di altra azienda: colonna rspp", hrA, "B", "contratto", "", true, false},
        {"HR di altra azienda: nulla", hrA, "B", "fisco_paghe", "", false, false},
        {"proprietario: assenza", dipendente, "A", "assenza", "u1", true, true},
        {"proprietario: categoria ignota", dipendente, "A", "boh", "u1", true, true},
        {"medico: ambiente solo riga", medicoA, "A", "ambiente", "", true, false},
        {"medico: sorveglianza apre", medicoA, "A", "sorveglianza_sanitaria", "", true, true},
        {"rspp e medico valgono rspp", rsppEMedico, "A", "sorveglianza_sanitaria", "", true, false},
        {"rspp non attivo: colonna rspp", exRspp, "A", "formazione", "", true, true},
        {"rspp non attivo: privacy", exRspp, "A", "privacy", "", false, false},
        {"datore: privacy", datoreA, "A", "privacy", "", true, true},
        {"datore: fisco_paghe", datoreA, "A", "fisco_paghe", "", false, false},
        {"datore: assenza", datoreA, "A", "assenza", "", false, false},
        {"datore con spazio finale", datoreConSpazio, "A", "privacy", "", true, true},
        {"categoria vuota", medicoA, "A", "", "", false, false},
        {"categoria fuori tabella", datoreA, "A", "altro", "", false, false},
        {"documento aziendale mai proprio", senzaUid, "A", "privacy", "", false, false},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(vedeRigaDocumento(c.azienda, c.categoria, c.o, c.userId), c.riga) << c.nome;
        EXPECT_EQ(apreFileDocumento(c.azienda, c.categoria, c.o, c.userId), c.file) << c.nome;
    }
}

TEST(VisibilitaDocumenti, FiguraPredefinitaRspp) {
    const Osservatore medico = oss({}, "X", "m", false, {}, {"A"}, {});
    EXPECT_EQ(figuraOsservatore(medico, QStringLiteral("A")), QStringLiteral("medico"));
    // Company B is not followed, so there is no figure at all; only _figuraPerTenda turns that
    // into rspp. An empty company behaves the same way.
    EXPECT_EQ(figuraOsservatore(medico, QStringLiteral("B")), std::nullopt);
    EXPECT_EQ(_figuraPerTenda(medico, QStringLiteral("B")), QStringLiteral("rspp"));
    EXPECT_EQ(figuraOsservatore(medico, QString()), std::nullopt);
    EXPECT_EQ(_figuraPerTenda(medico, QString()), QStringLiteral("rspp"));
    // Unlike the employer's company, where "A " above still matches A, a trailing blank here costs
    // the HR viewer their access.
    const Osservatore hrConSpazio = oss(QStringLiteral("QuadroHR"), "A ", "h", false, {}, {}, {});
    // The own company is compared exactly.
    EXPECT_FALSE(ufficioPersonaleDi(QStringLiteral("A"), hrConSpazio));
}

} // namespace
} // namespace orv
