/*
 * Edits one text field of an employee and writes it to the two documents that hold it.
 * FoglioNomeHR does all the work; the two subclasses only supply the key, the label and the
 * message for an empty field. The button runs salva(), which checks the text, waits for the double
 * write, opens the credentials page and hides the sheet beneath it. The sheet is not destroyed by
 * a save, so going back finds the typed text again.
 */
#include "componenti_a/componenti/hr/fogli_credenziali/h_rnome_widget.h"

#include "componenti_a/componenti/bs/pezzi_foglio.h"
#include "componenti_a/componenti/hr/dipendente/account_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/scrittura_accoppiata.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/text_direction.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

FoglioNomeHR::FoglioNomeHR(Campo campo, UsersRecord utente,
                           InfoUtentiRecord infoUtenteHRModCredenziali, QWidget *parent)
    : FoglioHR(240, parent)
    , m_campo(std::move(campo))
    , m_utente(std::move(utente))
    , m_info(std::move(infoUtenteHRModCredenziali)) {
    setObjectName(QStringLiteral("foglio_") + m_campo.chiave);
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 20);
    col->setSpacing(6);
    auto *testa = new QHBoxLayout;
    testa->addStretch(1);
    testa->addWidget(bottoneChiudiFoglio(this));
    col->addLayout(testa);
    col->addWidget(testoConStile(m_campo.etichetta, tema->bodySmall(), this));
    m_testo = new QLineEdit(this);
    m_testo->setObjectName(QStringLiteral("campo_testo"));
    m_testo->setFont(tema->bodyMedium().toFont());
    m_testo->setMinimumHeight(36);
    // The value is read from the raw snapshot by key, and only a real string is shown. A missing
    // field or a number leaves the box empty instead of being converted to text.
    const QVariant iniziale = m_info.snapshotData().value(m_campo.chiave);
    // setText() also resets the line edit's modified flag, so the flag becomes true only when the
    // user types.
    m_testo->setText(iniziale.typeId() == QMetaType::QString ? iniziale.toString() : QString());
    col->addWidget(m_testo);
    m_errore =
        testoConStile(QString(), tema->bodySmall().override({.color = tema->redErrorV2()}), this);
    m_errore->setObjectName(QStringLiteral("errore_campo"));
    m_errore->hide();
    col->addWidget(m_errore);
    col->addStretch(1);
    FFButtonOptions o;
    o.width = kInfiniteWidth;
    o.height = 40;
    o.color = tema->tealPrimaryV2();
    o.borderRadius = CornerRadii::all(10);
    o.textStyle = tema->titleSmall().override({.color = Qt::white});
    QPointer<FoglioNomeHR> self(this);
    auto *modifica = new FFButtonWidget(
        QStringLiteral("Modifica"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->salva();
        },
        o, {}, this);
    modifica->setObjectName(QStringLiteral("modifica"));
    col->addWidget(modifica);
    // Enter saves, or shows why it cannot.
    ui::setMainButton(this, modifica);
}

// Gives false when the text is refused, when the write fails, or when the sheet is destroyed
// during the wait. It gives true only after the credentials page has been requested.
QCoro::Task<bool> FoglioNomeHR::salva() {
    QPointer<FoglioNomeHR> self(this);
    // Blanks count as text: only a field with no characters is refused.
    const QString testo = m_testo->text();
    // Directional controls are refused because they can reorder the text wherever the name is
    // shown.
    if (testo.isEmpty() || core::hasDirectionalControls(testo)) {
        m_errore->setText(testo.isEmpty() ? m_campo.obbligatorio
                                          : core::directionalControlsError());
        m_errore->show();
        m_testo->setStyleSheet(QStringLiteral("border: 1px solid %1;")
                                   .arg(TesselFlowTheme::of(this)->redErrorV2().name()));
        co_return false;
    }
    // Clears the marks of an earlier refusal, so a corrected text does not keep the red border
    // during the save.
    m_errore->hide();
    m_testo->setStyleSheet(QString());
    const db::Map dati{{m_campo.chiave, db::Value(testo)}};
    const db::DocumentReference info = m_info.reference();
    const db::DocumentReference utente = m_utente.reference();
    const core::Status scritto = co_await salvaSuEntrambe(dati, dati, info, utente);
    // The sheet may be destroyed while the write is pending, so no member can be touched before
    // this check.
    if (!self)
        co_return false;
    // On failure the sheet stays open with its text and modified flag untouched, and the save can
    // be repeated.
    if (!scritto.ok()) {
        mostraErroreHR(this, scritto.error().message);
        co_return false;
    }
    // Saved: the text needs no protection from a key on the close cross.
    m_testo->setModified(false);
    AppRouter *router = AppRouter::of(this);
    // The current page has to be read before apriCredenziali(), because afterwards the current
    // page may already be the new one.
    QPointer<RoutePage> sotto = router ? router->currentPage() : nullptr;
    apriCredenziali(this, m_info, false);
    // The sheet stays, with the typed text, beneath the page just opened:
    // shown again when its page is back on top (BACK from that page).
    QPointer<ui::ModalOverlay> strato = ui::ModalOverlay::enclosing(this);
    if (router && strato) {
        strato->hide();
        // The overlay is the context object, so the connection ends with it. At each location
        // change the sheet is visible only if the page it was opened on is on top; if that page
        // has been destroyed, sotto is null and the sheet stays hidden.
        connect(router, &AppRouter::locationChanged, strato, [router, sotto, strato] {
            if (router && strato)
                strato->setVisible(sotto && router->currentPage() == sotto);
        });
    }
    co_return true;
}

// The first string is both the field written in the documents and the key that the initial text is
// read from, so changing it changes what is saved.
HRnomeWidget::HRnomeWidget(UsersRecord utente, InfoUtentiRecord infoUtenteHRModCredenziali,
                           QWidget *parent)
    : FoglioNomeHR({QStringLiteral("name"), QStringLiteral("Nome "),
                    QStringLiteral("nomeUtente is required")},
                   std::move(utente), std::move(infoUtenteHRModCredenziali), parent) {}

HRsurnameWidget::HRsurnameWidget(UsersRecord utente, InfoUtentiRecord infoUtenteHRModCredenziali,
                                 QWidget *parent)
    : FoglioNomeHR({QStringLiteral("surname"), QStringLiteral("Cognome"),
                    QStringLiteral("cognome is required")},
                   std::move(utente), std::move(infoUtenteHRModCredenziali), parent) {}

} // namespace orv
