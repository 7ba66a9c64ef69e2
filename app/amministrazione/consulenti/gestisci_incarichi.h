#pragma once

#include "amministrazione/consulenti/logica_consulenti.h"
#include "custom_code/actions/result_map.h"

#include <QCoro/QCoroTask>

// The server function of the assignments: every action goes through here.
namespace orv {

// What the new-assignment dialog collected.
struct NuovoIncarico {
    QStringList aziende;
    QStringList figure;
    QString tipo; // "interno", "esterno" or ""
    QString uid;
    QString email;
    QString nome;
    QString studio;
    std::optional<QDate> dal;
    std::optional<QDate> al;
    std::optional<QDate> nominaIl;
};

// The first failing check of `validaNuovoIncarico`, or none.
std::optional<QString> controllaNuovoIncarico(const NuovoIncarico &nuovo);
// The keys of "crea" after `azione`, in the server's order.
ResultMap argomentiNuovoIncarico(const NuovoIncarico &nuovo);

// Calls "gestisciIncarichi" (60 s, no retries). Never throws.
QCoro::Task<ResultMap> chiamaGestisciIncarichi(ResultMap argomenti);

// The result's `data` as a map; empty when missing or not a map.
ResultMap datiRisultato(const ResultMap &risultato);
// The readers of "elenca" and "candidati": a missing list reads as empty.
QList<Incarico> incarichiDa(const ResultMap &risultato);
QList<Candidato> candidatiDa(const ResultMap &risultato);
QStringList studiDa(const ResultMap &risultato);

} // namespace orv
