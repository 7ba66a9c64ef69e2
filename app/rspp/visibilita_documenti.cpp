/*
 * Decides whether a viewer sees a document's row and whether he may open its file. Both questions
 * go first to the personnel office and ownership checks, which grant access without looking at the
 * category. Failing those, the viewer's figure towards the company is worked out and looked up
 * with the category in a fixed table. The table is built once, on first use, and is not changed
 * afterwards.
 */
#include "rspp/visibilita_documenti.h"

namespace orv {

namespace {

// The order matters: tabellaAccessi takes the first 13 and the first 17 entries by position. A
// category inserted in the middle shifts those cuts and changes who can open what, so check both
// when editing the list.
const QStringList &categorieTabella() {
    static const QStringList categorie = {
        QStringLiteral("valutazione_rischi"),
        QStringLiteral("ambiente"),
        QStringLiteral("attrezzature"),
        QStringLiteral("impianti"),
        QStringLiteral("emergenze"),
        QStringLiteral("nomine"),
        QStringLiteral("normativa"),
        QStringLiteral("organizzazione"),
        QStringLiteral("riunioni_certificazioni"),
        QStringLiteral("formazione"),
        QStringLiteral("idoneita"),
        QStringLiteral("assicurazioni"),
        QStringLiteral("regolarita"),
        QStringLiteral("contratto"),
        QStringLiteral("identita"),
        QStringLiteral("sorveglianza_sanitaria"),
        QStringLiteral("privacy"),
        QStringLiteral("fisco_paghe"),
        QStringLiteral("assenza"),
    };
    return categorie;
}

// Every table category outside the two deciding lists.
AccessiFigura figura(QStringList tutto, QStringList soloRiga) {
    QStringList niente;
    for (const QString &c : categorieTabella()) {
        if (!tutto.contains(c) && !soloRiga.contains(c))
            niente << c;
    }
    // The two lists are moved only here, after the loop above has finished reading them.
    return {std::move(tutto), std::move(soloRiga), std::move(niente)};
}

const QString kAmministratore = QStringLiteral("Amministratore");
const QString kQuadroHR = QStringLiteral("QuadroHR");

} // namespace

const QMap<QString, AccessiFigura> &tabellaAccessi() {
    static const QMap<QString, AccessiFigura> tabella = [] {
        const QStringList &c = categorieTabella();
        QMap<QString, AccessiFigura> t;
        // The first 13 run from "valutazione_rischi" to "regolarita". With the three row-only
        // categories added, "privacy", "fisco_paghe" and "assenza" are left closed.
        t.insert(QStringLiteral("rspp"),
                 figura(c.mid(0, 13), {QStringLiteral("contratto"), QStringLiteral("identita"),
                                       QStringLiteral("sorveglianza_sanitaria")}));
        t.insert(QStringLiteral("medico"),
                 figura({QStringLiteral("valutazione_rischi"), QStringLiteral("idoneita"),
                         QStringLiteral("sorveglianza_sanitaria")},
                        {QStringLiteral("ambiente"), QStringLiteral("attrezzature"),
                         QStringLiteral("impianti"), QStringLiteral("emergenze"),
                         QStringLiteral("nomine"), QStringLiteral("normativa"),
                         QStringLiteral("organizzazione"),
                         QStringLiteral("riunioni_certificazioni"), QStringLiteral("identita")}));
        // Both lists are empty, so each category of the table is closed to this figure.
        t.insert(QStringLiteral("rls"), figura({}, {}));
        // The first 17 end at "privacy", which leaves out "fisco_paghe" and "assenza".
        t.insert(QStringLiteral("datore"), figura(c.mid(0, 17), {}));
        return t;
    }();
    return tabella;
}

// Closed by default: an unknown figure, an empty category and a category in neither deciding list
// all give niente. A category present in both lists would count as tutto, because that list is
// asked first.
LivelloAccesso livelloAccesso(const QString &figura, const QString &categoria) {
    const auto it = tabellaAccessi().constFind(figura);
    if (it == tabellaAccessi().cend() || categoria.isEmpty())
        return LivelloAccesso::niente;
    if (it->tutto.contains(categoria))
        return LivelloAccesso::tutto;
    if (it->soloRiga.contains(categoria))
        return LivelloAccesso::soloRiga;
    return LivelloAccesso::niente;
}

// The order of the tests is the precedence. A viewer who both manages the company as rspp and
// follows it as medico gets "rspp", and with it that row of the table.
std::optional<QString> figuraOsservatore(const Osservatore &osservatore, const QString &azienda) {
    if (azienda.isEmpty())
        return std::nullopt;
    // The role alone is not enough: the company must also be among those he manages.
    if (osservatore.isRspp() && osservatore.aziendeGestiteRspp().contains(azienda))
        return QStringLiteral("rspp");
    if (osservatore.aziendeSeguiteMedico().contains(azienda))
        return QStringLiteral("medico");
    // Trimmed, as the archive's perimeter takes it: a stored blank must not
    // turn the employer into an outsider of his own company.
    const QString datore = osservatore.datoreDi().trimmed();
    if (!datore.isEmpty() && datore == azienda)
        return QStringLiteral("datore");
    return std::nullopt;
}

QString _figuraPerTenda(const Osservatore &osservatore, const QString &azienda) {
    return figuraOsservatore(osservatore, azienda).value_or(QStringLiteral("rspp"));
}

// An administrator passes for any company, a QuadroHR only for his own. The level is trimmed
// before the comparison, but upper and lower case must match.
bool ufficioPersonaleDi(const QString &azienda, const Osservatore &osservatore) {
    const QString livello = osservatore.livelloGestione().trimmed();
    if (livello == kAmministratore)
        return true;
    return livello == kQuadroHR && azienda == osservatore.azienda();
}

// The empty test keeps a document without a person from matching a viewer whose uid is empty.
bool _proprietario(const QString &userId, const Osservatore &osservatore) {
    return !userId.isEmpty() && userId == osservatore.uid();
}

namespace {

// The personnel office and the owner pass before the table is asked.
bool passaPrima(const QString &azienda, const Osservatore &osservatore, const QString &userId) {
    return ufficioPersonaleDi(azienda, osservatore) || _proprietario(userId, osservatore);
}

} // namespace

bool vedeRigaDocumento(const QString &azienda, const QString &categoria,
                       const Osservatore &osservatore, const QString &userId) {
    if (passaPrima(azienda, osservatore, userId))
        return true;
    // A row-only category is enough here but not in apreFileDocumento: an rspp sees the row of a
    // "contratto" document and cannot open its file.
    return livelloAccesso(_figuraPerTenda(osservatore, azienda), categoria) !=
           LivelloAccesso::niente;
}

bool apreFileDocumento(const QString &azienda, const QString &categoria,
                       const Osservatore &osservatore, const QString &userId) {
    if (passaPrima(azienda, osservatore, userId))
        return true;
    return livelloAccesso(_figuraPerTenda(osservatore, azienda), categoria) ==
           LivelloAccesso::tutto;
}

} // namespace orv
