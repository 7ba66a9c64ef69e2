/*
 * Supplies the kitchen's common interface parts: a bottom bar, choice chips, calendar settings and
 * the fixed lists of dish categories and diets. The bar is the part with behaviour, as its
 * contents are made by a builder inside a widget that follows the signed-in user. The rest turns
 * the theme found from `context` into ready settings, or returns plain texts.
 */
#include "cucina_operatori/barra_cucina.h"

#include "auth/auth_user_stream_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/menu_bottom.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QPointer>

namespace orv {

QWidget *barraCucina(QWidget *context) {
    // Held weakly by the builder and by the tap actions. Each action tests it again when it runs,
    // since the page may have gone after the bar was built.
    QPointer<QWidget> pagina(context);
    auto *posto = new AuthUserStreamWidget(
        [pagina](QWidget *dentro) -> QWidget * {
            MenuBottomParametri p;
            p.modalitaMensa = true;
            // Dark on the yellow button: a white icon there is hardly seen.
            p.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36, QColor(Qt::black)};
            p.iconaHome = FFIcon{QStringLiteral("home"), 28, Qt::black};
            p.azioneSinistra = [pagina]() -> QCoro::Task<void> {
                // Without a page or a router the tap does nothing.
                if (pagina)
                    if (AppRouter *router = AppRouter::of(pagina))
                        router->pushNamed(QStringLiteral("mensaHomeV2"));
                co_return;
            };
            p.azioneHome = [pagina]() -> QCoro::Task<void> {
                if (pagina)
                    if (AppRouter *router = AppRouter::of(pagina))
                        router->pushNamed(QStringLiteral("timeHomeV2"));
                co_return;
            };
            // Read each time the builder runs, not once when barraCucina is called, so a rebuilt
            // bar takes the permission of that moment.
            p.mostraMenu = puoAprireMenuCucinaCorrente();
            p.azioneMenu = [pagina]() -> QCoro::Task<void> {
                if (!pagina)
                    co_return;
                // A local of the coroutine lives until the awaited menu ends, so the text stays
                // valid even if it is taken by reference.
                const QString modalita = QStringLiteral("cucina");
                co_await apriMenuQuadroEtc(pagina, modalita);
            };
            return new MenuBottomWidget(p, dentro);
        },
        context);
    posto->setObjectName(QStringLiteral("barra_cucina"));
    return posto;
}

// Chips follow the order of `voci`, each with a text and no other data. The caller's controller is
// handed on as it is, so the page and the chips work on the same choice.
TesselFlowChoiceChips *chipCucina(const QStringList &voci, FormFieldController<QStringList> *scelta,
                                  QWidget *context) {
    const auto tema = TesselFlowTheme::of(context);
    TesselFlowChoiceChips::Settings s;
    for (const QString &v : voci)
        s.options << ChipData{v, {}};
    s.controller = scelta;
    s.selectedChipStyle.backgroundColor = tema->yellowActionV2();
    // Only the weight changes; the rest of bodyMedium stays as in the unselected chip.
    s.selectedChipStyle.textStyle = tema->bodyMedium().override({.fontWeight = 600});
    s.selectedChipStyle.borderColor = tema->primaryText();
    s.selectedChipStyle.borderWidth = 1;
    s.unselectedChipStyle.backgroundColor = tema->whiteBgV2();
    s.unselectedChipStyle.textStyle = tema->bodyMedium();
    s.unselectedChipStyle.borderColor = tema->grayBorderV2();
    // The same width as the selected border, so choosing a chip changes the border's colour and
    // not its thickness.
    s.unselectedChipStyle.borderWidth = 1;
    s.chipSpacing = 8;
    s.rowSpacing = 8;
    return new TesselFlowChoiceChips(s, context);
}

// Returned by value with the fields not set here left at their defaults, so a caller can add its
// own before building a calendar.
TesselFlowCalendar::Settings calendarioCucina(QWidget *context) {
    const auto tema = TesselFlowTheme::of(context);
    TesselFlowCalendar::Settings s;
    s.weekFormat = true;
    s.color = tema->tealPrimaryV2();
    s.iconColor = tema->primaryText();
    s.titleStyle = tema->titleMedium();
    s.dateStyle = tema->bodyMedium();
    s.dayOfWeekStyle = tema->bodySmall();
    s.selectedDateStyle = tema->bodyMedium().override({.color = QColor(Qt::white)});
    s.inactiveDateStyle = tema->bodyMedium().override({.color = tema->grayTextLightV2()});
    // Captures nothing and gets its widget when called, so the settings can outlive `context`.
    s.dateChooser = [](QWidget *c, QDateTime giorno) { return scegliDataMenu(c, giorno); };
    return s;
}

// The order is the one callers receive, with courses first and drinks last. A new list is made at
// each call, so changing it affects nobody else.
QStringList categoriePiatto() {
    return {QStringLiteral("Antipasto"), QStringLiteral("Primo"), QStringLiteral("Secondo"),
            QStringLiteral("Contorno"),  QStringLiteral("Dolce"), QStringLiteral("Piatto Unico"),
            QStringLiteral("Bevande")};
}

// Like the categories, a plain list that fits the `voci` of chipCucina.
QStringList dietePiatto() {
    return {QStringLiteral("Onnivoro"), QStringLiteral("Vegetariano")};
}

} // namespace orv
