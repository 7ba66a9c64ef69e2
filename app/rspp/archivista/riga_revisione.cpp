/*
 * Draws one proposed document as an editable row and turns what the user does into calls of the
 * row's actions. `aggiorna` is where new data enters; it redraws the header, chips, note, warning,
 * controls and buttons from them. A correction takes the opposite way: a control applies a `con…`
 * function to `corrente()` and `modifica` reports the result, while the stored data stay as they
 * are until the next `aggiorna`. The title field outlives the redraws, and its text is saved 600
 * ms after an edit. The other controls are rebuilt each time, which is put off while a drop-down
 * is open.
 */
#include "rspp/archivista/riga_revisione.h"

#include "components/navigazione/flow_layout.h"
#include "components/navigazione/stato_query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/plain_text.h"
#include "rspp/documenti_archivio.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace orv {

namespace {

const QColor kVerdeConferma = QColor::fromRgba(0xFFA8D8A8);
const QColor kGialloMedia = QColor::fromRgba(0xFFFBE38B);
const QColor kRosaBassa = QColor::fromRgba(0xFFF4B6B6);
const QColor kGrigioModulo = QColor::fromRgba(0xFFE0E0E0);
const QColor kAzzurroEmail = QColor::fromRgba(0xFFD7E8F7);
const QColor kFondoAvviso = QColor::fromRgba(0xFFFFE0B2);
const QColor kGrigioSpento = QColor::fromRgba(0xFFDDDDDD);
// Used for the row's own margins and also given to the grid, which needs it to work back to the
// full width of the row.
constexpr int kMargineRiga = 14;

QLabel *icona(const QString &nome, qreal size, QColor colore, QWidget *parent) {
    auto *l = new QLabel(parent);
    // Drawn at the parent's pixel ratio, so the icon stays sharp on dense screens; without a
    // parent the ratio is 1.
    l->setPixmap(iconPixmap(nome, size, colore, parent ? parent->devicePixelRatioF() : 1.0));
    l->setFixedSize(int(size), int(size));
    return l;
}

// The file name on one line, cut with an ellipsis to its width.
class NomeTroncato : public QLabel {
public:
    NomeTroncato(QWidget *parent)
        : QLabel(parent) {
        // A file name is shown literally, even when it contains what could pass for rich text.
        setTextFormat(Qt::PlainText);
        // Ignored, so the text's own width does not count in the layout: a long name is cut
        // instead of widening the row.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(20);
    }
    void setIntero(const QString &t) {
        m_intero = t;
        setToolTip(ui::plainToolTip(t));
        taglia();
    }
    QString intero() const { return m_intero; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        taglia();
    }

private:
    // Cuts from the whole name and not from the text on show, so letters come back when the label
    // widens.
    void taglia() { setText(fontMetrics().elidedText(m_intero, Qt::ElideRight, width())); }
    QString m_intero;
};

// A small rounded chip: a fill, an optional icon and a text.
QWidget *chip(const QString &nome, const QString &t, QColor fondo, QWidget *parent,
              const QString &nomeIcona = {}) {
    auto *c = new RiquadroPopup(fondo, Qt::transparent, 0, RiquadroPopup::kPillola, parent);
    c->setObjectName(nome);
    c->setFixedHeight(26);
    auto *l = new QHBoxLayout(c);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(4);
    // Without an icon name the chip holds its text alone.
    if (!nomeIcona.isEmpty())
        l->addWidget(icona(nomeIcona, 14, Qt::black, c));
    QLabel *etichetta = etichettaPopup(t, 12, false, c);
    etichetta->setObjectName(QStringLiteral("testo_chip"));
    l->addWidget(etichetta);
    return c;
}

// A white pill of the header ("anteprima", "Sibe") that runs `azione`.
RiquadroPopup *pillola(const QString &nome, const QString &t, const QString &nomeIcona,
                       QColor coloreIcona, std::function<void()> azione, QWidget *parent) {
    auto *p = new RiquadroPopup(Qt::white, Qt::black, 1, RiquadroPopup::kPillola, parent);
    p->setObjectName(nome);
    p->setFixedHeight(28);
    p->setCursor(Qt::PointingHandCursor);
    auto *l = new QHBoxLayout(p);
    l->setContentsMargins(10, 0, 12, 0);
    l->setSpacing(4);
    l->addWidget(icona(nomeIcona, 16, coloreIcona, p));
    l->addWidget(etichettaPopup(t, 12, true, p));
    // Runs after the icon and label are added, and makes them transparent to the mouse, so a click
    // anywhere on the pill reaches the pill itself.
    for (QWidget *w : p->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    p->setAzione(std::move(azione));
    return p;
}

// The outline of a control: orange and thicker when Sibe left it empty.
void contornoControllo(QPainter &p, const QRectF &r, bool marcato, QColor fondo) {
    const qreal spessore = marcato ? 2.5 : 1.5;
    // Moves the outline in by half its thickness, 1.25 on each side for the marked one of 2.5,
    // because a pen is centred on its path and the outer half would be clipped.
    const QRectF dentro = r.adjusted(spessore / 2, spessore / 2, -spessore / 2, -spessore / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(marcato ? kArancioAvvisoPopup : QColor(Qt::black), spessore));
    p.setBrush(fondo);
    p.drawRoundedRect(dentro, dentro.height() / 2, dentro.height() / 2);
}

// One date of the row (`_RigaData`): its small label over the day, on a pale
// yellow pill; a calendar icon without a value, else a close mark that clears it.
// The label and day are the keyboard's stop that opens the picker (the close
// mark is one of its own).
class RigaData : public QWidget {
public:
    RigaData(const QString &etichetta, const std::optional<QString> &valore, bool marcato,
             const QString &nomeChiudi, std::function<void()> onScegli,
             std::function<void()> onCancella, QWidget *parent)
        : QWidget(parent)
        , m_marcato(marcato)
        , m_onScegli(std::move(onScegli)) {
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        auto *riga = new QHBoxLayout(this);
        riga->setContentsMargins(0, 0, 8, 0);
        riga->setSpacing(4);
        // Gives the label and day a keyboard stop apart from the mouse, which the whole pill
        // handles below.
        m_scegli = new QWidget(this);
        m_scegli->setObjectName(QStringLiteral("scegli_data"));
        rendiRaggiungibile(
            m_scegli, [this] { scegli(); }, kAnelloPillola);
        auto *colonna = new QVBoxLayout(m_scegli);
        colonna->setContentsMargins(16, 2, 0, 2);
        colonna->setSpacing(0);
        const auto tema = TesselFlowTheme::of(parent);
        QLabel *piccola = etichettaPopup(etichetta, 10, false, m_scegli,
                                         marcato ? kArancioAvvisoPopup : tema->secondaryText());
        piccola->setAttribute(Qt::WA_TransparentForMouseEvents);
        colonna->addWidget(piccola);
        m_giorno = etichettaPopup(dataItaliana(valore), 13, true, m_scegli);
        m_giorno->setObjectName(QStringLiteral("giorno"));
        m_giorno->setAttribute(Qt::WA_TransparentForMouseEvents);
        colonna->addWidget(m_giorno);
        // Lets clicks through to the pill, whose press and release handlers open the picker;
        // keyboard focus is not affected by this.
        m_scegli->setAttribute(Qt::WA_TransparentForMouseEvents);
        riga->addWidget(m_scegli, 1);
        // A value that does not parse as a day counts as none, so it gets the calendar icon and no
        // close mark.
        if (dataDaIso(valore)) {
            auto *chiudi = new RiquadroPopup(Qt::transparent, Qt::transparent, 0, 0, this);
            chiudi->setObjectName(nomeChiudi);
            chiudi->setFixedSize(28, 28);
            auto *l = new QHBoxLayout(chiudi);
            l->setContentsMargins(4, 4, 4, 4);
            QLabel *segno = icona(QStringLiteral("close"), 20, Qt::black, chiudi);
            // Keeps the press on the mark's own box instead of on its icon.
            segno->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->addWidget(segno);
            chiudi->setAzione(std::move(onCancella));
            riga->addWidget(chiudi);
        } else {
            QLabel *calendario = icona(QStringLiteral("calendar_today"), 18, Qt::black, this);
            calendario->setAttribute(Qt::WA_TransparentForMouseEvents);
            riga->addWidget(calendario);
        }
    }
    QString giorno() const { return m_giorno->text(); }
    // The stop that opens the picker.
    QWidget *scelta() const { return m_scegli; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        contornoControllo(p, QRectF(rect()), m_marcato, kCremaPopup);
    }
    void mousePressEvent(QMouseEvent *event) override {
        // Accepting the press makes this widget receive the release too, and keeps the event from
        // going on to the parent.
        event->accept();
        m_premuto = event->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        // Clears the flag whatever follows, so a press released outside the pill is dropped and
        // cannot count for a later release.
        const bool eraPremuto = std::exchange(m_premuto, false);
        if (eraPremuto && rect().contains(event->position().toPoint()))
            scegli();
    }

private:
    void scegli() {
        // Runs a copy, because the action may lead to the row being redrawn and this widget, with
        // its stored function, going away.
        if (const auto azione = m_onScegli)
            azione();
    }

    bool m_marcato;
    bool m_premuto = false;
    std::function<void()> m_onScegli;
    QWidget *m_scegli = nullptr;
    QLabel *m_giorno = nullptr;
};

// A layout shows the widgets added to a shown row only at the event loop's
// next turn: until then the row measures without them, and the list would
// place it and the rows below it short for a frame.
void mostraAggiunti(QWidget *contenitore) {
    for (QWidget *w : contenitore->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Skips widgets already shown or hidden on purpose. The old chips and controls are among
        // the latter: they stay children until their deferred deletion, and must not come back.
        if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    }
}

} // namespace

// The title field (`_CampoTitolo`): one line in a pale yellow pill.
class CampoTitolo : public QWidget {
public:
    explicit CampoTitolo(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(44);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(16, 0, 16, 0);
        m_campo = new QLineEdit(this);
        m_campo->setObjectName(QStringLiteral("campo_titolo"));
        // The line edit has no frame and, from `setMarcato`, a transparent base, so the pill
        // painted by this widget shows through.
        m_campo->setFrame(false);
        m_campo->setPlaceholderText(QStringLiteral("titolo"));
        m_campo->setFont(fontPopup(this, 14, false));
        l->addWidget(m_campo);
        setMarcato(false);
    }
    QLineEdit *campo() const { return m_campo; }
    // Marks the field as left empty, in the outline and in the placeholder. The colours go on a
    // copy of the field's current palette, so its other roles are kept.
    void setMarcato(bool marcato) {
        m_marcato = marcato;
        QPalette pal = m_campo->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText,
                     marcato ? kArancioAvvisoPopup : TesselFlowTheme::of(this)->accent3());
        m_campo->setPalette(pal);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        contornoControllo(p, QRectF(rect()), m_marcato, kCremaPopup);
    }

private:
    QLineEdit *m_campo = nullptr;
    bool m_marcato = false;
};

