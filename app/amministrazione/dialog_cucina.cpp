/*
 * Lets the user change a company's kitchen id, from the dialog to the server call and its outcome
 * message. modificaCucinaAzienda drives the sequence: it awaits mostraDialogCucina, stops when
 * nothing was chosen or changed, then calls assegnaCucina. The dialog hands its result back
 * through closeOverlay. The difference between no value and an empty string is kept all the way,
 * because an empty string is a real choice that turns the canteen off.
 */
#include "amministrazione/dialog_cucina.h"

#include "amministrazione/amministrazione_server.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

DialogCucina::DialogCucina(QString azienda, QString cucinaAttuale, QStringList note,
                           QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dialog_cucina"));
    const auto tema = TesselFlowTheme::of(this);
    setMinimumWidth(360);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(0);
    QLabel *titolo =
        testoConStile(QStringLiteral("Cucina di ") + azienda, tema->headlineSmall(), this);
    titolo->setObjectName(QStringLiteral("dialog_cucina_titolo"));
    titolo->setWordWrap(true);
    col->addWidget(titolo);
    col->addSpacing(16);
    QLabel *etichetta =
        testoConStile(QStringLiteral("Nome cucina (vuoto = niente mensa)"),
                      tema->bodySmall().override({.color = tema->secondaryText()}), this);
    col->addWidget(etichetta);
    m_campo = new QLineEdit(cucinaAttuale, this);
    m_campo->setObjectName(QStringLiteral("campo_nome_cucina"));
    m_campo->setMinimumHeight(40);
    col->addWidget(m_campo);

    // Empty ids get no chip: "no canteen" is chosen by clearing the field. When nothing is left,
    // the whole row is skipped together with its spacing.
    QStringList chipNote;
    for (const QString &c : note)
        if (!c.isEmpty())
            chipNote << c;
    if (!chipNote.isEmpty()) {
        col->addSpacing(12);
        auto *riga = new QWidget(this);
        auto *flusso = new FlowLayout(riga, 8, 8);
        for (const QString &c : chipNote) {
            auto *chip = new QPushButton(c, riga);
            chip->setObjectName(QStringLiteral("chip_cucina"));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; border: 1px solid %2; "
                               "border-radius: 14px; padding: 4px 12px; }")
                    .arg(tema->whiteBgV2().name(), tema->grayBorderV2().name()));
            // A chip just fills the field, replacing what was typed; the choice still has to be
            // confirmed with "Salva". The id is captured by value because the loop variable ends
            // with each turn.
            connect(chip, &QPushButton::clicked, this, [this, c] { m_campo->setText(c); });
            flusso->addWidget(chip);
            m_chip << chip;
        }
        col->addWidget(riga);
    }

    col->addSpacing(16);
    auto *azioni = new QHBoxLayout();
    azioni->addStretch();
    FFButtonOptions o;
    o.textStyle = tema->titleSmall().override({.color = tema->tealPrimaryV2()});
    o.color = Qt::transparent;
    o.padding = QMargins(12, 0, 12, 0);
    auto *annulla = new FFButtonWidget(
        QStringLiteral("Annulla"),
        [this]() -> QCoro::Task<void> {
            // Closes without a value, which mostraDialogCucina reports as no choice.
            ui::closeOverlay(this);
            co_return;
        },
        o, {}, this);
    annulla->setObjectName(QStringLiteral("dialog_cucina_annulla"));
    auto *salva = new FFButtonWidget(
        QStringLiteral("Salva"),
        [this]() -> QCoro::Task<void> {
            ui::closeOverlay(this, m_campo->text().trimmed());
            co_return;
        },
        o, {}, this);
    salva->setObjectName(QStringLiteral("dialog_cucina_salva"));
    ui::setMainButton(this, salva);
    azioni->addWidget(annulla);
    azioni->addWidget(salva);
    col->addLayout(azioni);
    // Focus is asked for on the next turn of the event loop, when the constructor has finished and
    // the dialog can be on screen. With the field as context, the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, m_campo, [c = m_campo] { c->setFocus(); });
}

QCoro::Task<std::optional<QString>> mostraDialogCucina(QWidget *context, QString azienda,
                                                       QString cucinaAttuale, QStringList note) {
    auto *dialogo = new DialogCucina(azienda, cucinaAttuale, note);
    const QVariant v = co_await ui::showDialog(context, dialogo);
    // The test is on validity, not on emptiness: a saved empty field arrives as a valid, empty
    // string and must not be taken for a cancel.
    if (!v.isValid())
        co_return std::nullopt;
    co_return v.toString();
}

// Empty values are kept here and dropped by the dialog. For example A, B, A gives A, B.
QStringList cucineNote(const QStringList &valori) {
    QStringList note;
    for (const QString &v : valori)
        if (!note.contains(v))
            note << v;
    return note;
}

QString testoSuccessoAssegnaCucina(const QString &azienda, const QString &cucina) {
    if (cucina.isEmpty())
        return QStringLiteral("Mensa disattivata per \"%1\"").arg(azienda);
    // Both texts go in with a single arg call, so a kitchen id that itself contains "%2" is not
    // replaced in its turn.
    return QStringLiteral("Cucina \"%1\" assegnata a \"%2\"").arg(cucina, azienda);
}

QCoro::Task<void> modificaCucinaAzienda(QWidget *context, QString azienda, QString cucinaAttuale,
                                        QStringList note, std::function<void(bool)> inCorso) {
    // Both waits below can outlast the widget, so after each one the guard is tested and used in
    // place of the raw pointer.
    QPointer<QWidget> guardia(context);
    std::optional<QString> scelta =
        co_await mostraDialogCucina(context, azienda, cucinaAttuale, note);
    // The choice is trimmed but the current value is not: a stored " Nord " saved untouched comes
    // back as "Nord" and counts as a change.
    if (!guardia || !scelta || *scelta == cucinaAttuale)
        co_return;
    const QString nuova = *scelta;
    if (inCorso)
        inCorso(true);
    const core::Status esito = co_await assegnaCucina(azienda, nuova);
    if (!guardia)
        co_return;
    // The mark is cleared even when the message cannot be shown.
    struct Fine {
        std::function<void(bool)> f;
        ~Fine() {
            // The callback is optional, and calling an empty std::function would throw.
            if (f)
                f(false);
        }
    } fine{inCorso};
    // fine is destroyed when the coroutine body ends, so inCorso(false) comes after this call.
    mostraEsitoCF(guardia, esito, testoSuccessoAssegnaCucina(azienda, nuova),
                  QStringLiteral("Errore: {error}"));
}

} // namespace orv
