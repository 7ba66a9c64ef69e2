/*
 * Builds the small styled widgets that the profile card is made of: frames, labels, buttons and
 * drop-downs. Each builder reads the theme or fixed colours, creates the widget under the given
 * parent, which then owns it, and wires the caller's callback if there is one. sceltaNumero is a
 * thin layer over sceltaTesti, turning numbers into texts and back. No state is kept between
 * calls. avviaDaCallback is the bridge for plain callbacks that need to start a coroutine.
 */
#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"

#include "components/navigazione/componenti_condivisi.h"
#include "platform/ui/plain_text.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

// `colonna` must not be null: it receives the layout the caller fills, which belongs to the card.
QWidget *cardProfilo(QWidget *parent, QVBoxLayout **colonna) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *card = new QFrame(parent);
    // By property, not by name: callers name their cards.
    card->setProperty("cardProfilo", true);
    // The selector matches the property because QLabel is a QFrame too: a plain QFrame rule would
    // put the border around every label inside the card. The property is set first, as a style
    // sheet isn't evaluated again when a property changes later.
    card->setStyleSheet(QStringLiteral("QFrame[cardProfilo=\"true\"] { background: %1; border: 1px "
                                       "solid %2; border-radius: 12px; }")
                            .arg(tema->whiteBgV2().name(), tema->grayBorderV2().name()));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    *colonna = col;
    return card;
}

QLabel *testoProfilo(const QString &testo, const TextStyle &stile, QWidget *parent,
                     const QString &nome, bool grassetto, std::optional<QColor> colore) {
    // Only the fields set here replace those of the given style, so without bold or colour the
    // theme's own values remain.
    TextStyleOverride o;
    if (grassetto)
        o.fontWeight = 700;
    if (colore)
        o.color = *colore;
    auto *l = new QLabel(testo, parent);
    const TextStyle s = stile.override(o);
    l->setFont(s.toFont());
    // The colour is written with its alpha, so a translucent theme colour stays translucent.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                         .arg(s.colorOr(Qt::black).name(QColor::HexArgb)));
    l->setWordWrap(true);
    // Texts can come from data; as plain text, characters such as < and & are shown as they are
    // and not read as markup.
    l->setTextFormat(Qt::PlainText);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

QLabel *etichettaColorata(const QString &testo, QColor sfondo, QWidget *parent,
                          const QString &nome) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(tema->labelMedium().toFont());
    // name() without a format leaves out the alpha, so the ground is painted opaque.
    l->setStyleSheet(
        QStringLiteral("background: %1; color: black; border-radius: 8px; padding: 2px 8px;")
            .arg(sfondo.name()));
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

QWidget *separatoreProfilo(QWidget *parent) {
    auto *linea = new QFrame(parent);
    linea->setFixedHeight(1);
    linea->setStyleSheet(QStringLiteral("background: #DDDDDD; border: none;"));
    return linea;
}

QWidget *bottoneIcona(const QString &icona, const QString &suggerimento, const QString &nome,
                      std::function<void()> azione, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    TesselFlowIconButton::Settings s;
    s.icon = FFIcon{icona, 20, tema->primaryText()};
    s.buttonSize = 36;
    s.borderRadius = 18;
    AsyncAction a;
    // The wrapper is made only for a real action. Otherwise the button would get a non-empty
    // coroutine that calls an empty std::function, which throws.
    if (azione)
        a = [azione]() -> QCoro::Task<void> {
            azione();
            co_return;
        };
    auto *b = new TesselFlowIconButton(s, a, parent);
    b->setObjectName(nome);
    b->setToolTip(ui::plainToolTip(suggerimento));
    b->setEnabled(static_cast<bool>(azione));
    return b;
}

QWidget *bottoneStella(const QString &testo, const QString &nome, AsyncAction azione,
                       QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.textStyle = tema->titleSmall().override({.color = QColor(Qt::white)});
    o.height = 44;
    o.width = kInfiniteWidth;
    // Read the action here, before it is moved into the button below: after the move it could test
    // as empty and the button would always be grey.
    o.color = azione ? tema->tealPrimaryV2() : QColor(0xB0, 0xB0, 0xB0);
    o.borderRadius = CornerRadii::all(10);
    o.padding = QMargins(12, 0, 12, 0);
    // The star would otherwise touch the text.
    o.iconPadding = QMargins(0, 0, 6, 0);
    auto *b = new FFButtonWidget(testo, std::move(azione), o,
                                 FFIcon{QStringLiteral("star"), 20, QColor(Qt::white)}, parent);
    b->setObjectName(nome);
    return b;
}

// `valori` and `etichette` are parallel lists: the entry at one position shows the label and
// reports the value at the same position. Without a `larghezza` the style's default width applies.
QWidget *sceltaTesti(const QStringList &valori, const QStringList &etichette,
                     const std::optional<QString> &scelta, const QString &suggerimento,
                     std::function<void(const QString &)> scelto, bool disabilitato,
                     QWidget *parent, const QString &nome, std::optional<int> larghezza) {
    const auto tema = TesselFlowTheme::of(parent);
    DropDownStyle stile;
    stile.hintText = suggerimento;
    stile.textStyle = tema->bodyMedium();
    stile.height = 40;
    if (larghezza)
        stile.width = *larghezza;
    stile.borderWidth = 1;
    stile.borderColor = QColor(0xCC, 0xCC, 0xCC);
    stile.elevation = 0;
    stile.disabled = disabilitato;
    auto *controllo = new FormFieldController<QString>(scelta);
    auto *d = TesselFlowDropDown<QString>::single(
        controllo, valori, etichette,
        [scelto](const std::optional<QString> &v) {
            // An emptied choice is not reported; the caller hears only of actual values.
            if (v && scelto)
                scelto(*v);
        },
        stile, parent);
    // The controller has to exist before the drop-down, so it is created without a parent and
    // given one here; from then on it is deleted together with the drop-down.
    controllo->setParent(d);
    d->setObjectName(nome);
    d->setEnabled(!disabilitato);
    return d;
}

// Numbers outside the list are shown as its nearest end, 0 as "1" and 35 as "20", because the
// shown text must be one of the entries.
QWidget *sceltaNumero(int numero, std::function<void(int)> scelto, bool disabilitato,
                      QWidget *parent, const QString &nome) {
    QStringList valori;
    for (int i = 1; i <= 20; ++i)
        valori << QString::number(i);
    const QString mostrato = QString::number(std::clamp(numero, 1, 20));
    return sceltaTesti(
        valori, valori, mostrato, QString(),
        [scelto](const QString &v) {
            // The conversion can't fail: the entries are the decimal texts made above.
            if (scelto)
                scelto(v.toInt());
        },
        disabilitato, parent, nome, 84);
}

void avviaDaCallback(AsyncAction azione, const char *dove) {
    eseguiAzione(azione, dove);
}

} // namespace orv
