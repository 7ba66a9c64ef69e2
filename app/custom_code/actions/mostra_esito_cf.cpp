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
    if (const std::optional<ResultMap> map = asResultMap(risultato)) {
        for (const ResultMap::Entry &entry : map->entries()) {
            const QString placeholder = QLatin1Char('{') + entry.first + QLatin1Char('}');
            text.replace(placeholder,
                         isNullValue(entry.second) ? QString() : valueText(entry.second));
        }
    }
    static const QRegularExpression kPlaceholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    text.replace(kPlaceholder, QString());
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

} // namespace orv
