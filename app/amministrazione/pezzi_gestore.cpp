/*
 * Supplies the frame of the administrator pages and the small widgets they are built from.
 * PaginaGestore draws the bars once, then avviaGestore follows the signed-in user and passes each
 * verdict to valuta, which calls entra or esci when it changes. Whatever the page displays between
 * the bars goes through mostra, which disposes of the previous content. The free functions create
 * themed labels, chips, warnings, buttons and switches for that content, under object names chosen
 * by the caller.
 */
#include "amministrazione/pezzi_gestore.h"

#include "auth/firebase_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/segui_query.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/interruttore_on_off.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

PaginaGestore::PaginaGestore(const QString &titolo, bool scorrevole, QWidget *parent)
    : QWidget(parent)
    , m_scorrevole(scorrevole) {
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    col->addWidget(barraPagina(titolo, this));

    // Exactly one of m_scroll and m_posto is created, and mostra picks its branch by the same
    // flag, so the flag must not change afterwards.
    if (m_scorrevole) {
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->viewport()->setAutoFillBackground(false);
        col->addWidget(m_scroll, 1);
    } else {
        // Only the fixed page holds its content in a layout (an unused one
        // would belong to nothing and never be freed).
        m_posto = new QVBoxLayout();
        m_posto->setContentsMargins(0, 0, 0, 0);
        col->addLayout(m_posto, 1);
    }
    col->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));
}

PaginaGestore::~PaginaGestore() = default;

// Has to run after the derived constructor has done its work, since valuta can call the pure
// virtual entra straight away.
void PaginaGestore::avviaGestore() {
    QPointer<PaginaGestore> self(this);
    m_utente = authenticatedUserStream().subscribe(
        [self](const std::optional<UsersRecord> &utente) {
            if (self)
                self->valuta(utente && isAmministratore(utente->livelloGestione()));
        },
        // The record stream prints its own read errors and goes on.
        erroreSoloConsole("pezzi_gestore: record utente"));
    // Gives a first verdict without waiting for the stream. When the stream then reports the same
    // one, valuta returns early and entra does not run twice.
    valuta(isAmministratoreCorrente());
}

