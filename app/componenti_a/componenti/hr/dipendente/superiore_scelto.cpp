/*
 * Covers the steps around choosing a superior: find the account's document, judge the account once
 * it has been read, and build the fields to write. The role selects both the grade test and the
 * key names.
 */
#include "componenti_a/componenti/hr/dipendente/superiore_scelto.h"

#include "tessel_flow/utils/custom_functions.h"

namespace orv {

std::optional<db::DocumentReference>
documentoCandidato(const std::optional<db::DocumentReference> &riferimento,
                   const std::optional<UsersRecord> &scelto) {
    // A reference with an empty path counts as none, so the chosen record gets its turn.
    if (riferimento && !riferimento->path().isEmpty())
        return riferimento;
    if (scelto && !scelto->reference().path().isEmpty())
        return scelto->reference();
    return std::nullopt;
}

bool candidatoAmmesso(RuoloSuperiore ruolo, const std::optional<UsersRecord> &letto,
                      const QString &aziendaDipendente) {
    // A missing grade is refused outright and not judged as a number.
    if (!letto || !letto->hasGrado())
        return false;
    const qint64 grado = letto->grado();
    // Grades 3 and 4 pass for `quadro`, 2 alone for `capoReparto`, and 1 for neither.
    const bool gradoGiusto = ruolo == RuoloSuperiore::quadro ? grado >= 3 : grado == 2;
    return gradoGiusto && letto->azienda() == aziendaDipendente;
}

db::Map datiSuperiore(RuoloSuperiore ruolo, const UsersRecord &letto,
                      const std::optional<db::DocumentReference> &riferimento) {
    const bool quadro = ruolo == RuoloSuperiore::quadro;
    db::Map dati{
        {quadro ? QStringLiteral("quadro") : QStringLiteral("superiore"),
         db::Value(fullName(letto.name(), letto.surname()))},
        {quadro ? QStringLiteral("quadroEmail") : QStringLiteral("superioreEmail"),
         db::Value(letto.email())},
    };
    // Without a reference the key is left out and the map holds two entries.
    if (riferimento)
        dati.insert(quadro ? QStringLiteral("quadroRef") : QStringLiteral("superioreRef"),
                    db::Value::reference(riferimento->path()));
    return dati;
}

} // namespace orv