// ---------------------------------------------------------------- BottoneRevisione

BottoneRevisione::BottoneRevisione(const QString &testo, QColor riempimento,
                                   std::function<void()> azione, QWidget *parent)
    : QWidget(parent)
    , m_testo(testo)
    , m_riempimento(riempimento)
    , m_azione(std::move(azione)) {
    setFixedHeight(40);
    setFont(fontPopup(this, 14, true));
    setCursor(Qt::PointingHandCursor);
    // The keyboard goes through `premi` like the mouse, so both meet the same test for an inert or
    // busy button.
    rendiRaggiungibile(this, [this] { premi(); });
    anelloFuori(this, CornerRadii::all(20));
}

QSize BottoneRevisione::sizeHint() const {
    // Leaves 20 on each side of the text, the radius of the rounded ends at height 40.
    return {fontMetrics().horizontalAdvance(m_testo) + 40, 40};
}

void BottoneRevisione::setTesto(const QString &testo) {
    if (testo == m_testo)
        return;
    m_testo = testo;
    // The width hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void BottoneRevisione::setAttivo(bool attivo) {
    m_attivo = attivo;
    setCursor(attivo ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // An inert button is no Tab stop, as a disabled one.
    setFocusPolicy(attivo ? Qt::TabFocus : Qt::NoFocus);
    update();
}

// Puts the waiting sign in place of the text. It is separate from `setAttivo`: a busy button
// ignores presses even while active, and its fill still follows `m_attivo`.
void BottoneRevisione::setOccupato(bool occupato) {
    if (occupato == m_occupato)
        return;
    m_occupato = occupato;
    if (occupato) {
        m_attesa = new AttesaStandard(this, 18, Qt::black, 2);
        m_attesa->setObjectName(QStringLiteral("attesa_bottone"));
        m_attesa->setGeometry(QRect(0, 0, 18, 18));
        // Centres the 18-wide sign: at 200 by 40 it goes to x = (200 - 18) / 2 = 91 and y = (40 -
        // 18) / 2 = 11.
        m_attesa->move((width() - 18) / 2, (height() - 18) / 2);
        m_attesa->show();
    } else {
        delete m_attesa;
        m_attesa = nullptr;
    }
    update();
}

void BottoneRevisione::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 pen on each side, so the outline is not clipped.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(m_attivo ? m_riempimento : kGrigioSpento);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    if (m_attesa) {
        // Centred again at each painting, since the button may have changed width after the sign
        // was created. The return leaves the text out while it is there.
        m_attesa->move((width() - 18) / 2, (height() - 18) / 2);
        return;
    }
    p.setPen(m_attivo ? QColor(Qt::black) : QColor(0, 0, 0, 0x61));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_testo);
}

