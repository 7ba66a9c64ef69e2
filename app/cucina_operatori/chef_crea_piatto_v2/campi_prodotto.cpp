/*
 * Turns what the cook typed into the database fields of a new dish. leggiPrezzo reads the price
 * text, errorePrezzo adds the range rules on top of it, and campiProdotto builds the map once both
 * agree. The form asks errorePrezzo first to show the reason, since campiProdotto refuses without
 * giving one.
 */
#include "cucina_operatori/chef_crea_piatto_v2/campi_prodotto.h"

#include "backend/schema/app2_menu_record.h"
#include "tessel_flow/utils/custom_functions_mensa.h"

#include <QRegularExpression>

#include <cmath>

namespace orv {

int _numeroUnitaPerCategoria(const std::optional<QString> &categoria) {
    if (!categoria)
        return 35;
    static const QList<QPair<QString, int>> kTabella{{QStringLiteral("Antipasto"), 15},
                                                     {QStringLiteral("Contorno"), 15},
                                                     {QStringLiteral("Dolce"), 20},
                                                     {QStringLiteral("Bevande"), 0},
                                                     {QStringLiteral("Piatto Unico"), 45}};
    for (const auto &[nome, unita] : kTabella)
        if (*categoria == nome)
            return unita;
    return 35;
}

std::optional<double> leggiPrezzo(const QString &testo) {
    static const QRegularExpression kNumero(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString pulito = testo.trimmed();
    if (!kNumero.match(pulito).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double valore = pulito.toDouble(&ok);
    // "1e999" fits the pattern but exceeds a double, so it is refused here.
    if (!ok || !std::isfinite(valore))
        return std::nullopt;
    return valore;
}

std::optional<QString> errorePrezzo(const QString &testo, std::optional<double> prezzoAttuale) {
    const std::optional<double> valore = leggiPrezzo(testo);
    if (!valore)
        return QStringLiteral("Prezzo non valido: scrivi ad esempio 5.50");
    if (*valore < 0)
        return QStringLiteral("Il prezzo non può essere negativo");
    // Exactly 10000 passes. Without a current price the comparison is always unequal and the
    // ceiling holds; with a current price of 12000, "12000" passes and "12001" does not. The check
    // for negatives has no such exception.
    if (*valore > kPrezzoMassimo && valore != prezzoAttuale)
        return QStringLiteral("Il prezzo non può superare 10000 €");
    return std::nullopt;
}

std::optional<db::Map> campiProdotto(const QDateTime &giorno, const QString &nome,
                                     const QString &descrizione, const QString &prezzo,
                                     const std::optional<QString> &categoria,
                                     const std::optional<QString> &dieta,
                                     const std::optional<QStringList> &allergeni,
                                     const QString &cucina) {
    const std::optional<double> valore = leggiPrezzo(prezzo);
    // No current price is passed, so the copy of a dish above the ceiling is refused too.
    if (!valore || errorePrezzo(prezzo))
        return std::nullopt;
    App2MenuRecordData dati;
    dati.name = nome;
    dati.price = *valore;
    // The duplication in ChefCreaPiattoV2Widget looks for an existing dish by this same dataMenu
    // value, with `name` and `cucina`; a change to how one is written must reach that query.
    dati.dataMenu = dataMenu(giorno);
    if (categoria)
        dati.categoria = *categoria;
    dati.ingredienti = descrizione;
    dati.numeroUnita = _numeroUnitaPerCategoria(categoria);
    if (dieta)
        dati.abitudiniAlimentari = *dieta;
    dati.dataTakeaway = dataTakeaway(giorno);
    dati.dataOrdinabile = dataOrdinabile(giorno);
    dati.giornoMenu = giornoTecnicoEn(giorno);
    dati.cucina = cucina;
    db::Map campi = createApp2MenuRecordData(dati);
    // An empty list is written as an empty array, which stays distinct from the null of a list
    // that was not given.
    if (allergeni) {
        db::Array lista;
        for (const QString &a : *allergeni)
            lista << db::Value(a);
        campi.insert(QStringLiteral("allergieLista"), db::Value(lista));
    } else {
        campi.insert(QStringLiteral("allergieLista"), db::Value());
    }
    return campi;
}

} // namespace orv
