/*
 * Reads the document categories once per call and returns either the personal or the company ones,
 * both sorted by the same helper; a failed read passes its error on.
 */
#include "rspp/categorie_documenti.h"

#include "backend/backend.h"

#include <algorithm>

namespace orv {

namespace {

// Takes the list by value, so the sort works on its own copy.
QList<DocCategorieRecord> perOrdine(QList<DocCategorieRecord> categorie) {
    std::stable_sort(categorie.begin(), categorie.end(),
                     [](const DocCategorieRecord &a, const DocCategorieRecord &b) {
                         return a.ordine() < b.ordine();
                     });
    return categorie;
}

} // namespace

QCoro::Task<core::Result<QList<DocCategorieRecord>>> categoriePersonali() {
    core::Result<QList<DocCategorieRecord>> lette = co_await queryDocCategorieRecordOnce();
    if (!lette.ok())
        co_return lette.error();
    QList<DocCategorieRecord> personali;
    // Filtering happens here, not in the query, so every record whose perAzienda() is not true is
    // kept.
    for (const DocCategorieRecord &c : lette.value()) {
        if (!c.perAzienda())
            personali << c;
    }
    co_return perOrdine(std::move(personali));
}

QCoro::Task<core::Result<QList<DocCategorieRecord>>> categorieAziendali() {
    QueryOptions opzioni;
    // Here the query itself does the filtering.
    opzioni.queryBuilder = [](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("perAzienda")), db::Op::Equal, true);
    };
    core::Result<QList<DocCategorieRecord>> lette = co_await queryDocCategorieRecordOnce(opzioni);
    if (!lette.ok())
        co_return lette.error();
    co_return perOrdine(lette.value());
}

} // namespace orv
