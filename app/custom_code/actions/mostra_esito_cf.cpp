/*
 * Turns a server call's result into the message shown to the user. The overloads for a result map
 * and for a status convert their argument and end in the QVariant one, which picks the colour by
 * success and gets the text from testoEsitoCF. That function chooses a template and fills its
 * "{key}" placeholders from the result, so a status is first rebuilt as a map with the keys the
 * templates name.
 */
#include "custom_code/actions/mostra_esito_cf.h"

#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QRegularExpression>

namespace orv {

bool esitoCFRiuscito(const QVariant &risultato) {
    const std::optional<ResultMap> map = asResultMap(risultato);
    return map && map->isSuccess();
}

QString testoEsitoCF(const QVariant &risultato, const QString &testoSuccesso,
                     const QString &testoErrore) {
    QString text;
    if (esitoCFRiuscito(risultato))
        text = testoSuccesso;
    else
        text = testoErrore.isEmpty() ? QStringLiteral("Errore: {error}") : testoErrore;
    const std::optional<ResultMap> map = asResultMap(risultato);
    // One pass over the template: a value put in (a company name holding
    // "{x}", say) is never read as a placeholder itself.
    static const QRegularExpression kPlaceholder(QStringLiteral("\\{([^{}]+)\\}"));
    // Only leftovers that look like a key are dropped: an unknown "{codice}" vanishes, while "{due
    // parole}" stays in the text with its braces.
    static const QRegularExpression kNome(QStringLiteral("^[A-Za-z0-9_]+$"));
    QString filled;
    qsizetype from = 0;
    // For "Errore: {error}" with error "timeout" the match spans 8 to 15: the first 8 characters
    // are copied, "timeout" is added, `from` becomes 15 and the tail is empty.
    for (QRegularExpressionMatchIterator it = kPlaceholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        filled += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (map && map->contains(key)) {
            const QVariant value = map->value(key);
            filled += isNullValue(value) ? QString() : valueText(value);
        } else if (!kNome.match(key).hasMatch()) {
            filled += m.captured(0);
        }
    }
    filled += text.mid(from);
    text = filled;
    return text;
}

void mostraEsitoCF(QWidget *context, const QVariant &risultato, const QString &testoSuccesso,
                   const QString &testoErrore) {
    const std::unique_ptr<TesselFlowTheme> theme = TesselFlowTheme::of(context);
    ui::MessageStyle style;
    style.background = esitoCFRiuscito(risultato) ? theme->gialloOcraV2() : theme->redErrorV2();
    style.textColor = theme->primaryText();
    style.duration = std::chrono::milliseconds(4000);
    ui::showMessage(context, testoEsitoCF(risultato, testoSuccesso, testoErrore), style);
}

void mostraEsitoCF(QWidget *context, const ResultMap &risultato, const QString &testoSuccesso,
                   const QString &testoErrore) {
    mostraEsitoCF(context, QVariant::fromValue(risultato), testoSuccesso, testoErrore);
}

namespace {

// valueText would give the word "null" for a null value, so that case is emptied first.
QString testoCampoEsitoCF(const ResultMap &risultato, const QString &chiave) {
    const QVariant valore = risultato.value(chiave);
    return isNullValue(valore) ? QString() : valueText(valore);
}

} // namespace

core::Status statoEsitoCF(const ResultMap &risultato) {
    if (risultato.isSuccess())
        return {};
    return core::Error{testoCampoEsitoCF(risultato, QStringLiteral("errorCode")),
                       testoCampoEsitoCF(risultato, QStringLiteral("error"))};
}

void mostraEsitoCF(QWidget *context, const core::Status &esito, const QString &testoSuccesso,
                   const QString &testoErrore) {
    // A success carries no error keys, so an "{error}" in the success text is emptied.
    ResultMap risultato{{QStringLiteral("success"), esito.ok()}};
    if (!esito.ok()) {
        risultato.insert(QStringLiteral("error"), esito.error().message);
        risultato.insert(QStringLiteral("errorCode"), esito.error().code);
    }
    mostraEsitoCF(context, risultato, testoSuccesso, testoErrore);
}

} // namespace orv
