/*
 * Provides the frame and the parts of the request sheets: a scrolling panel with a close button,
 * the pickers, the buttons, the text fields and the box with the referent. A sheet fills m_righe
 * with rows and is opened by apriFoglioRichiesta. The pickers hand back an empty optional when
 * nothing was chosen, which the callers turn into a new period. At the end concludiInvio shows the
 * result and closes the sheet.
 */
#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"

#include "auth/auth_user_stream_widget.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/picker_looks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kRaggio = 20;
const QColor kGialloInattivo(0xFB, 0xE3, 0x8B);

// A scroll area as tall as its content wants, so that the sheet takes the
// room it needs and scrolls only where the window is too low.
class ScorrimentoFoglio : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The stock scroll area limits its size hint; this one asks for the full content height plus
    // the frame on both sides.
    QSize sizeHint() const override {
        const QSize h = widget() ? widget()->sizeHint() : QSize();
        return {h.width(), h.height() + 2 * frameWidth()};
    }

protected:
    // Rows added or hidden later change the wanted height: pass it on.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // QScrollArea installs itself as event filter on the widget it holds, so no extra call is
        // needed for this to run.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

FoglioRichiesta::FoglioRichiesta(QWidget *parent)
    : QWidget(parent) {
    const auto theme = TesselFlowTheme::of(this);
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    auto *scorrimento = new ScorrimentoFoglio(this);
    scorrimento->setFrameShape(QFrame::NoFrame);
    scorrimento->setWidgetResizable(true);
    scorrimento->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scorrimento->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // Created without a parent because setWidget below takes ownership of it.
    auto *interno = new QWidget;
    interno->setObjectName(QStringLiteral("foglio_interno"));
    interno->setAutoFillBackground(false);
    // The selector names this one widget, so the transparent background does not spread to the
    // fields and buttons inside.
    interno->setStyleSheet(QStringLiteral("#foglio_interno{background:transparent;}"));
    auto *colonna = new QVBoxLayout(interno);
    colonna->setContentsMargins(24, 12, 24, 24);
    colonna->setSpacing(0);

    auto *alto = new QHBoxLayout;
    alto->addStretch();
    TesselFlowIconButton::Settings chiudi;
    chiudi.icon = FFIcon{QStringLiteral("close"), 20, theme->primaryText()};
    chiudi.borderRadius = 16;
    chiudi.buttonSize = 32;
    chiudi.fillColor = theme->grayBgV2();
    // The close action can be run after the sheet is destroyed, hence the guarded pointer.
    QPointer<FoglioRichiesta> self(this);
    auto *bottoneChiudi = new TesselFlowIconButton(
        chiudi,
        [self]() -> QCoro::Task<void> {
            if (self)
                self->chiudi();
            co_return;
        },
        interno);
    bottoneChiudi->setObjectName(QStringLiteral("foglio_chiudi"));
    alto->addWidget(bottoneChiudi);
    colonna->addLayout(alto);

    m_righe = new QVBoxLayout;
    m_righe->setSpacing(18);
    colonna->addLayout(m_righe);
    // The stretch takes any spare height, keeping the rows together at the top.
    colonna->addStretch();
    // The viewport must not fill itself, or it would cover the rounded panel that paintEvent draws
    // underneath.
    scorrimento->viewport()->setAutoFillBackground(false);
    scorrimento->setWidget(interno);
    esterno->addWidget(scorrimento);
}

void FoglioRichiesta::chiudi() {
    ui::closeOverlay(this);
}

// The sheet paints its own background, rounded by kRaggio at the top and square at the bottom.
void FoglioRichiesta::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CornerRadii angoli{kRaggio, kRaggio, 0, 0};
    p.fillPath(roundedPath(QRectF(rect()), angoli), TesselFlowTheme::of(this)->whiteBgV2());
}