void BottoneRevisione::mousePressEvent(QMouseEvent *event) {
    event->accept();
    m_premuto = event->button() == Qt::LeftButton;
}

void BottoneRevisione::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // Takes and clears the flag in one step; a release that did not begin with a left press here
    // does nothing.
    const bool eraPremuto = std::exchange(m_premuto, false);
    if (eraPremuto && rect().contains(event->position().toPoint()))
        premi();
}

void BottoneRevisione::premi() {
    // The one gate for mouse and keyboard. It keeps a second press from repeating a decision that
    // is still running.
    if (!m_attivo || m_occupato)
        return;
    // A copy again, so the function stays alive if its own action removes the button.
    if (const auto azione = m_azione) {
        try {
            azione();
        } catch (const std::exception &e) {
            // Stops here so that the exception does not travel through Qt's event handling, which
            // is not made to carry one.
            qWarning("Revisione: azione non riuscita: %s", e.what());
        }
    }
}

// ---------------------------------------------------------------- GrigliaControlli

GrigliaControlli::GrigliaControlli(QWidget *parent, int margine)
    : QLayout(parent)
    , m_margine(margine) {
    setContentsMargins(0, 0, 0, 0);
}

GrigliaControlli::~GrigliaControlli() {
    // Deletes the layout items alone; the widgets inside belong to their parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QLayoutItem *GrigliaControlli::takeAt(int i) {
    // The caller owns the item it gets. An index out of range gives null, which is what ends the
    // loops that empty the grid.
    return i >= 0 && i < m_voci.size() ? m_voci.takeAt(i) : nullptr;
}

