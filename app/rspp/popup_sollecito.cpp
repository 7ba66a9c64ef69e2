/*
 * Builds the reminder dialog and the button that opens it. At the tap the button prepares
 * recipients, subject and text from the data the archive page holds, and passes them to the
 * dialog. The dialog keeps the choice in _scelti, m_casellaHr and m_copia; a tap that changes it
 * is followed by ridisegnaChip, which builds the chips and the send button anew from that state.
 * Sending checks the fields, sets m_occupato, awaits the result, then either closes the dialog
 * with a message or makes it usable again.
 */
#include "rspp/popup_sollecito.h"

#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/flow_layout.h"
#include "platform/core/clock.h"
#include "platform/ui/form_keys.h"
#include "rspp/destinatari_sollecito.h"
#include "rspp/interfaccia_archivio.h"
#include "rspp/menu_cartelle.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "rspp/raccolta_sollecito.h"
#include "rspp/vista_archivio.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace orv {

namespace {

const QColor kVerdeInvia(0xA8, 0xD8, 0xA8);

QLabel *testoGrassetto(const QString &testo, qreal punti, QWidget *parent) {
    auto *l = new QLabel(testo, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(punti);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The green send button; while busy a small spinner instead of its label.
class BottoneInvia : public RiquadroPopup {
public:
    // The busy state is fixed at construction, so going from idle to busy means building a new
    // button, as ridisegnaChip does. A busy button gets neither action nor hand cursor, and its
    // layout holds no widgets, which leaves the middle free for the arc.
    BottoneInvia(bool occupato, std::function<void()> azione, QWidget *parent = nullptr)
        : RiquadroPopup(kVerdeInvia, Qt::black, 1.5, 16, parent)
        , m_occupato(occupato) {
        setObjectName(QStringLiteral("sollecito_invia"));
        setFixedHeight(48);
        if (!occupato) {
            setCursor(Qt::PointingHandCursor);
            setAzione(std::move(azione));
        }
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(16, 0, 16, 0);
        l->setSpacing(8);
        l->addStretch();
        if (!occupato) {
            l->addWidget(iconaWidget(FFIcon{QStringLiteral("send"), 20, QColor(Qt::black)}, this));
            l->addWidget(testoGrassetto(QStringLiteral("INVIA"), 14, this));
        }
        l->addStretch();
    }

protected:
    // The base class paints first, so the arc lands on top of the filled capsule and not beneath
    // it.
    void paintEvent(QPaintEvent *event) override {
        RiquadroPopup::paintEvent(event);
        if (!m_occupato)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::black, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt measures arc angles in sixteenths of a degree, from three o'clock and
        // counter-clockwise. The arc starts at 90 degrees (the top) and runs 270 degrees clockwise
        // to nine o'clock, leaving the upper left quarter open.
        p.drawArc(QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), 90 * 16, -270 * 16);
    }

private:
    bool m_occupato;
};

} // namespace

PillolaAvviso::PillolaAvviso(const QString &icona, const QString &testo, QColor riempimento,
                             QWidget *parent)
    : RiquadroPopup(riempimento, Qt::black, 1.5, kPillola, parent)
    , m_testo(testo) {
    setFixedHeight(32);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(10, 0, 12, 0);
    l->setSpacing(6);
    l->addWidget(iconaWidget(FFIcon{icona, 18, QColor(Qt::black)}, this));
    // An empty text leaves a capsule with the icon alone, the form bottoneSollecito asks for in
    // narrow windows.
    if (!testo.isEmpty())
        l->addWidget(testoGrassetto(testo, 12, this));
}

// The preselection is computed from m_hr and not from the hr parameter, which has already been
// moved from. This relies on m_hr being declared before _scelti in the class, since members are
// initialised in declaration order.
PopupSollecito::PopupSollecito(QString etichettaAmbito, QStringList aziende, QList<HrSollecito> hr,
                               QString oggetto, QString testo, qreal larghezza, QWidget *parent)
    : CornicePopup({nuovoPosto()}, larghezza, true, parent)
    , m_aziende(std::move(aziende))
    , m_hr(std::move(hr))
    , _scelti(hrPreselezionati(m_hr)) {
    setObjectName(QStringLiteral("popup_sollecito"));
    // The place was created in the base class call, so it is found again by its object name. The
    // code below uses it directly and casts its layout to QVBoxLayout: both the name and that
    // layout type must hold.
    m_posto = findChild<QWidget *>(QStringLiteral("posto_popup"));
    auto *l = static_cast<QVBoxLayout *>(m_posto->layout());
    l->addWidget(new IstruzionePopup(QStringLiteral("sollecito all'ufficio HR · ambito «") +
                                     etichettaAmbito + QStringLiteral("»")));
    // An empty list does not stop the reminder: m_casellaHr starts true, so there is still a
    // recipient and the send check passes.
    if (m_hr.isEmpty()) {
        auto *nota = new QLabel(
            QStringLiteral(
                "Nessun HR nell'ambito: il sollecito va solo alla casella HR delle aziende."),
            m_posto);
        nota->setTextFormat(Qt::PlainText);
        nota->setObjectName(QStringLiteral("sollecito_nota"));
        nota->setWordWrap(true);
        QFont f = nota->font();
        f.setPointSizeF(11);
        nota->setFont(f);
        QPalette pal = nota->palette();
        pal.setColor(QPalette::WindowText, TesselFlowTheme::of(this)->secondaryText());
        nota->setPalette(pal);
        l->addWidget(nota);
    }
    m_chip = new QWidget(m_posto);
    new FlowLayout(m_chip, 6, 6);
    m_chip->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_chip);