QCoro::Task<void> apriFoglioRichiesta(QWidget *context, QWidget *foglio) {
    ui::OverlayOptions options;
    options.placement = ui::OverlayPlacement::bottomSheet;
    // The overlay leaves its background clear, so that the corners cut away by the sheet's
    // paintEvent stay visible as round.
    options.transparentBackground = true;
    options.dismissible = true;
    options.maxWidth = 640;
    co_await ui::showBottomSheet(context, foglio, options);
}

QCoro::Task<std::optional<QDate>> scegliGiornoRichiesta(QWidget *context, QDate iniziale,
                                                        QDate primo) {
    const ui::DatePickerLook look =
        wrapInMaterialDatePickerTheme(context, TesselFlowTheme::of(context)->headlineLarge());
    // The last day offered is fixed at kUltimoGiornoRichieste; only the first one is up to the
    // caller.
    co_return co_await ui::showDatePicker(context, iniziale, primo, kUltimoGiornoRichieste, look);
}

QCoro::Task<std::optional<QTime>> scegliOraRichiesta(QWidget *context, QTime iniziale) {
    const ui::TimePickerLook look =
        wrapInMaterialTimePickerTheme(context, TesselFlowTheme::of(context)->tealPrimaryV2());
    // The picker opens on whole minutes: 09:30:45 is passed as 09:30.
    co_return co_await ui::showTimePicker(context, QTime(iniziale.hour(), iniziale.minute()), look);
}

QCoro::Task<std::optional<QDateTime>> scegliMomentoRichiesta(QWidget *context, QDate iniziale,
                                                             QDate primo, QTime oraIniziale) {
    // The context may vanish between the two pickers, so it is checked before the second one
    // opens. After that it is no longer used, and no further check is needed.
    QPointer<QWidget> guardia(context);
    const std::optional<QDate> giorno = co_await scegliGiornoRichiesta(context, iniziale, primo);
    if (!giorno || !guardia)
        co_return std::nullopt;
    const std::optional<QTime> ora = co_await scegliOraRichiesta(context, oraIniziale);
    // A day without a time is not kept: leaving either picker drops the whole choice.
    if (!ora)
        co_return std::nullopt;
    co_return momentoLocale(*giorno, *ora);
}

// The action is wrapped by m_inCorso, which tracks its run under the key "azione". Because the
// initialiser of m_azione uses m_inCorso, the class must declare m_inCorso before it.
BottoneFoglio::BottoneFoglio(const QString &testo, const QString &chiave, AsyncAction azione,
                             const FFButtonOptions &aspetto,
                             std::optional<FFButtonOptions> aspettoInattivo, QWidget *parent)
    : QWidget(parent)
    , m_testo(testo)
    , m_chiave(chiave)
    , m_azione(m_inCorso.azione(QStringLiteral("azione"), std::move(azione)))
    , m_aspetto(aspetto)
    , m_aspettoInattivo(std::move(aspettoInattivo)) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    costruisci();
}

void BottoneFoglio::setAttivo(bool attivo) {
    // Without a change the button is kept, so repeated refreshes of the sheet do not rebuild it.
    if (attivo == m_attivo)
        return;
    m_attivo = attivo;
    costruisci();
}

// The button may be replaced while its action runs (the sheet's values
// change meanwhile): the new one shows the same busy state.
void BottoneFoglio::costruisci() {
    // Deleting the old button also takes it out of the layout, so the new one becomes its only
    // item.
    delete m_bottone;
    // A button without an inactive look keeps its normal one when switched off; only its action is
    // taken away.
    const FFButtonOptions &aspetto =
        !m_attivo && m_aspettoInattivo ? *m_aspettoInattivo : m_aspetto;
    m_bottone = new FFButtonWidget(m_testo, m_attivo ? m_azione : AsyncAction(), aspetto, {}, this);
    m_bottone->setObjectName(m_chiave);
    // The key must be the one used to wrap the action in the constructor, otherwise the new button
    // would not follow that run.
    m_inCorso.segui(m_bottone, QStringLiteral("azione"));
    layout()->addWidget(m_bottone);
    // The form was told about the button just deleted, so its replacement has to be registered
    // again.
    if (m_modulo)
        ui::setMainButton(m_modulo, m_bottone);
}