void GrigliaControlli::setGeometry(const QRect &r) {
    QLayout::setGeometry(r);
    disponi(r, true);
}

QSize GrigliaControlli::sizeHint() const {
    return minimumSize();
}

// The height follows the width (heightForWidth); the least is that of two
// columns. Taken from the current width instead, a row not laid out yet
// measured as one column and was first drawn stretched.
QSize GrigliaControlli::minimumSize() const {
    // Taking off the margins that `disponi` adds back leaves exactly the two-column threshold, so
    // this measures two columns whatever the current width is.
    return {100, disponi(QRect(0, 0, kLarghezzaDueColonne - 2 * m_margine, 0), false)};
}

// Measures and places with the same arithmetic, so the height reported and the one used cannot
// differ. With `applica` false it moves nothing and just returns the height.
int GrigliaControlli::disponi(const QRect &r, bool applica) const {
    const int spazio = 8;
    // `r` lies inside the row's margins while the threshold is about the whole row: with margins
    // of 14, a width of 400 is compared as 428.
    const bool dueColonne = r.width() + 2 * m_margine >= kLarghezzaDueColonne;
    // With two columns the gap comes off first: 408 gives (408 - 8) / 2 = 200 each, and the second
    // starts at 208.
    const int larghezza = dueColonne ? (r.width() - spazio) / 2 : r.width();
    int y = r.y();
    int i = 0;
    QList<QLayoutItem *> visibili;
    for (QLayoutItem *item : m_voci) {
        // Hidden widgets count as empty and are left out, so they leave no hole in the grid.
        if (!item->isEmpty())
            visibili << item;
    }
    while (i < visibili.size()) {
        const int perRiga = dueColonne ? 2 : 1;
        int altezza = 0;
        // The tallest control of a line sets the height of both.
        for (int k = 0; k < perRiga && i + k < visibili.size(); ++k)
            altezza = std::max(altezza, visibili[i + k]->sizeHint().height());
        for (int k = 0; k < perRiga && i + k < visibili.size(); ++k) {
            if (applica)
                visibili[i + k]->setGeometry(
                    QRect(r.x() + k * (larghezza + spazio), y, larghezza, altezza));
        }
        i += perRiga;
        // The gap is added between lines and not after the last one: three controls 44 high in two
        // columns take 44 + 8 + 44 = 96.
        y += altezza + (i < visibili.size() ? spazio : 0);
    }
    return y - r.y();
}

// ---------------------------------------------------------------- RigaRevisione

