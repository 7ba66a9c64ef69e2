/*
 * Works out which lunch break applies to an employee and makes two server calls about single days.
 * The break comes from the company's settings document, read through the database, and is then
 * overridden or completed by the employee's own values. The two calls send the day as text made by
 * dayText; one returns the server result as it is, the other reshapes the reply into a fixed set
 * of keys. Neither call is retried.
 */
#include "custom_code/actions/pausa_pranzo_e_computo.h"

#include "backend/firestore.h"
#include "backend/schema/liste_record.h"
#include "custom_code/actions/action_template.h"
#include "custom_code/actions/call_cloud_function.h"
#include "platform/db/database.h"
#include "tessel_flow/utils/date_format.h"

#include <QDebug>

namespace orv {

namespace {

struct Pausa {
    bool attiva = false;
    std::optional<QDateTime> inizio;
    std::optional<QDateTime> fine;
};

// A field that is absent or not a timestamp gives no value instead of a converted default.
std::optional<QDateTime> timestampField(const db::DocumentSnapshot &doc, const QString &field) {
    const std::optional<db::Value> value = doc.get(db::FieldPath(QStringList{field}));
    if (!value || value->kind() != db::Value::Kind::Timestamp)
        return std::nullopt;
    return localValues(value->toDateTime());
}

// The company's fixed break; none when the settings are missing or unreadable.
QCoro::Task<Pausa> pausaAziendale(QString azienda) {
    if (!hasFirestore())
        co_return Pausa{};
    const db::Query query =
        db::Query(ListeRecord::collection()).where("azienda", db::Op::Equal, azienda).limit(1);
    const core::Result<db::QuerySnapshot> snapshot = co_await firestore().get(query);
    if (!snapshot.ok() || snapshot->docs.isEmpty())
        co_return Pausa{};
    const db::DocumentSnapshot &doc = snapshot->docs.first();
    // The switch has to be a real boolean true; a missing field or a text "true" means no break.
    const std::optional<db::Value> on = doc.get(db::FieldPath(QStringList{"pausaPranzo"}));
    if (!on || on->kind() != db::Value::Kind::Bool || !on->toBool())
        co_return Pausa{};
    // An active break can still lack a start or an end, when its field is not a timestamp.
    co_return Pausa{true, timestampField(doc, QStringLiteral("inizioPausaP")),
                    timestampField(doc, QStringLiteral("finePausaP"))};
}

QString dayText(const QDateTime &giorno) {
    return localValues(giorno).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QCoro::Task<PausaPranzoEffettivaStruct>
caricaPausaPranzoEffettiva(QString azienda, bool orarioPersonalizzato, bool pausaPranzoPersonale,
                           std::optional<QDateTime> inizioPersonale,
                           std::optional<QDateTime> finePersonale) {
    if (azienda.trimmed().isEmpty())
        co_return PausaPranzoEffettivaStruct(false, std::nullopt, std::nullopt);
    // Read before the personal settings are looked at, because the company's times fill the gaps
    // in a personal break.
    const Pausa aziendale = co_await pausaAziendale(azienda);
    if (!orarioPersonalizzato)
        co_return PausaPranzoEffettivaStruct(aziendale.attiva, aziendale.inizio, aziendale.fine);
    if (!pausaPranzoPersonale)
        co_return PausaPranzoEffettivaStruct(false, std::nullopt, std::nullopt);
    // With a personal start of 12:30, no personal end and a company break from 13:00 to 14:00, the
    // result is 12:30 to 14:00. If the company has no active break, a missing personal time stays
    // missing.
    co_return PausaPranzoEffettivaStruct(true, inizioPersonale ? inizioPersonale : aziendale.inizio,
                                         finePersonale ? finePersonale : aziendale.fine);
}

QCoro::Task<ResultMap> timeChiamaCFCalcoloTimeComputo(QString idUtente, QDateTime giorno,
                                                      QString azienda) {
    // The time of day is dropped: a local 5 March 2024 at 17:40 becomes "2024-03-05T00:00:00.000",
    // with no zone suffix.
    const QString data = dayText(giorno) + QStringLiteral("T00:00:00.000");
    const ResultMap args{{QStringLiteral("IdUtente"), idUtente},
                         {QStringLiteral("data"), data},
                         {QStringLiteral("IdAzienda"), azienda}};
    const ResultMap result =
        co_await callCloudFunction(QStringLiteral("calcolaTimeComputoGiornaliero"), args, 60, 0);
    if (result.isSuccess()) {
        qInfo().noquote() << QStringLiteral("✅ calcolaTimeComputo OK");
    } else {
        qWarning().noquote() << QStringLiteral("❌ calcolaTimeComputo errore: code=%1 msg=%2")
                                    .arg(valueText(result.value(QStringLiteral("errorCode"))),
                                         valueText(result.value(QStringLiteral("error"))));
    }
    co_return result;
}

QCoro::Task<ResultMap> chiamaRimuoviGiornoFerieHR(QString richiestaDocumentId, QDateTime giorno) {
    if (richiestaDocumentId.isEmpty())
        co_return actions::refusal(QStringLiteral("richiestaDocumentId è obbligatorio"));
    const ResultMap args{{QStringLiteral("richiestaDocumentId"), richiestaDocumentId},
                         {QStringLiteral("giorno"), dayText(giorno)}};
    const ResultMap result =
        co_await callCloudFunction(QStringLiteral("rimuoviGiornoFerieHR"), args, 120, 0);
    const std::optional<ResultMap> reply = actions::replyOf(result);
    if (!reply)
        co_return actions::failureOf(result);
    // The call can succeed while the reply itself reports a failure, so the reply's own `success`
    // wins; a null one counts as true.
    const QVariant ownSuccess = reply->value(QStringLiteral("success"));
    ResultMap out{
        {QStringLiteral("success"), isNullValue(ownSuccess) ? QVariant(true) : ownSuccess}};
    // Keys are copied even when the reply lacks them, so a map built here has the same eight keys
    // in the same order.
    for (const char *key : {"error", "errorCode", "esito", "inizio", "fine", "inizio2", "fine2"})
        out.insert(QString::fromLatin1(key), reply->value(QString::fromLatin1(key)));
    co_return out;
}

} // namespace orv