void PaginaGestore::valuta(bool amministratore) {
    // Before the first verdict the optional is empty and equals neither true nor false. A first
    // "false" therefore passes this test and draws the reserved text, while a second "false" stops
    // here.
    if (m_amministratore == amministratore)
        return;
    // Stored before entra or esci runs, so amministratore() already answers with the new verdict
    // inside them.
    m_amministratore = amministratore;
    if (amministratore) {
        entra();
        return;
    }
    // Runs also when the very first verdict is negative, so an override must cope with entra never
    // having been called.
    esci();
    const auto tema = TesselFlowTheme::of(this);
    QLabel *l = testoConStile(QStringLiteral("Sezione riservata al ") +
                                  etichettaMansione(QStringLiteral("Amministratore")),
                              tema->bodyLarge(), nullptr);
    l->setObjectName(QStringLiteral("sezione_riservata"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    mostra(l);
}

// Takes over contenuto, which must be a new widget at each call: the one currently shown is
// scheduled for deletion, so passing it again would lose it.
void PaginaGestore::mostra(QWidget *contenuto) {
    if (m_scorrevole) {
        // Taking the old widget out first matters because setWidget would delete it on the spot,
        // perhaps while one of its own signal handlers is still running.
        QWidget *vecchio = m_scroll->takeWidget();
        if (vecchio)
            vecchio->deleteLater();
        contenuto->setAutoFillBackground(false);
        m_scroll->setWidget(contenuto);
    } else {
        if (m_contenuto) {
            m_posto->removeWidget(m_contenuto);
            m_contenuto->hide();
            m_contenuto->deleteLater();
        }
        contenuto->setParent(this);
        m_posto->addWidget(contenuto, 1);
    }
    m_contenuto = contenuto;
    // Giving a widget a new parent hides it, so it has to be shown explicitly when the page is
    // already visible.
    contenuto->show();
}

CardGestore::CardGestore(QWidget *parent, std::optional<QColor> bordo)
    : RiquadroNav(parent) {
    const auto tema = TesselFlowTheme::of(parent);
    riempimento = tema->whiteBgV2();
    // The parameter hides the inherited member of the same name, hence this->. Below, the plain
    // name asks whether the caller gave a colour: with one the border is 1.5 thick, without one it
    // is 1 and light grey.
    this->bordo = bordo.value_or(QColor(0xE0, 0xDE, 0xD8));
    spessoreBordo = bordo ? 1.5 : 1;
    raggi = CornerRadii::all(12);
    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(14, 14, 14, 14);
    m_colonna->setSpacing(8);
}

QLabel *testoGestore(const QString &testo, const TextStyle &stile, QWidget *parent,
                     const QString &nome) {
    QLabel *l = testoConStile(testo, stile, parent);
    l->setWordWrap(true);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

QLabel *notaGestore(const QString &testo, QWidget *parent, const QString &nome) {
    const auto tema = TesselFlowTheme::of(parent);
    return testoGestore(testo, tema->bodySmall().override({.color = tema->secondaryText()}), parent,
                        nome);
}

QWidget *chipGestore(const QString &testo, bool attivo, QWidget *parent, const QString &nome) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *chip = new RiquadroNav(parent);
    QColor fondo = tema->tealPrimaryV2();
    fondo.setAlphaF(0.12);
    chip->riempimento = attivo ? fondo : QColor(0xF3, 0xF0, 0xE8);
    chip->raggi = CornerRadii::all(12);
    auto *r = new QHBoxLayout(chip);
    r->setContentsMargins(10, 4, 10, 4);
    QLabel *l = testoConStile(testo,
                              tema->bodySmall().override({.color = attivo ? tema->tealPrimaryV2()
                                                                          : tema->secondaryText()}),
                              chip);
    r->addWidget(l);
    chip->setObjectName(nome);
    // Keeps the chip at the size of its text and margins when the surrounding layout has room to
    // spare.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget *avvisoGestore(const QString &testo, QColor colore, QWidget *parent, const QString &nome) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new RiquadroNav(parent);
    // Transparency is set on a copy, so the icon and the text keep the colour at full strength.
    QColor fondo = colore;
    fondo.setAlphaF(0.12);
    box->riempimento = fondo;
    box->raggi = CornerRadii::all(8);
    auto *r = new QHBoxLayout(box);
    r->setContentsMargins(10, 8, 10, 8);
    r->setSpacing(8);
    r->addWidget(iconaWidget(FFIcon{QStringLiteral("warning_amber"), 20, colore}, box), 0,
                 Qt::AlignTop);
    // The object name goes to the label, not to the box as in chipGestore; a search by name finds
    // the text.
    QLabel *l = testoGestore(testo, tema->bodySmall().override({.color = colore}), box, nome);
    r->addWidget(l, 1);
    return box;
}

namespace {

// The application's button, faded while it is disabled.
class BottoneGestore : public FFButtonWidget {
public:
    using FFButtonWidget::FFButtonWidget;

protected:
    // Reacts to the change event, so the fading also follows a parent being disabled or enabled.
    // The widget owns its effect: setting another one, or null, deletes the previous one.
    void changeEvent(QEvent *event) override {
        FFButtonWidget::changeEvent(event);
        if (event->type() != QEvent::EnabledChange)
            return;
        if (isEnabled()) {
            setGraphicsEffect(nullptr);
        } else {
            auto *sbiadito = new QGraphicsOpacityEffect(this);
            sbiadito->setOpacity(0.45);
            setGraphicsEffect(sbiadito);
        }
    }
};

} // namespace

FFButtonWidget *bottoneGestore(const QString &testo, AsyncAction azione, QWidget *parent,
                               const QString &nome, bool pieno) {
    const auto tema = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.textStyle = tema->titleSmall().override({.color = QColor(Qt::white), .fontWeight = 700});
    o.height = 44;
    // A full button takes the width on offer; otherwise its width comes from the text plus 16 on
    // either side.
    if (pieno)
        o.width = kInfiniteWidth;
    else
        o.padding = QMargins(16, 0, 16, 0);
    o.color = tema->tealPrimaryV2();
    o.borderRadius = CornerRadii::all(10);
    auto *b = new BottoneGestore(testo, std::move(azione), o, {}, parent);
    b->setObjectName(nome);
    return b;
}

QWidget *interruttoreGestore(bool valore, bool abilitato, std::function<void(bool)> cambia,
                             QWidget *parent, const QString &nome) {
    auto *sw = new InterruttoreOnOff(InterruttoreOnOff::Aspetto::PolliceTeal, parent);
    sw->setObjectName(nome);
    sw->setChecked(valore);
    sw->setEnabled(abilitato);
    // A checkable button has already flipped when clicked arrives, so the handler first puts it
    // back. With valore false, a click brings nuovo true, the switch returns to false and cambia
    // receives true. setChecked does not emit clicked, so the handler does not call itself.
    QObject::connect(sw, &QAbstractButton::clicked, sw, [sw, valore, cambia](bool nuovo) {
        sw->setChecked(valore);
        if (cambia)
            cambia(nuovo);
    });
    return sw;
}

QWidget *attesaGestore(QWidget *parent, const QString &nome) {
    auto *box = new QWidget(parent);
    box->setObjectName(nome);
    auto *r = new QHBoxLayout(box);
    r->addStretch();
    r->addWidget(new AttesaStandard(box));
    r->addStretch();
    return box;
}

} // namespace orv