RigaRevisione::RigaRevisione(const QString &id, AzioniRiga azioni, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_azioni(std::move(azioni)) {
    // Creates once the parts that last as long as the row, in the order they appear; the redraws
    // fill, show or hide them. No data are read here, so the row has its contents only after the
    // first `aggiorna`.
    setObjectName(QStringLiteral("riga_") + id);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(kMargineRiga, kMargineRiga, kMargineRiga, kMargineRiga);
    colonna->setSpacing(10);

    // 1. The file.
    auto *testata = new QHBoxLayout();
    testata->setSpacing(8);
    m_iconaFile = new QLabel(this);
    m_iconaFile->setTextFormat(Qt::PlainText);
    m_iconaFile->setFixedSize(24, 24);
    testata->addWidget(m_iconaFile);
    auto *nomeFile = new NomeTroncato(this);
    nomeFile->setObjectName(nome(QStringLiteral("file")));
    nomeFile->setFont(fontPopup(this, 15, true));
    m_nomeFile = nomeFile;
    testata->addWidget(m_nomeFile, 1);
    // Guards the callbacks below, which may run when the row is gone. They look up the action in
    // `m_azioni` at the click, and one that was not set is skipped.
    QPointer<RigaRevisione> self(this);
    testata->addWidget(pillola(
        nome(QStringLiteral("anteprima")), QStringLiteral("anteprima"),
        QStringLiteral("visibility"), Qt::black,
        [self] {
            if (self && self->m_azioni.onApri)
                self->m_azioni.onApri();
        },
        this));
    m_pillolaSibe = pillola(
        nome(QStringLiteral("sibe")), QStringLiteral("Sibe"), QStringLiteral("auto_awesome"),
        TesselFlowTheme::of(this)->tealPrimaryV2(),
        [self] {
            if (self && self->m_azioni.onChiedi)
                self->m_azioni.onChiedi();
        },
        this);
    testata->addWidget(m_pillolaSibe);
    colonna->addLayout(testata);

    // 2. What the assistant is sure of.
    m_chips = new QWidget(this);
    new FlowLayout(m_chips, 6);
    colonna->addWidget(m_chips);

    // 3. Its remark.
    m_nota = new QWidget(this);
    m_nota->setObjectName(nome(QStringLiteral("nota")));
    auto *rigaNota = new QHBoxLayout(m_nota);
    rigaNota->setContentsMargins(0, 0, 0, 0);
    rigaNota->setSpacing(6);
    rigaNota->addWidget(icona(QStringLiteral("auto_awesome"), 18,
                              TesselFlowTheme::of(this)->tealPrimaryV2(), m_nota),
                        0, Qt::AlignTop);
    m_testoNota = etichettaPopup(QString(), 13, false, m_nota);
    m_testoNota->setWordWrap(true);
    rigaNota->addWidget(m_testoNota, 1);
    colonna->addWidget(m_nota);

    // 4. The warning.
    auto *avviso = new RiquadroPopup(kFondoAvviso, kArancioAvvisoPopup, 1.5, 10, this);
    avviso->setObjectName(nome(QStringLiteral("avviso")));
    m_avviso = avviso;
    auto *rigaAvviso = new QHBoxLayout(m_avviso);
    rigaAvviso->setContentsMargins(10, 8, 10, 8);
    rigaAvviso->setSpacing(8);
    rigaAvviso->addWidget(icona(QStringLiteral("warning_amber"), 20, kArancioAvvisoPopup, m_avviso),
                          0, Qt::AlignTop);
    m_testoAvviso = etichettaPopup(QString(), 13, true, m_avviso);
    m_testoAvviso->setObjectName(QStringLiteral("testo_avviso"));
    m_testoAvviso->setWordWrap(true);
    rigaAvviso->addWidget(m_testoAvviso, 1);
    colonna->addWidget(m_avviso);

    // 5. The controls; the title field lives as long as the row.
    m_controlli = new QWidget(this);
    // The grid lays itself out on `m_controlli` but decides its columns by the row's full width,
    // hence the margin.
    m_griglia = new GrigliaControlli(m_controlli, kMargineRiga);
    m_titolo = new CampoTitolo(m_controlli);
    m_titolo->setObjectName(nome(QStringLiteral("titolo")));
    // `textEdited` fires for the user's typing and not for `setText`, so a title put in by
    // `aggiorna` or `riprendiBozza` does not start a save.
    connect(m_titolo->campo(), &QLineEdit::textEdited, this, [this] { titoloModificato(); });
    colonna->addWidget(m_controlli);

    // 6. The decision.
    auto *bottoni = new QHBoxLayout();
    bottoni->setSpacing(10);
    m_scarta = new BottoneRevisione(
        QStringLiteral("SCARTA"), Qt::white,
        [self] {
            if (self && self->m_azioni.onScarta)
                self->m_azioni.onScarta();
        },
        this);
    m_scarta->setObjectName(nome(QStringLiteral("scarta")));
    bottoni->addWidget(m_scarta, 1);
    m_conferma = new BottoneRevisione(
        QStringLiteral("CONFERMA"), kVerdeConferma,
        [self] {
            // Sends `corrente()` and not the stored proposal, so a title still waiting for its
            // timer is confirmed with the rest.
            if (self && self->m_azioni.onConferma)
                self->m_azioni.onConferma(self->corrente());
        },
        this);
    m_conferma->setObjectName(nome(QStringLiteral("conferma")));
    bottoni->addWidget(m_conferma, 1);
    colonna->addLayout(bottoni);
}

RigaRevisione::~RigaRevisione() = default;

void RigaRevisione::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
}

QString RigaRevisione::testoTitolo() const {
    return m_titolo->campo()->text();
}

// The base of each correction and of the confirmation: the stored proposal with the title as it
// now stands in the field.
PropostaSibe RigaRevisione::corrente() const {
    return propostaCorrente(m_dati.proposta.proposta, testoTitolo());
}

void RigaRevisione::aggiorna(DatiRiga dati) {
    // Compared before the move below, which overwrites the old proposal.
    const bool nuovaVersione = m_primaVolta || dati.proposta.proposta != m_dati.proposta.proposta;
    m_dati = std::move(dati);
    // A new version of the proposal brings its title into the field, unless
    // the user is at it; a redraw for anything else leaves the field alone.
    const QString salvato = m_dati.proposta.proposta.titolo.value_or(QString());
    QLineEdit *campo = m_titolo->campo();
    // The first call fills the field in any case. Later, a running `m_timer` means typed text not
    // sent yet, and focus means the user may still be writing; replacing the text then would lose
    // it. Equal text is not set again, which would move the cursor for nothing.
    if (m_primaVolta ||
        (nuovaVersione && salvato != campo->text() && !m_timer && !campo->hasFocus()))
        campo->setText(salvato);
    m_primaVolta = false;
    ridisegna();
}

