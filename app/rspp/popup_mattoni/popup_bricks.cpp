/*
 * Draws and wires the pieces popups are built from: framed boxes, menu entries, text fields,
 * lists, buttons and chips. RiquadroPopup does the frame painting and click handling, and the
 * tappable pieces derive from it or are made of it, so a click or a keyboard command ends in
 * premi(), which runs the stored action. The lists share one routine for the empty case and the
 * scrolling column. Ticks, the busy state and the chosen chip are fixed at construction: a tap is
 * only reported through a callback, and showing a new state means building the piece again.
 */
#include "rspp/popup_mattoni/popup_bricks.h"

#include "platform/ui/form_keys.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <exception>

namespace orv {

QFont fontPopup(const QWidget *context, qreal size, bool grassetto) {
    TextStyle style = TesselFlowTheme::of(context)->bodyMedium().override(
        {.fontSize = size, .fontWeight = grassetto ? 700 : 400});
    return style.toFont();
}

QLabel *etichettaPopup(const QString &testo, qreal size, bool grassetto, QWidget *parent,
                       QColor colore) {
    auto *l = new QLabel(testo, parent);
    // Without this QLabel guesses the format, and a name with angle brackets in it could be read
    // as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(fontPopup(parent, size, grassetto));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colore);
    l->setPalette(pal);
    return l;
}

namespace {

// A label on one line, cut with an ellipsis to the width it is given.
class EtichettaTroncata : public QLabel {
public:
    EtichettaTroncata(const QString &testo, const QFont &font, QWidget *parent)
        : QLabel(parent)
        , m_testo(testo) {
        setTextFormat(Qt::PlainText);
        setFont(font);
        // Ignored makes the layout disregard the text's own width, so a long name cannot widen the
        // row and the label takes whatever room is left.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(10);
        setText(testo);
    }
    QString testoIntero() const { return m_testo; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        // Cut from the full text, not from the one on show, so a label that widens again gets its
        // letters back.
        setText(fontMetrics().elidedText(m_testo, Qt::ElideRight, width()));
    }

private:
    QString m_testo;
};

// As tall as its rows; shrinks (and scrolls) only when the frame lacks room.
class AreaRighe : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The stock hint of QScrollArea is capped, which would make a long list scroll while there is
    // still room; the hint of the rows asks for their full height.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    // Zero lets a layout squeeze the area below its hint, and that is when it starts to scroll.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// The list of a brick: as tall as its rows, scrolling beyond the room the
// frame leaves.
QWidget *listaFlessibile(QWidget *righe, QWidget *parent) {
    auto *area = new AreaRighe(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The rows follow the width of the viewport, so their labels are shortened to fit it; with the
    // horizontal bar off, wider rows would simply be cut at the edge.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(righe);
    // Must come after setWidget(), which turns the background fill of its widget on.
    righe->setAutoFillBackground(false);
    area->setMinimumHeight(0);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return area;
}

QWidget *testoVuotoWidget(const QString &testo, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 16, 0, 16);
    auto *l = etichettaPopup(testo, 14, false, box, TesselFlowTheme::of(parent)->secondaryText());
    l->setObjectName(QStringLiteral("testo_vuoto"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    layout->addWidget(l);
    return box;
}

// A square check box 22 by 22.
class Casella : public QWidget {
public:
    Casella(bool spuntata, QWidget *parent)
        : QWidget(parent)
        , m_spuntata(spuntata) {
        setFixedSize(22, 22);
        setObjectName(spuntata ? QStringLiteral("casella_spuntata")
                               : QStringLiteral("casella_vuota"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(m_spuntata ? Qt::black : Qt::white);
        // The inset is half the 1.5 pen, so the outline is not clipped: the path is 20.5 wide and
        // its stroke reaches the edge of the 22 box.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
        // The 16 pixel tick sits at 3, since (22 - 16) / 2 = 3 centres it.
        if (m_spuntata)
            p.drawPixmap(3, 3, iconPixmap(QStringLiteral("check"), 16, Qt::white));
    }

private:
    bool m_spuntata;
};

QWidget *icona(const QString &nome, qreal size, QColor colore, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(iconPixmap(nome, size, colore));
    l->setFixedSize(int(size), int(size));
    return l;
}

// The frame the popup lists share: the empty text when there is no row, else
// a column of the rows that `riga` builds, scrolling when it grows.
void riempiListaPopup(QWidget *lista, int quante, const QString &testoVuoto,
                      const std::function<QWidget *(int, QWidget *)> &riga) {
    // The list must come here without a layout, as Qt refuses to install a second one on the same
    // widget.
    auto *layout = new QVBoxLayout(lista);
    layout->setContentsMargins(0, 0, 0, 0);
    if (quante == 0) {
        layout->addWidget(testoVuotoWidget(testoVuoto, lista));
        // Fixed height keeps an empty list as tall as its text instead of letting it spread over
        // spare room.
        lista->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return;
    }
    // Has no parent for now; the scroll area takes ownership of it in listaFlessibile().
    auto *righe = new QWidget();
    auto *colonna = new QVBoxLayout(righe);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(8);
    for (int i = 0; i < quante; ++i)
        colonna->addWidget(riga(i, righe));
    // Takes up the spare height, so a few rows stay together at the top at their own height.
    colonna->addStretch();
    layout->addWidget(listaFlessibile(righe, lista));
}

// One tappable row of a popup list.
RiquadroPopup *rigaListaPopup(QWidget *parent, const QString &nome, std::function<void()> azione) {
    auto *riga = new RiquadroPopup(kCremaPopup, Qt::black, 1.5, 12, parent);
    riga->setObjectName(nome);
    riga->setCursor(Qt::PointingHandCursor);
    riga->setAzione(std::move(azione));
    return riga;
}

} // namespace

RiquadroPopup::RiquadroPopup(QColor riempimento, QColor bordo, qreal spessoreBordo, qreal raggio,
                             QWidget *parent)
    : QWidget(parent)
    , m_riempimento(riempimento)
    , m_bordo(bordo)
    , m_spessore(spessoreBordo)
    , m_raggio(raggio) {}

void RiquadroPopup::setAzione(std::function<void()> azione) {
    m_azione = std::move(azione);
    if (!m_azione) {
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    // The keyboard handler keeps no copy of the action: it goes through premi(), which reads the
    // current one, and the guarded pointer makes it do nothing once the frame is gone.
    QPointer<RiquadroPopup> self(this);
    rendiRaggiungibile(
        this,
        [self] {
            if (self)
                self->premi();
        },
        m_raggio < 0 ? kAnelloPillola : m_raggio);
}

void RiquadroPopup::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the pen on each side keeps the whole border inside the widget.
    const qreal h = m_spessore / 2;
    const QRectF r = QRectF(rect()).adjusted(h, h, -h, -h);
    // A negative radius means a pill, worked out at each paint from the current height: 48 high
    // with a 1.5 border leaves 46.5, so the radius is 23.25.
    const qreal raggio = m_raggio < 0 ? r.height() / 2 : m_raggio;
    // A QPen of width 0 still draws a one pixel line, so a frame without border needs NoPen.
    p.setPen(m_spessore > 0 ? QPen(m_bordo, m_spessore) : QPen(Qt::NoPen));
    p.setBrush(m_riempimento);
    p.drawRoundedRect(r, raggio, raggio);
}

void RiquadroPopup::mousePressEvent(QMouseEvent *event) {
    if (!m_azione) {
        // The base handler ignores the event, so a frame without action lets the click go on to
        // its parent.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // A press with another button clears the flag, so a plain right click does nothing.
    m_premuto = event->button() == Qt::LeftButton;
}

void RiquadroPopup::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_azione) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The flag is read and cleared before premi(), because the action may delete this frame; no
    // member may be touched after that call. A release outside the frame cancels the click.
    const bool eraPremuto = m_premuto;
    m_premuto = false;
    if (eraPremuto && rect().contains(event->position().toPoint()))
        premi();
}

void RiquadroPopup::premi() {
    if (!m_azione)
        return;
    // The caller's action may rebuild the popup and delete this brick.
    const auto azione = m_azione;
    // Qt does not support exceptions that pass through its event delivery, so one thrown by the
    // action ends here as a warning and the popup stays usable.
    try {
        azione();
    } catch (const std::exception &e) {
        qWarning("Popup: azione non riuscita: %s", e.what());
    } catch (...) {
        qWarning("Popup: azione non riuscita");
    }
}

VoceMenuPopup::VoceMenuPopup(const QString &testo, std::function<void()> azione, QWidget *parent)
    : RiquadroPopup(TesselFlowTheme::of(parent)->tertiary(), Qt::black, 1.5, kPillola, parent) {
    setObjectName(QStringLiteral("voce_menu_popup"));
    setFixedHeight(52);
    setCursor(Qt::PointingHandCursor);
    setAzione(std::move(azione));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    // The label covers much of the pill, but a plain QLabel ignores mouse presses, so they still
    // reach the handlers of the frame.
    auto *l = etichettaPopup(testo, 15, true, this);
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
}

CampoTestoPopup::CampoTestoPopup(QLineEdit *controllo, const QString &suggerimento,
                                 std::function<void(const QString &)> onCambia, QWidget *parent)
    : RiquadroPopup(kCremaPopup, Qt::black, 1.5, kPillola, parent)
    , m_controllo(controllo) {
    setObjectName(QStringLiteral("campo_testo_popup"));
    setFixedHeight(48);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    // With a null control the frame is drawn empty.
    if (controllo) {
        // The frame becomes the parent of the caller's control, which is then deleted along with
        // it unless it is moved to another parent first.
        controllo->setParent(this);
        controllo->setFrame(false);
        controllo->setPlaceholderText(suggerimento);
        controllo->setFont(fontPopup(this, 14, false));
        QPalette pal = controllo->palette();
        // The field's own square background would otherwise cover the cream fill of the pill.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, TesselFlowTheme::of(parent)->accent3());
        controllo->setPalette(pal);
        layout->addWidget(controllo);
        // textEdited fires on typing and not on setText(), so a value set by code is not reported
        // back. The connection ends with this frame, so a control moved to a new frame is not
        // reported twice.
        if (onCambia)
            connect(controllo, &QLineEdit::textEdited, this,
                    [onCambia](const QString &t) { onCambia(t); });
    }
}

IstruzionePopup::IstruzionePopup(const QString &testo, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("istruzione_popup"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *l = etichettaPopup(testo, 13, false, this);
    l->setWordWrap(true);
    layout->addWidget(l);
}

TitoloSezionePopup::TitoloSezionePopup(const QString &testo, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("titolo_sezione_popup"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *l = etichettaPopup(testo, 15, true, this);
    l->setWordWrap(true);
    layout->addWidget(l);
}

ListaSelezionePopup::ListaSelezionePopup(QStringList etichette, std::optional<QStringList> valori,
                                         QSet<QString> selezionati, const QString &testoVuoto,
                                         std::function<void(const QString &, bool)> onCambia,
                                         QWidget *parent)
    : QWidget(parent)
    , m_etichette(std::move(etichette))
    , m_valori(std::move(valori)) {
    setObjectName(QStringLiteral("lista_selezione_popup"));
    // The reference captures hold because the rows are built before this call returns; the tap
    // action outlives it and so copies what it needs.
    riempiListaPopup(this, m_etichette.size(), testoVuoto, [&](int i, QWidget *righe) {
        const QString chiave = chiaveDi(i);
        // The state is frozen into the row: a ticked row reports false, an unticked one true. The
        // box does not change by itself, so a second tap before the caller redraws reports the
        // same value again. Rows with equal keys are ticked together.
        const bool spuntata = selezionati.contains(chiave);
        auto *riga = rigaListaPopup(righe, QStringLiteral("riga_selezione_%1").arg(i),
                                    [onCambia, chiave, spuntata] {
                                        if (onCambia)
                                            onCambia(chiave, !spuntata);
                                    });
        auto *h = new QHBoxLayout(riga);
        h->setContentsMargins(12, 10, 12, 10);
        h->setSpacing(16);
        h->addWidget(new Casella(spuntata, riga));
        h->addWidget(new EtichettaTroncata(m_etichette[i], fontPopup(this, 15, true), riga), 1);
        return riga;
    });
}

// The value at the index is the key, and the label stands in when there is none. With labels A, B,
// C and values 1, 2, index 0 gives 1, index 2 gives C and index 3 an empty string.
QString ListaSelezionePopup::chiaveDi(int i) const {
    if (m_valori && i >= 0 && i < m_valori->size())
        return m_valori->at(i);
    return i >= 0 && i < m_etichette.size() ? m_etichette[i] : QString();
}

ListaSceltaPopup::ListaSceltaPopup(QStringList etichette, const QString &testoVuoto,
                                   std::function<void(int)> onScegli, FFIcon iconaRiga,
                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("lista_scelta_popup"));
    // Reports the index, not the label, so two rows with the same text can still be told apart.
    riempiListaPopup(this, etichette.size(), testoVuoto, [&](int i, QWidget *righe) {
        return rigaSceltaPopup(
            QStringLiteral("riga_scelta_%1").arg(i), etichette[i], iconaRiga,
            [onScegli, i] {
                if (onScegli)
                    onScegli(i);
            },
            righe);
    });
}

QWidget *rigaSceltaPopup(const QString &nome, const QString &etichetta, const FFIcon &iconaRiga,
                         std::function<void()> azione, QWidget *parent) {
    auto *riga = rigaListaPopup(parent, nome, std::move(azione));
    auto *h = new QHBoxLayout(riga);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(0);
    h->addWidget(icona(iconaRiga.name, 18, Qt::black, riga));
    h->addSpacing(16);
    // The stretch gives the label the room between the two icons, which pushes the chevron to the
    // right edge.
    h->addWidget(new EtichettaTroncata(etichetta, fontPopup(parent, 15, true), riga), 1);
    h->addWidget(icona(QStringLiteral("chevron_right"), 18, Qt::black, riga));
    return riga;
}

QWidget *testoVuotoPopup(const QString &testo, QWidget *parent) {
    return testoVuotoWidget(testo, parent);
}

BottoneRossoPopup::BottoneRossoPopup(const QString &testo, bool occupato,
                                     std::function<void()> azione, QWidget *parent)
    : RiquadroPopup(TesselFlowTheme::of(parent)->error(), Qt::black, 1.5, kPillola, parent)
    , m_occupato(occupato) {
    setObjectName(QStringLiteral("bottone_rosso_popup"));
    setFixedHeight(48);
    // A busy button gets no action at all, so mouse, keyboard and a direct premi() do nothing
    // until the caller builds a new one that is not busy.
    if (!occupato) {
        setCursor(Qt::PointingHandCursor);
        setAzione(std::move(azione));
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *l = etichettaPopup(testo, 14, true, this, Qt::white);
    l->setAlignment(Qt::AlignCenter);
    // The busy ring is painted where the text would be; the fixed height keeps the button from
    // shrinking when the label is hidden.
    l->setVisible(!occupato);
    layout->addWidget(l);
}

// Makes this button the main action of the form by way of premi(), so a busy button ignores that
// too. The form may outlive the button, hence the guarded pointer.
void BottoneRossoPopup::principaleDi(QWidget *modulo) {
    QPointer<BottoneRossoPopup> self(this);
    ui::setMainAction(modulo, this, [self] {
        if (self)
            self->premi();
    });
}

void BottoneRossoPopup::paintEvent(QPaintEvent *event) {
    // The base paints the fill first; the ring would be hidden under it in the other order.
    RiquadroPopup::paintEvent(event);
    if (!m_occupato)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // A square of 18 centred by stepping back 9 from the middle: in a button 200 by 48 it starts
    // at 91, 15.
    const QRectF ring(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one starts
    // at twelve and runs 270 degrees clockwise to nine, leaving the top left quarter open.
    p.drawArc(ring, 90 * 16, -270 * 16);
}

BottoneAzzeraPopup::BottoneAzzeraPopup(std::function<void()> azione, QWidget *parent)
    : RiquadroPopup(Qt::white, Qt::black, 1.5, kPillola, parent) {
    setObjectName(QStringLiteral("bottone_azzera_popup"));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setAzione(std::move(azione));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *l = etichettaPopup(QStringLiteral("AZZERA"), 14, true, this);
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
}

namespace detail {

namespace {

// Lays chips out left to right, wrapping into lines 6 apart.
class FlussoChips : public QWidget {
public:
    explicit FlussoChips(QWidget *parent)
        : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return disponi(w, false); }
    QSize sizeHint() const override {
        int w = 0;
        for (QWidget *c : chips())
            w += c->sizeHint().width() + 6;
        // Each chip added a gap of 6, so the last one is taken off: widths 40 and 50 give 46 + 56
        // - 6 = 96. Without chips the sum would be -6, hence the floor at 0.
        return {std::max(0, w - 6), heightForWidth(std::max(1, width()))};
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // The chips never give up height to their neighbours.
        const int h = disponi(width(), true);
        // The minimum follows the wrapping both ways: it grows when a narrower width adds a line
        // and drops again when the chips fit on fewer.
        if (minimumHeight() != h)
            setMinimumHeight(h);
    }

private:
    // Direct children only, or the label inside each chip would be laid out as a chip too. The
    // order is that of the child list, here the order of creation.
    QList<QWidget *> chips() const { return findChildren<QWidget *>(Qt::FindDirectChildrenOnly); }

    // Measures, and with `muovi` also places, in one walk, so the height promised to the layout
    // matches the lines drawn. With w = 100 and chips 40, 50 and 30 wide, all 28 high, the second
    // ends at 96 and stays, the third would end at 132 and wraps to y = 34, and the result is 62.
    // No chips give 0.
    int disponi(int w, bool muovi) const {
        int x = 0, y = 0, hRiga = 0;
        for (QWidget *c : chips()) {
            const QSize s = c->sizeHint();
            // The test on x keeps a chip wider than the line from leaving an empty line above
            // itself; it stays at the start and is narrowed to w when placed.
            if (x > 0 && x + s.width() > w) {
                x = 0;
                y += hRiga + 6;
                hRiga = 0;
            }
            if (muovi)
                c->setGeometry(x, y, std::min(s.width(), w), s.height());
            x += s.width() + 6;
            hRiga = std::max(hRiga, s.height());
        }
        return y + hRiga;
    }
};

} // namespace

QWidget *sceltaSingolaChips(const QString &titolo, const QStringList &testi, int scelto,
                            std::function<void(int)> onScegli, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("scelta_singola_popup"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new TitoloSezionePopup(titolo, box));
    auto *flusso = new FlussoChips(box);
    const QColor giallo = TesselFlowTheme::of(parent)->tertiary();
    for (int i = 0; i < testi.size(); ++i) {
        // An index outside the list, such as -1, leaves no chip yellow. Being a child of `flusso`
        // is what gets a chip laid out, and tapping the one already chosen is reported as well.
        auto *chip = new RiquadroPopup(i == scelto ? giallo : QColor(Qt::white), Qt::black, 1.5,
                                       RiquadroPopup::kPillola, flusso);
        chip->setObjectName(QStringLiteral("chip_%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAzione([onScegli, i] {
            if (onScegli)
                onScegli(i);
        });
        auto *h = new QHBoxLayout(chip);
        h->setContentsMargins(12, 6, 12, 6);
        h->addWidget(etichettaPopup(testi[i], 13, true, chip));
    }
    layout->addWidget(flusso);
    return box;
}

DropDownStyle stileTendinaPopup(const QString &suggerimento, bool avviso,
                                bool suggerimentoMostrato) {
    const auto theme = TesselFlowTheme::of(nullptr);
    DropDownStyle s;
    s.hintText = suggerimento;
    s.height = 44;
    s.fillColor = kCremaPopup;
    s.elevation = 0;
    s.borderWidth = avviso ? 2.5 : 1.5;
    s.borderColor = avviso ? kArancioAvvisoPopup : QColor(Qt::black);
    // Half the height of 44, which makes the ends fully round; the two must change together.
    s.borderRadius = 22;
    s.margin = QMargins(16, 0, 16, 0);
    const QColor coloreSuggerimento = avviso ? kArancioAvvisoPopup : theme->accent3();
    // One style serves both the hint and a chosen value, so the caller says which is on show. With
    // a warning and a value chosen, the border is orange but the text stays black.
    s.textStyle = theme->bodyMedium().override(
        {.color = suggerimentoMostrato ? coloreSuggerimento : QColor(Qt::black)});
    s.icon = FFIcon{QStringLiteral("arrow_drop_down"), 24, QColor(Qt::black)};
    return s;
}

} // namespace detail

} // namespace orv
