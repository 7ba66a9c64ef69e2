/*
 * Builds the widgets of the account forms: a themed line edit, an optional masking step for it,
 * and a message label that starts hidden. Each builder hands its widget to the given parent, which
 * owns it. A form then drives the label through mostraMessaggioCampo, which changes text and
 * visibility together.
 */
#include "utente_profilo/campo_testo.h"

#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

namespace orv {

namespace {

// Hidden characters show as "•".
class StileSegreto : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        // Other hints keep the base style's answer, so only the mask character changes.
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

void rendiSegreto(QLineEdit *campo) {
    auto *stile = new StileSegreto();
    // setStyle takes no ownership; with the field as parent, the style is deleted along with it.
    stile->setParent(campo);
    campo->setStyle(stile);
    campo->setEchoMode(QLineEdit::Password);
}

QLineEdit *campoTesto(const QString &hint, const QString &nome, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *campo = new QLineEdit(parent);
    campo->setObjectName(nome);
    campo->setPlaceholderText(hint);
    campo->setFont(tema->bodyMedium().toFont());
    campo->setMinimumHeight(44);
    campo->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1;"
                                        " border-radius: 8px; padding: 0 12px; color: %2; }"
                                        "QLineEdit:focus { border: 1px solid %3; }")
                             .arg(tema->grayBorderV2().name(), tema->primaryText().name(),
                                  tema->tealPrimaryV2().name()));
    return campo;
}

QLabel *messaggioCampo(const QString &nome, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *l = new QLabel(parent);
    // Markup in a message shows as typed instead of being interpreted.
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(nome);
    l->setFont(tema->bodySmall().toFont());
    l->setStyleSheet(QStringLiteral("color: %1;").arg(tema->error().name()));
    l->setWordWrap(true);
    l->hide();
    return l;
}

void mostraMessaggioCampo(QLabel *etichetta, const QString &testo) {
    etichetta->setText(testo);
    // A hidden label takes no room in a layout, so an empty message leaves no gap.
    etichetta->setVisible(!testo.isEmpty());
}

} // namespace orv