void RigaRevisione::ridisegna() {
    const PropostaDocumento &doc = m_dati.proposta;
    // Comes before the controls, which read `m_campi` for their marks, for the sub-category and
    // for the expiry.
    m_campi = campiRiga(doc.proposta, m_dati.categorie);

    m_iconaFile->setPixmap(
        iconPixmap(isPdf(doc.nomeFile) ? QStringLiteral("picture_as_pdf") : QStringLiteral("image"),
                   24, Qt::black, devicePixelRatioF()));
    static_cast<NomeTroncato *>(m_nomeFile)
        ->setIntero(doc.nomeFile.isEmpty() ? QStringLiteral("(senza nome)") : doc.nomeFile);
    m_pillolaSibe->setVisible(m_dati.chiedi);

    disegnaChips();

    m_testoNota->setText(doc.proposta.note);
    m_nota->setVisible(!doc.proposta.note.isEmpty());

    std::optional<QString> avviso = avvisoRiga(doc);
    // The document's own warning goes first; a duplicate is mentioned just when there is none.
    if (!avviso && m_dati.doppione)
        avviso = avvisoDoppione(*m_dati.doppione);
    m_testoAvviso->setText(avviso.value_or(QString()));
    m_avviso->setVisible(avviso.has_value());

    // Rebuilding would delete the open drop-down under the user's hand, so the work is noted and
    // `tendinaChiusa` does it. The buttons are brought up to date in both cases.
    if (tendinaAperta())
        m_controlliDaRifare = true;
    else
        disegnaControlli();
    aggiornaBottoni();
}

// `m_tendine` also holds the box of the dates, which the cast passes over, and its guarded
// pointers read as null once a widget is deleted.
bool RigaRevisione::tendinaAperta() const {
    for (const QPointer<QWidget> &w : m_tendine) {
        if (auto *d = qobject_cast<DropDownBox *>(w.data()); d && d->isMenuOpen())
            return true;
    }
    return false;
}

void RigaRevisione::tendinaChiusa() {
    if (!m_controlliDaRifare)
        return;
    // Queued: the drop-down that closed is still on the stack.
    QPointer<RigaRevisione> self(this);
    QTimer::singleShot(0, this, [self] {
        // Tested again at the later turn: by then the row may be gone, or another drop-down may
        // have been opened, whose closing will bring this back.
        if (!self || !self->m_controlliDaRifare || self->tendinaAperta())
            return;
        self->m_controlliDaRifare = false;
        self->disegnaControlli();
        self->aggiornaBottoni();
    });
}

void RigaRevisione::disegnaChips() {
    for (QWidget *w : m_chips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Hidden at once because the deletion waits for the event loop; until then the old chips
        // would be seen next to the new ones.
        w->hide();
        w->deleteLater();
    }
    const PropostaDocumento &doc = m_dati.proposta;
    m_chips->setVisible(!doc.errore);
    // A document in error shows no chips, as its row was just hidden above.
    if (doc.errore)
        return;
    QLayout *l = m_chips->layout();
    const LivelloConfidenza livello = livelloConfidenza(doc.proposta.confidenza);
    const QString affidabilita = nome(QStringLiteral("chip_affidabilita"));
    switch (livello) {
    case LivelloConfidenza::alta:
        l->addWidget(
            chip(affidabilita, QStringLiteral("affidabilità alta"), kVerdeConferma, m_chips));
        break;
    case LivelloConfidenza::media:
        l->addWidget(
            chip(affidabilita, QStringLiteral("affidabilità media"), kGialloMedia, m_chips));
        break;
    case LivelloConfidenza::bassa:
        l->addWidget(chip(affidabilita, QStringLiteral("affidabilità bassa"), kRosaBassa, m_chips));
        break;
    }
    if (doc.proposta.moduloVuoto)
        l->addWidget(chip(nome(QStringLiteral("chip_modulo")), QStringLiteral("modulo in bianco"),
                          kGrigioModulo, m_chips));
    if (doc.origine == QLatin1String("email"))
        l->addWidget(chip(nome(QStringLiteral("chip_email")), doc.etichettaOrigineEmail(),
                          kAzzurroEmail, m_chips, QStringLiteral("email")));
    if (const std::optional<QDate> scadenza = dataDaIso(doc.proposta.dataScadenza)) {
        // Noon in Rome is 10:00 or 11:00 UTC, so the instant falls on the same day in either zone;
        // midnight would slip to the day before.
        const QDateTime istante(*scadenza, QTime(12, 0), core::romeTimeZone());
        if (scaduto(istante, core::clock().today()))
            l->addWidget(chip(nome(QStringLiteral("chip_scaduto")), QStringLiteral("scaduto"),
                              kRosaBassa, m_chips));
    }
    mostraAggiunti(m_chips);
}