void BottoneFoglio::rendiPrincipale(QWidget *modulo) {
    // Remembered so that costruisci can register each later button with the same form.
    m_modulo = modulo;
    ui::setMainButton(m_modulo, m_bottone);
}

BottoneFoglio *bottoneScelta(const QString &testo, const QString &chiave, AsyncAction azione,
                             QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.textStyle = theme->titleSmall().override({.color = theme->tealPrimaryV2()});
    o.height = 40;
    o.width = kInfiniteWidth;
    o.padding = QMargins(12, 0, 12, 0);
    o.color = theme->whiteBgV2();
    o.borderRadius = CornerRadii::all(8);
    o.borderSide = BorderSide{theme->tealPrimaryV2(), 1};
    // No inactive look is given, so a picker button is drawn the same whether or not it can be
    // used.
    return new BottoneFoglio(testo, chiave, std::move(azione), o, std::nullopt, parent);
}

BottoneFoglio *bottoneInvio(const QString &testo, AsyncAction azione, QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.textStyle = theme->titleSmall().override({.color = theme->whiteBgV2()});
    o.height = 48;
    o.width = kInfiniteWidth;
    o.padding = QMargins(12, 0, 12, 0);
    o.color = theme->tealPrimaryV2();
    o.borderRadius = CornerRadii::all(8);
    // Copied once the active look is complete, so both states share size, padding and corners and
    // differ only in fill and text colour.
    FFButtonOptions inattivo = o;
    inattivo.color = kGialloInattivo;
    inattivo.textStyle = theme->titleSmall().override({.color = theme->grayTextV2()});
    auto *b = new BottoneFoglio(testo, QStringLiteral("foglio_invia"), std::move(azione), o,
                                inattivo, parent);
    // The parent doubles as the form whose main button this becomes, so pass the sheet's form and
    // not some inner box.
    b->rendiPrincipale(parent);
    return b;
}

QLabel *etichettaValore(const QString &chiave, QWidget *parent) {
    QLabel *l = testoConStile(QStringLiteral("00:00"), TesselFlowTheme::of(parent)->headlineLarge(),
                              parent);
    l->setObjectName(chiave);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

void mostraValore(QLabel *etichetta, const QString &formato,
                  const std::optional<QDateTime> &valore) {
    // "00:00" stands for a missing value, whatever the format; it matches the text the label was
    // created with.
    etichetta->setText(valore ? dateTimeFormat(formato, valore) : QStringLiteral("00:00"));
}

// Returns the row and hands its value label out through `valore`, which must not be null. The
// label belongs to the row and is destroyed with it.
QWidget *rigaDurata(QLabel **valore, QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    auto *riga = new QWidget(parent);
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(testoConStile(QStringLiteral("DURATA"), theme->titleMedium(), riga));
    l->addStretch();
    *valore = testoConStile(QStringLiteral("00:00"), theme->titleMedium(), riga);
    (*valore)->setObjectName(QStringLiteral("periodo_durata"));
    l->addWidget(*valore);
    return riga;
}

QLineEdit *campoFoglio(const QString &chiave, const QString &suggerimento, int massimo,
                       QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    auto *campo = new QLineEdit(parent);
    campo->setObjectName(chiave);
    campo->setPlaceholderText(suggerimento);
    // QLineEdit cuts longer text down to this length, including text set from code.
    campo->setMaxLength(massimo);
    campo->setFont(theme->bodyLarge().toFont());
    campo->setMinimumHeight(44);
    campo->setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:1px solid %2;"
                                        "border-radius:8px;padding:0 12px;color:%3;}")
                             .arg(theme->whiteBgV2().name(), theme->grayBottoni().name(),
                                  theme->primaryText().name()));
    return campo;
}