    auto *campo =
        new CampoTestoPopup(new QLineEdit(oggetto), QStringLiteral("oggetto"), {}, m_posto);
    _oggetto = campo->controllo();
    _oggetto->setObjectName(QStringLiteral("sollecito_oggetto"));
    l->addWidget(campo);

    auto *box = new RiquadroPopup(Qt::white, Qt::black, 1.5, 12, m_posto);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(10, 8, 10, 8);
    auto *editor = new QPlainTextEdit(testo, box);
    editor->setObjectName(QStringLiteral("sollecito_testo"));
    editor->setPlaceholderText(QStringLiteral("testo del sollecito"));
    editor->setFrameShape(QFrame::NoFrame);
    // Room for six lines plus 12 pixels: with a line spacing of 17 the editor is at least 17 * 6 +
    // 12 = 114 high.
    editor->setMinimumHeight(editor->fontMetrics().lineSpacing() * 6 + 12);
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bl->addWidget(editor);
    _testo = editor;
    // The stretch of 1 gives the spare height of the dialog to the text.
    l->addWidget(box, 1);
    // Called last because it also appends the send button to the layout, which must come below the
    // text box.
    ridisegnaChip();
}

// Rebuilds the chips and the send button from the current state. It must run after every change of
// _scelti, m_casellaHr, m_copia or m_occupato, or the dialog goes on showing the old choice.
void PopupSollecito::ridisegnaChip() {
    QPointer<PopupSollecito> self(this);
    // This often runs inside the tap handler of one of these chips, so they are hidden at once but
    // deleted only when control is back in the event loop. A direct delete would destroy the
    // widget whose handler is still running.
    for (QWidget *w : m_chip->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    const auto chip = [&](const QString &nome, const QString &testo, bool scelto,
                          std::function<void(PopupSollecito &)> tocco) {
        auto *c = new RiquadroPopup(scelto ? kGialloScelta : QColor(Qt::white), Qt::black, 1.5,
                                    RiquadroPopup::kPillola, m_chip);
        c->setObjectName(nome);
        c->setFixedHeight(34);
        auto *cl = new QHBoxLayout(c);
        cl->setContentsMargins(12, 0, 12, 0);
        cl->addWidget(testoGrassetto(testo, 12, c));
        c->setCursor(Qt::PointingHandCursor);
        // An empty tocco marks a chip that cannot be chosen, so its tap ends here. Taps are also
        // ignored while a send is under way, which keeps the chips in step with the recipients
        // already handed over.
        c->setAzione([self, tocco] {
            if (!self || self->m_occupato || !tocco)
                return;
            tocco(*self);
            self->ridisegnaChip();
        });
        m_chip->layout()->addWidget(c);
    };
    for (const HrSollecito &h : m_hr) {
        // A person without e-mail can never be chosen.
        const bool senzaEmail = h.email.trimmed().isEmpty();
        const QString uid = h.uid;
        chip(
            QStringLiteral("hr_") + uid,
            senzaEmail ? h.nome + QStringLiteral(" (senza email)") : h.nome, _scelti.contains(uid),
            senzaEmail ? std::function<void(PopupSollecito &)>() : [uid](PopupSollecito &p) {
                // removeAll returns how many entries it took out, so one call both tests and
                // toggles. With a and b chosen, a tap on b removes one and leaves a; the next tap
                // removes none, so b is appended again.
                if (!p._scelti.removeAll(uid))
                    p._scelti << uid;
            });
    }
    chip(QStringLiteral("chip_casella_hr"), QStringLiteral("casella HR delle aziende"), m_casellaHr,
         [](PopupSollecito &p) { p.m_casellaHr = !p.m_casellaHr; });
    chip(QStringLiteral("chip_copia"), QStringLiteral("copia a me"), m_copia,
         [](PopupSollecito &p) { p.m_copia = !p.m_copia; });

    // The search comes before the new button is made, because the new one bears the same object
    // name and would be hidden too.
    for (QWidget *vecchio : m_posto->findChildren<QWidget *>(QStringLiteral("sollecito_invia"),
                                                             Qt::FindDirectChildrenOnly)) {
        vecchio->hide();
        vecchio->deleteLater();
    }
    auto *invia = new BottoneInvia(
        m_occupato,
        [self] {
            if (self && !self->m_occupato)
                static_cast<void>(self->_invia());
        },
        m_posto);
    m_posto->layout()->addWidget(invia);
    // Enter in the subject sends, as the button does (nothing while sending).
    ui::setMainAction(this, invia, [self] {
        if (self && !self->m_occupato)
            static_cast<void>(self->_invia());
    });
}

QCoro::Task<void> PopupSollecito::_invia() {
    // Both values are trimmed, so a field with nothing but spaces counts as empty, and the trimmed
    // values are the ones sent.
    const QString oggetto = _oggetto ? _oggetto->text().trimmed() : QString();
    const QString testo = _testo ? _testo->toPlainText().trimmed() : QString();
    if (oggetto.isEmpty() || testo.isEmpty()) {
        snackPopup(this, QStringLiteral("Oggetto e testo non possono essere vuoti"));
        co_return;
    }
    // The copy to the sender alone is not a recipient.
    if (_scelti.isEmpty() && !m_casellaHr) {
        snackPopup(this, QStringLiteral("Scegli almeno un destinatario"));
        co_return;
    }
    // The dialog can be closed while the send is awaited. After the co_await no member may be
    // touched until self has been tested.
    QPointer<PopupSollecito> self(this);
    // The flag is set before the redraw, which then builds the busy button. From here until the
    // result arrives, chips, button and Enter do nothing, so the same reminder cannot be started
    // twice from this dialog.
    m_occupato = true;
    ridisegnaChip();
    QCoro::Task<core::Result<EsitoSollecito>> invio =
        inviaSollecitoRspp(m_aziende, _scelti, m_casellaHr, m_copia, oggetto, testo);
    const core::Result<EsitoSollecito> esito = co_await invio;
    if (!self)
        co_return;
    if (esito.ok()) {
        const int n = esito.value().inviate;
        chiudiPopupConEsito(
            self, QStringLiteral("Sollecito inviato a ") + QString::number(n) +
                      (n == 1 ? QStringLiteral(" destinatario") : QStringLiteral(" destinatari")));
        co_return;
    }
    // On failure the flag is cleared before the redraw so that the button comes back with its
    // label and action. Subject, text and choices are left as they were, ready for another try.
    m_occupato = false;
    ridisegnaChip();
    // Every failure, time-outs and lost connections included, reads as the
    // exception it was raised as.
    snackPopup(self, QStringLiteral("Invio fallito: Exception: ") + esito.error().message);
}

// Returns nullptr for a doctor-only or employer-only view, so the caller must test the result
// before placing it.
QWidget *bottoneSollecito(QWidget *parent, const DatiPaginaArchivio &dati) {
    if (dati.soloMedico || dati.soloDatore)
        return nullptr;
    // The width is read once here for the label and again at the tap for the dialog, because the
    // window may have been resized in between.
    const bool largo = LarghezzaMassima::larghezzaVista(parent) >= PaginaArchivio::kFinestraLarga;
    auto *b = new PillolaAvviso(QStringLiteral("send"),
                                largo ? QStringLiteral("Sollecito") : QString(), Qt::white, parent);
    b->setObjectName(QStringLiteral("pill_sollecito"));
    b->setCursor(Qt::PointingHandCursor);
    QPointer<QWidget> contesto(parent);
    b->setAzione([contesto] {
        QWidget *pagina = paginaArchivioDi(contesto);
        PaginaArchivio *archivio = PaginaArchivio::di(pagina);
        // Without an archive page there is no data to prepare a reminder from, so the tap does
        // nothing.
        if (!archivio)
            return;
        // Gathered at once from what the page shows, dated at the tap.
        const DatiArchivio *d = archivio->datiArchivio();
        const PreparazioneSollecito p = preparaSollecito(
            d->dati(), d->config(), d->ambito(), core::clock().today(), mittenteSollecito());
        const qreal larghezza =
            LarghezzaMassima::larghezzaVista(pagina) >= PaginaArchivio::kFinestraLarga ? 640 : 320;
        auto *popup = new PopupSollecito(p.etichettaAmbito, p.aziende, p.destinatari, p.oggetto,
                                         p.testo, larghezza);
        static_cast<void>(mostraPopupRspp(pagina, popup));
    });
    return b;
}

} // namespace orv