// Rebuilds the controls from `m_dati` and `m_campi`. The title field is taken out of the grid and
// put back, so its text, cursor and focus are not rebuilt with the others.
void RigaRevisione::disegnaControlli() {
    const PropostaDocumento &doc = m_dati.proposta;
    const PropostaSibe &p = doc.proposta;
    m_controlli->setVisible(!doc.nonArchiviabile());
    // Empties the grid without touching the widgets, which a layout item does not own; the title
    // field survives for this reason.
    while (QLayoutItem *item = m_griglia->takeAt(0))
        delete item;
    for (const QPointer<QWidget> &w : std::as_const(m_tendine)) {
        if (w) {
            w->hide();
            // Deferred, because the redraw may have been set off by one of these very controls,
            // whose code is then still running.
            w->deleteLater();
        }
    }
    m_tendine.clear();
    // Leaves after the old controls are cleared, so none of them stays behind for a document that
    // cannot be archived.
    if (doc.nonArchiviabile())
        return;

    const QStringList &vuoti = m_campi.vuoti;
    QPointer<RigaRevisione> self(this);
    auto aggiungi = [this](QWidget *w, const QString &base) {
        w->setObjectName(nome(base));
        if (auto *d = qobject_cast<DropDownBox *>(w))
            connect(d, &DropDownBox::menuClosed, this, &RigaRevisione::tendinaChiusa);
        // Whatever is recorded here is deleted at the next rebuild, the box of the dates included.
        m_tendine << w;
        m_griglia->addWidget(w);
    };

    // Company.
    const QStringList aziende = aziendeScelta(doc.aziende, m_dati.perimetro);
    // Like the other choices, it calls `corrente()` when the user picks and not when the control
    // is built, so the correction includes the title typed in between.
    aggiungi(new TendinaPopup<QString>(
                 QStringLiteral("azienda"), p.azienda, aziende, [](const QString &a) { return a; },
                 [self](const QString &a) {
                     if (self)
                         self->modifica(conAzienda(self->corrente(), a));
                 },
                 vuoti.contains(QLatin1String("azienda")), m_controlli),
             QStringLiteral("azienda"));

    // Category.
    QStringList codici;
    QHash<QString, QString> etichette;
    for (const DocCategorieRecord &c : m_dati.categorie) {
        codici << c.categoria();
        etichette.insert(c.categoria(), c.label());
    }
    // A copy for the callback, which looks the code up in the same categories the drop-down was
    // built with, even if `m_dati` has been replaced since.
    const QList<DocCategorieRecord> categorie = m_dati.categorie;
    aggiungi(new TendinaPopup<QString>(
                 QStringLiteral("categoria"),
                 m_campi.categoria ? std::optional<QString>(m_campi.categoria->categoria())
                                   : std::nullopt,
                 codici, [etichette](const QString &c) { return etichette.value(c); },
                 [self, categorie](const QString &codice) {
                     if (!self)
                         return;
                     // Goes from the code back to its record, which `conCategoria` takes; a code
                     // not found changes nothing.
                     for (const DocCategorieRecord &c : categorie) {
                         if (c.categoria() == codice) {
                             self->modifica(conCategoria(self->corrente(), c));
                             return;
                         }
                     }
                 },
                 vuoti.contains(QLatin1String("categoria")), m_controlli),
             QStringLiteral("categoria"));

    // Sub-category.
    if (m_campi.conSottocategorie) {
        // Holds a value here, since `campiRiga` raises `conSottocategorie` just when it found the
        // category.
        const std::optional<DocCategorieRecord> categoria = m_campi.categoria;
        aggiungi(new TendinaPopup<QString>(
                     QStringLiteral("sottocategoria"), p.sottocategoria,
                     categoria->sottocategorie(),
                     [](const QString &s) { return etichettaTipo(s, QString()); },
                     [self, categoria](const QString &s) {
                         if (self)
                             self->modifica(conSottocategoria(self->corrente(), s, categoria));
                     },
                     vuoti.contains(QLatin1String("sottocategoria")), m_controlli),
                 QStringLiteral("sottocategoria"));
    }

    // Employee.
    const QList<UsersRecord> dipendenti = dipendentiPer(m_dati.utenti, p.azienda);
    // The empty id comes first, so the document can be given back to the company whoever the users
    // are, and even before they are read.
    QStringList ids{QString()};
    for (const UsersRecord &u : dipendenti)
        ids << u.reference().id();
    aggiungi(new TendinaPopup<QString>(
                 QStringLiteral("dipendente"), p.userId.value_or(QString()), ids,
                 [dipendenti](const QString &id) { return nomeDip(id, dipendenti); },
                 [self](const QString &id) {
                     if (self)
                         self->modifica(conDipendente(self->corrente(), id));
                 },
                 vuoti.contains(QLatin1String("dipendente")), m_controlli),
             QStringLiteral("dipendente"));

    // Title.
    m_titolo->setMarcato(vuoti.contains(QLatin1String("titolo")));
    // Added without `aggiungi`: in `m_tendine` the field would be deleted at the next rebuild.
    m_griglia->addWidget(m_titolo);

    // Dates.
    auto *date = new QWidget(m_controlli);
    auto *rigaDate = new QHBoxLayout(date);
    rigaDate->setContentsMargins(0, 0, 0, 0);
    rigaDate->setSpacing(8);
    // Given a field, returns the action for its close mark, so both dates share one piece of code;
    // `scegli` below does the same for the picker.
    auto cancella = [self](CampoData campo) {
        return [self, campo] {
            if (self)
                self->modifica(conData(self->corrente(), campo, std::nullopt));
        };
    };
    auto scegli = [self](CampoData campo) {
        return [self, campo] {
            if (self)
                self->scegliData(campo);
        };
    };
    auto *emissione = new RigaData(
        QStringLiteral("emissione"), p.dataEmissione,
        vuoti.contains(QLatin1String("dataEmissione")), nome(QStringLiteral("chiudi_emissione")),
        scegli(CampoData::emissione), cancella(CampoData::emissione), date);
    emissione->setObjectName(nome(QStringLiteral("emissione")));
    rigaDate->addWidget(emissione, 1);
    // A type that does not expire gets a fixed text in place of the expiry, as high as the date
    // pills so that the line stays even.
    if (m_campi.nonScade) {
        auto *box = new QWidget(date);
        box->setFixedHeight(44);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(8, 0, 0, 0);
        QLabel *t = etichettaPopup(QStringLiteral("non scade"), 13, true, box,
                                   TesselFlowTheme::of(this)->secondaryText());
        t->setObjectName(nome(QStringLiteral("non_scade")));
        l->addWidget(t);
        rigaDate->addWidget(box, 1);
    } else {
        // The expiry is never marked as left empty, unlike the issue date, whose mark follows
        // `vuoti`.
        auto *scadenza =
            new RigaData(QStringLiteral("scadenza"), p.dataScadenza, false,
                         nome(QStringLiteral("chiudi_scadenza")), scegli(CampoData::scadenza),
                         cancella(CampoData::scadenza), date);
        scadenza->setObjectName(nome(QStringLiteral("scadenza")));
        rigaDate->addWidget(scadenza, 1);
    }
    aggiungi(date, QStringLiteral("date"));
    mostraAggiunti(m_controlli);
    // Drops what the layout had measured, as its items are new and may be of a different number.
    m_griglia->invalidate();
}