// Shows the referent of the signed-in employee: the name is built inside an AuthUserStreamWidget,
// the address sits in a read-only field. The full address is kept in m_emailIntera, because the
// field may show only a shortened form.
RiquadroReferente::RiquadroReferente(const QString &etichettaNome, const QString &etichettaEmail,
                                     std::optional<int> larghezzaEmail, QWidget *parent)
    : QWidget(parent) {
    const auto theme = TesselFlowTheme::of(this);
    auto *riquadro = new RiquadroNav(this);
    riquadro->riempimento = theme->grayBgV2();
    riquadro->raggi = CornerRadii::all(12);
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    esterno->addWidget(riquadro);
    auto *l = new QVBoxLayout(riquadro);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(4);
    l->addWidget(testoConStile(etichettaNome, theme->labelMedium(), riquadro));
    const TextStyle stileNome =
        theme->bodyLarge().override({.color = theme->grayTextV2(), .fontWeight = 600});
    l->addWidget(new AuthUserStreamWidget(
        [stileNome](QWidget *context) -> QWidget * {
            QLabel *nome =
                testoConStile(referenteRichiesta(currentUserRecord()).nome, stileNome, context);
            nome->setObjectName(QStringLiteral("referente_nome"));
            return nome;
        },
        riquadro));
    l->addSpacing(8);
    l->addWidget(testoConStile(etichettaEmail, theme->labelMedium(), riquadro));
    m_email = campoFoglio(QStringLiteral("referente_email"), QStringLiteral("TextField"), 32767,
                          riquadro);
    m_emailIntera = referenteRichiesta(currentUserRecord()).email;
    m_email->setText(m_emailIntera);
    // The tooltip carries the whole address, which stays readable when the field shortens it.
    m_email->setToolTip(m_emailIntera);
    m_email->setReadOnly(true);
    if (larghezzaEmail)
        m_email->setFixedWidth(*larghezzaEmail);
    // The width is known only once the layout has sized the field, so the shortening waits for its
    // resize events.
    m_email->installEventFilter(this);
    l->addWidget(m_email);
}

QString RiquadroReferente::email() const {
    // Reading the field instead would send a shortened address, with its ellipsis, whenever the
    // box is narrow.
    return m_emailIntera;
}

bool RiquadroReferente::eventFilter(QObject *oggetto, QEvent *evento) {
    if (oggetto == m_email && evento->type() == QEvent::Resize)
        elidi();
    // The event is passed on after the shortening, so the field still handles its own resize.
    return QWidget::eventFilter(oggetto, evento);
}

void RiquadroReferente::elidi() {
    // The field's padding (12 each side), border and inner margin.
    const int spazio = m_email->width() - 32;
    // A field 200 wide leaves 168 for the text. At 32 or less there is no usable room yet, and the
    // full address is put in.
    const QString mostrata =
        spazio > 0 ? m_email->fontMetrics().elidedText(m_emailIntera, Qt::ElideRight, spazio)
                   : m_emailIntera;
    // Starts from m_emailIntera each time, so widening the field brings the cut part back; the
    // text is set only when it differs.
    if (m_email->text() != mostrata)
        m_email->setText(mostrata);
    // Setting the text moves the cursor to its end; going back to 0 keeps the beginning of the
    // address in view.
    m_email->setCursorPosition(0);
}

void concludiInvio(QWidget *foglio, const ResultMap &risultato, const QString &testoSuccesso,
                   const QString &testoErrore) {
    // The message goes first, while the sheet is still open to serve as its context.
    mostraEsitoCF(foglio, risultato, testoSuccesso, testoErrore);
    ui::closeOverlay(foglio);
}

// True means the period was refused and the message shown, so the caller must not send. A period
// with a missing end or start is not refused here.
bool rifiutaFinePrimaDellInizio(QWidget *foglio, const std::optional<QDateTime> &inizio,
                                const std::optional<QDateTime> &fine) {
    if (!fineOrariaPrimaDellInizio(inizio, fine))
        return false;
    ui::showMessage(foglio, kFineDopoInizio);
    return true;
}

} // namespace orv