void RigaRevisione::aggiornaBottoni() {
    const bool nonArchiviabile = m_dati.proposta.nonArchiviabile();
    m_scarta->setAttivo(!m_dati.inCorso);
    m_conferma->setVisible(!nonArchiviabile);
    // Judged on `corrente()`, so the button follows the title at each keystroke and does not wait
    // for the save.
    m_conferma->setAttivo(!m_dati.inCorso && corrente().completa());
    // Shows the waiting sign here while a decision runs; SCARTA just goes inert.
    m_conferma->setOccupato(m_dati.inCorso);
}

// Puts a title draft back into the field. `setText` does not count as typing, so a draft not sent
// yet goes through `titoloModificato` by hand to get its timer; one already sent needs no second
// save, only the buttons.
void RigaRevisione::riprendiBozza(const QString &testo, bool inviato) {
    m_titolo->campo()->setText(testo);
    if (inviato)
        aggiornaBottoni();
    else
        titoloModificato();
}

// Reports the text as an unsent draft at once and puts off the save, so the draft is known outside
// the row before anything is sent.
void RigaRevisione::titoloModificato() {
    if (m_azioni.onBozza)
        m_azioni.onBozza(testoTitolo(), false);
    QPointer<RigaRevisione> self(this);
    // Besides scheduling the save, a held `m_timer` tells `aggiorna` that the field has text of
    // its own, which must not be replaced.
    m_timer = core::clock().schedule(std::chrono::milliseconds(600), [self] {
        if (self)
            self->salvaTitolo();
    });
    aggiornaBottoni();
}

void RigaRevisione::salvaTitolo() {
    // Cleared before sending, so that an `aggiorna` following from the correction no longer sees a
    // save pending.
    m_timer.reset();
    modifica(corrente());
}

// The one way out for corrections, from the controls, the dates and the title timer alike. The
// draft is reported as sent before the correction itself goes out.
void RigaRevisione::modifica(const PropostaSibe &proposta) {
    // Every correction carries the field's title.
    if (m_azioni.onBozza)
        m_azioni.onBozza(testoTitolo(), true);
    if (m_azioni.onModifica)
        m_azioni.onModifica(proposta);
}

void RigaRevisione::scegliData(CampoData campo) {
    QPointer<RigaRevisione> self(this);
    const std::optional<QString> attuale = campo == CampoData::emissione
                                               ? m_dati.proposta.proposta.dataEmissione
                                               : m_dati.proposta.proposta.dataScadenza;
    // Opens on the stored day, or on today when there is none or it cannot be read.
    const QDate iniziale = dataDaIso(attuale).value_or(core::clock().today());
    // Captures nothing on purpose: a coroutine keeps copies of its parameters but not of the
    // lambda's captures, and this lambda is gone once `scegliData` returns, with the picker still
    // open.
    auto scelta = [](QPointer<RigaRevisione> riga, CampoData campo,
                     QDate iniziale) -> QCoro::Task<void> {
        // A day outside the bounds opens the picker on the nearest one.
        QWidget *contesto = riga.data();
        const QDate primo(2000, 1, 1);
        const QDate ultimo(2100, 1, 1);
        const std::optional<ui::DatePickerLook> aspetto; // the application's one look
        const ui::DatePickerTexts testi;
        QCoro::Task<std::optional<QDate>> picker =
            ui::showDatePicker(contesto, iniziale, primo, ultimo, aspetto, testi);
        const std::optional<QDate> giorno = co_await std::move(picker);
        // The row may have been destroyed while the picker was open, and no day means nothing was
        // chosen; the stored date then stays.
        if (!riga || !giorno)
            co_return;
        // Starts from `corrente()` as it is after the choice, so changes that arrived while the
        // picker was open are not undone.
        riga->modifica(conData(riga->corrente(), campo, *giorno));
    };
    static_cast<void>(scelta(self, campo, iniziale));
}

} // namespace orv
