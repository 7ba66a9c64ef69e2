/*
 * Builds the widgets the archive page is made of: shortened text, pills, round buttons, chips,
 * rows and the filter column. They are filled once in their constructors, and the employee row
 * alone rearranges itself later, when its width changes. Text mostly goes through TestoRidotto,
 * which ignores the mouse, so a click on it reaches the box around it that holds the action.
 * AsyncAction callbacks are run through eseguiAzione(), while the folder row and the reset button
 * take plain functions.
 */
#include "rspp/componenti_archivio.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/flow_layout.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// The yellow shared by the create button, the document row's pills and the badges of the data row.
const QColor kGiallo(0xFB, 0xE3, 0x8B);
// Outline width of the boxes here; the scope chip uses its own 1.2.
constexpr qreal kBordo = 1.5;

// Makes the component's model and redraws once after the first frame.
template <typename M> void avviaComponente(QWidget *w) {
    // The widget is also the timer's context object, so the pending redraw is dropped if the
    // widget is destroyed first.
    createModel<M>(w);
    QTimer::singleShot(0, w, [w] { w->update(); });
}

// Both optionals go to override() as they are, so a caller can set the weight alone by passing
// std::nullopt for the size, as the folder row does with 700.
QFont fontDi(const TextStyle &stile, std::optional<qreal> dimensione = std::nullopt,
             std::optional<int> peso = std::nullopt) {
    return stile.override({.fontSize = dimensione, .fontWeight = peso}).toFont();
}

} // namespace

// --- TestoRidotto ---------------------------------------------------------

TestoRidotto::TestoRidotto(const QString &testo, const QFont &font, const QColor &colore, int righe,
                           Qt::Alignment allineamento, QWidget *parent)
    : QWidget(parent)
    , m_testo(testo)
    , m_font(font)
    , m_colore(colore)
    , m_righe(std::max(1, righe))
    , m_allineamento(allineamento) {
    // Measuring and painting use m_font, so calling setFont() later on the widget would not change
    // the text drawn.
    setFont(font);
    // Clicks fall through to the parent, which is where the action sits.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only wrapped text has a height that depends on its width. This must agree with
    // hasHeightForWidth().
    sp.setHeightForWidth(m_righe > 1);
    setSizePolicy(sp);
}

// Splits the text into the lines to draw at the given width. heightForWidth() and paintEvent()
// both rely on it, so the height asked for matches the lines painted.
QStringList TestoRidotto::righePer(int larghezza) const {
    QStringList out;
    // Nothing can be wrapped before the widget has a width; the whole text then counts as one
    // line.
    if (larghezza <= 0)
        return {m_testo};
    const QFontMetrics fm(m_font);
    QTextLayout layout(m_testo, m_font);
    layout.beginLayout();
    while (true) {
        QTextLine linea = layout.createLine();
        // An invalid line means the text is used up.
        if (!linea.isValid())
            break;
        linea.setLineWidth(larghezza);
        // The last allowed line takes all the remaining text, not just its own share, so the
        // ellipsis shows that something was left out. With m_righe 2 this runs once one line is in
        // the list; with m_righe 1 it runs at once.
        if (out.size() == m_righe - 1) {
            out << fm.elidedText(m_testo.mid(linea.textStart()), Qt::ElideRight, larghezza);
            break;
        }
        // Trimming drops the space at the break, which would otherwise count in the width and
        // shift centred text.
        const QString riga = m_testo.mid(linea.textStart(), linea.textLength()).trimmed();
        // A word longer than the line is cut, and says so.
        out << (fm.horizontalAdvance(riga) > larghezza
                    ? fm.elidedText(riga, Qt::ElideRight, larghezza)
                    : riga);
    }
    layout.endLayout();
    // Callers count on at least one line; an empty list would give a height of 0.
    if (out.isEmpty())
        out << QString();
    return out;
}

QStringList TestoRidotto::righeMostrate() const {
    return righePer(width());
}

// Asks for the whole text on one line, plus 2 pixels of slack. The height is that of a single line
// even for wrapped text, whose real height comes from heightForWidth().
QSize TestoRidotto::sizeHint() const {
    const QFontMetrics fm(m_font);
    const int w = fm.horizontalAdvance(m_testo) + 2;
    return {w, fm.height()};
}

// Lets a layout squeeze the text down to about two wide letters and an ellipsis, or to its full
// width when that is shorter.
QSize TestoRidotto::minimumSizeHint() const {
    const QFontMetrics fm(m_font);
    return {std::min(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("Mm…"))), fm.height()};
}

// Uses the same line spacing as paintEvent(): two lines at a spacing of 20 need 40.
int TestoRidotto::heightForWidth(int w) const {
    const QFontMetrics fm(m_font);
    return int(righePer(w).size()) * fm.lineSpacing();
}

void TestoRidotto::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_colore);
    const QFontMetrics fm(m_font);
    const QStringList righe = righePer(width());
    const int altezza = int(righe.size()) * fm.lineSpacing();
    // Without AlignTop the block of lines is centred: a height of 50 with two lines of 20 starts
    // at 5. The lower bound of 0 keeps the first line visible when the block is taller than the
    // widget.
    int y = (m_allineamento & Qt::AlignTop) ? 0 : std::max(0, (height() - altezza) / 2);
    for (const QString &r : righe) {
        const QString riga =
            righe.size() == 1 && m_righe == 1 ? fm.elidedText(m_testo, Qt::ElideRight, width()) : r;
        // Only the horizontal part of the alignment is used here, since y already places the block
        // vertically.
        p.drawText(QRect(0, y, width(), fm.lineSpacing()),
                   int(m_allineamento & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, riga);
        y += fm.lineSpacing();
    }
}

// --- Small pieces -----------------------------------------------------------

PillolaArchivio::PillolaArchivio(const QString &testo, QColor riempimento, QWidget *parent)
    : RiquadroPopup(riempimento, Qt::black, kBordo, kPillola, parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(8, 2, 8, 2);
    m_testo =
        new TestoRidotto(testo, fontDi(tema->labelSmall()), Qt::black, 1, Qt::AlignCenter, this);
    l->addWidget(m_testo);
    // With Maximum the pill does not grow past its text but may shrink, and the text is then
    // elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString PillolaArchivio::testo() const {
    return m_testo->testo();
}

BottoneTondoArchivio::BottoneTondoArchivio(const QString &icona, qreal dimensioneIcona,
                                           QColor riempimento, QColor coloreIcona,
                                           AsyncAction azione, QWidget *parent)
    : RiquadroPopup(riempimento, Qt::black, kBordo, kPillola, parent) {
    // A square with fully rounded corners draws as a circle. A caller can set another fixed size
    // afterwards, as the header does.
    setFixedSize(28, 28);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    QWidget *i = iconaWidget(FFIcon{icona, dimensioneIcona, coloreIcona}, this);
    i->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(i, 0, Qt::AlignCenter);
    // The action is copied into the handler, so it outlives this constructor and can run on each
    // click.
    if (azione)
        setAzione([azione] { eseguiAzione(azione, "archivio"); });
}

// --- Chips and buttons ------------------------------------------------------

RsppChip2righeWidget::RsppChip2righeWidget(const QString &riga1, const QString &riga2,
                                           QColor sfondo, qreal dimensioneTesto, bool icona,
                                           AsyncAction azione, QWidget *parent)
    : RiquadroPopup(sfondo, Qt::black, kBordo, kPillola, parent) {
    avviaComponente<RsppChip2righeModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    setFixedHeight(46);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 4, 12, 4);
    l->setSpacing(6);
    // Together with the stretch at the end, this keeps icon and text side by side in the middle of
    // a wide chip.
    l->addStretch();
    if (icona) {
        QWidget *i = iconaWidget(FFIcon{QStringLiteral("description"), 18, Qt::black}, this);
        i->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(i);
    }
    auto *testi = new QWidget(this);
    // Set on the container as well, so that clicks between or beside the two lines also reach the
    // chip.
    testi->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *v = new QVBoxLayout(testi);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const QFont f = fontDi(tema->bodyMedium(), dimensioneTesto);
    // An empty argument falls back to its own default, line by line, and righe() returns the text
    // shown. With both empty the chip reads "Documenti " over "aziendali".
    m_riga1 = new TestoRidotto(riga1.isEmpty() ? QStringLiteral("Documenti ") : riga1, f, Qt::black,
                               1, Qt::AlignCenter, testi);
    m_riga2 = new TestoRidotto(riga2.isEmpty() ? QStringLiteral("aziendali") : riga2, f, Qt::black,
                               1, Qt::AlignCenter, testi);
    v->addWidget(m_riga1);
    v->addWidget(m_riga2);
    l->addWidget(testi);
    l->addStretch();
    if (azione)
        setAzione([azione] { eseguiAzione(azione, "chip archivio"); });
}

QStringList RsppChip2righeWidget::righe() const {
    return {m_riga1->testo(), m_riga2->testo()};
}

// An empty label is replaced by the default text, and etichetta() returns the replacement.
RsppBottoneCreaWidget::RsppBottoneCreaWidget(const QString &etichetta, AsyncAction azione,
                                             QWidget *parent)
    : RiquadroPopup(kGiallo, Qt::black, kBordo, kPillola, parent)
    , m_etichetta(etichetta.isEmpty() ? QStringLiteral("crea una nuova cartella") : etichetta) {
    avviaComponente<RsppBottoneCreaModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    // The same height as the two-line chip.
    setFixedHeight(46);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 0, 12, 0);
    l->addWidget(new TestoRidotto(m_etichetta, fontDi(tema->bodyMedium(), 14, 700), Qt::black, 1,
                                  Qt::AlignCenter, this));
    if (azione)
        setAzione([azione] { eseguiAzione(azione, "crea cartella"); });
}

RsppChipWidget::RsppChipWidget(const QString &etichetta, QColor sfondo, AsyncAction azione,
                               QWidget *parent)
    : RiquadroPopup(sfondo, Qt::black, 1.2, kPillola, parent)
    , m_etichetta(etichetta.isEmpty() ? QStringLiteral("Gruppo") : etichetta) {
    avviaComponente<RsppChipModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 6, 12, 6);
    l->setSpacing(6);
    m_icona = iconaWidget(FFIcon{QStringLiteral("description"), 14, Qt::black}, this);
    l->addWidget(m_icona);
    // Only the label reacts.
    auto *area = new RiquadroPopup(Qt::transparent, Qt::transparent, 0, 0, this);
    // This inner box has no fill and no outline; it exists to catch the clicks on the label.
    area->setObjectName(QStringLiteral("chip_etichetta"));
    auto *la = new QHBoxLayout(area);
    la->setContentsMargins(0, 0, 0, 0);
    auto *testo = new TestoRidotto(m_etichetta, fontDi(tema->bodyMedium()), Qt::black, 2,
                                   Qt::AlignLeft | Qt::AlignVCenter, area);
    // This replaces the whole policy, including its height-for-width flag; wrapping still works
    // because hasHeightForWidth() is overridden.
    testo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    la->addWidget(testo);
    l->addWidget(area);
    // The handler sits on the inner area and not on the chip, so a click on the icon or the
    // margins does not start the action.
    area->setAzione([azione] { eseguiAzione(azione, "chip ambito"); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

RsppHeaderWidget::RsppHeaderWidget(const QString &nome, AsyncAction profilo, QWidget *parent)
    : RiquadroPopup(QColor(0xA8, 0xD8, 0xA8), Qt::black, kBordo, 16, parent) {
    avviaComponente<RsppHeaderModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(10, 8, 10, 8);
    l->setSpacing(0);
    auto *bottone = new BottoneTondoArchivio(QStringLiteral("person"), 20, Qt::white, Qt::black,
                                             std::move(profilo), this);
    // Replaces the 28 by 28 set in the button's constructor.
    bottone->setFixedSize(36, 36);
    bottone->setObjectName(QStringLiteral("header_profilo"));
    l->addWidget(bottone);
    l->addSpacing(8);
    auto *saluto = new QLabel(QStringLiteral("buongiorno"), this);
    saluto->setTextFormat(Qt::PlainText);
    saluto->setFont(fontDi(tema->bodyMedium()));
    l->addWidget(saluto);
    l->addSpacing(4);
    auto *n = new QLabel(nome, this);
    // Plain text keeps a name that contains markup characters from being read as rich text.
    n->setTextFormat(Qt::PlainText);
    n->setObjectName(QStringLiteral("header_nome"));
    n->setFont(fontDi(tema->bodyMedium()));
    l->addWidget(n);
    l->addStretch();
}

// --- Data row ---------------------------------------------------------------

namespace {

// One pill of the data row: white, a yellow badge and its texts.
RiquadroPopup *pillolaDati(QWidget *badge, const QList<QWidget *> &testi, AsyncAction azione,
                           const QString &nome, QWidget *parent) {
    auto *pill = new RiquadroPopup(Qt::white, Qt::black, kBordo, RiquadroPopup::kPillola, parent);
    pill->setObjectName(nome);
    auto *l = new QHBoxLayout(pill);
    l->setContentsMargins(8, 4, 8, 4);
    l->setSpacing(6);
    // Badge and texts arrive without a parent; from here the pill owns and deletes them.
    badge->setParent(pill);
    l->addWidget(badge);
    for (QWidget *t : testi) {
        t->setParent(pill);
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(t);
    }
    // A pill without an action, such as the one with the people count, gets no click handler.
    if (azione)
        pill->setAzione([azione] { eseguiAzione(azione, "riga dati"); });
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// The badge is returned without a parent, so the caller must take it over, as pillolaDati() does.
QWidget *badgeTesto(const QString &testo, const TextStyle &stile) {
    auto *b = new RiquadroPopup(kGiallo, Qt::transparent, 0, RiquadroPopup::kPillola);
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *l = new QHBoxLayout(b);
    l->setContentsMargins(6, 1, 6, 1);
    auto *t = new QLabel(testo, b);
    t->setTextFormat(Qt::PlainText);
    t->setFont(stile.toFont());
    l->addWidget(t);
    return b;
}

QWidget *badgeIcona(const QString &icona) {
    auto *b = new RiquadroPopup(kGiallo, Qt::transparent, 0, RiquadroPopup::kPillola);
    // This also covers the icon inside, because Qt skips the children of a widget that is
    // transparent to the mouse.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *l = new QHBoxLayout(b);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(iconaWidget(FFIcon{icona, 12, Qt::black}, b));
    return b;
}

// Makes a parentless label whose object name lets the value be found again in the row.
QLabel *valore(const QString &testo, const TextStyle &stile, const QString &nome,
               QColor colore = Qt::black) {
    auto *l = new QLabel(testo);
    l->setTextFormat(Qt::PlainText);
    l->setFont(stile.override({.letterSpacing = 0}).toFont());
    // The colour is written as a hex name: QColor(0xDC, 0x26, 0x26) gives "color: #dc2626;".
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colore.name()));
    l->setObjectName(nome);
    return l;
}

} // namespace

RsppDataRowWidget::RsppDataRowWidget(const DatiRigaDati &d, QWidget *parent)
    : QWidget(parent) {
    avviaComponente<RsppDataRowModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    const TextStyle corpo = tema->bodyMedium().override({.color = QColor(Qt::black)});
    auto *flusso = new FlowLayout(this, 6, 6);
    flusso->setContentsMargins(0, 0, 0, 0);
    // A function and not a shared widget, because each pill needs an icon of its own: a widget has
    // a single parent.
    const auto menu = [] { return iconaWidget(FFIcon{QStringLiteral("menu"), 14, Qt::black}); };
    flusso->addWidget(pillolaDati(badgeTesto(QStringLiteral("HR"), tema->labelSmall()),
                                  {valore(d.hr, corpo, QStringLiteral("dati_hr")), menu()},
                                  d.azioneHr, QStringLiteral("pill_hr"), this));
    flusso->addWidget(pillolaDati(badgeTesto(QStringLiteral("RSPP"), tema->labelSmall()),
                                  {valore(d.rspp, corpo, QStringLiteral("dati_rspp")), menu()},
                                  d.azioneRspp, QStringLiteral("pill_rspp"), this));
    // This pill only shows a number, hence the empty action and no menu icon.
    flusso->addWidget(pillolaDati(badgeIcona(QStringLiteral("group")),
                                  {valore(d.persone, corpo, QStringLiteral("dati_persone"))}, {},
                                  QStringLiteral("pill_persone"), this));
    // Expiring and critical counts share one pill and one action; the critical one is red.
    flusso->addWidget(pillolaDati(
        badgeIcona(QStringLiteral("warning")),
        {valore(d.inScadenza, corpo, QStringLiteral("dati_in_scadenza")),
         valore(QStringLiteral("/"), corpo, QString()),
         valore(d.critici, corpo, QStringLiteral("dati_critici"), QColor(0xDC, 0x26, 0x26))},
        d.azioneConteggi, QStringLiteral("pill_scadenze"), this));
}

// --- Document row -----------------------------------------------------------

RsppDocRowWidget::RsppDocRowWidget(const QString &titolo, const QString &pill1,
                                   const QString &pill2, AsyncAction vista, QColor sfondo,
                                   std::optional<qreal> dimensioneTitolo, QWidget *parent)
    : RiquadroPopup(sfondo, Qt::black, kBordo, 16, parent) {
    avviaComponente<RsppDocRowModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(10, 6, 6, 6);
    l->setSpacing(8);
    m_titolo = new TestoRidotto(titolo, fontDi(tema->bodyMedium(), dimensioneTitolo), Qt::black, 2,
                                Qt::AlignLeft | Qt::AlignVCenter, this);
    // Expanding, with the stretch of 1 below, gives the title the spare width, while pills and eye
    // keep to the right.
    m_titolo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->addWidget(m_titolo, 1);
    auto *pillole = new QWidget(this);
    auto *v = new QVBoxLayout(pillole);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    m_pill1 = new PillolaArchivio(pill1, kGiallo, pillole);
    m_pill2 = new PillolaArchivio(pill2, kGiallo, pillole);
    // Right alignment lets each pill keep its own width; without it the shorter one could be laid
    // out across the column.
    v->addWidget(m_pill1, 0, Qt::AlignRight);
    v->addWidget(m_pill2, 0, Qt::AlignRight);
    l->addWidget(pillole, 0);
    m_occhio = new BottoneTondoArchivio(QStringLiteral("visibility"), 14, Qt::white, Qt::black,
                                        std::move(vista), this);
    l->addWidget(m_occhio, 0, Qt::AlignVCenter);
}

// The key "doc_7" names the row "doc_7" and its eye "doc_7_occhio", so each can be found on its
// own. The eye has no name until this is called.
void RsppDocRowWidget::setChiave(const QString &chiave) {
    setObjectName(chiave);
    m_occhio->setObjectName(chiave + QStringLiteral("_occhio"));
}

QString RsppDocRowWidget::titolo() const {
    return m_titolo->testo();
}

QStringList RsppDocRowWidget::pillole() const {
    return {m_pill1->testo(), m_pill2->testo()};
}

// --- Folder row -------------------------------------------------------------

RigaCartellaArchivio::RigaCartellaArchivio(int numero, bool aperta, std::function<void()> tocco,
                                           const std::optional<QString> &etichetta, QWidget *parent)
    : RiquadroPopup(QColor(0xE0, 0xE0, 0xE0), Qt::black, kBordo, 14, parent)
    , m_etichetta(etichetta ? *etichetta
                            : QStringLiteral("Scaduti e superati (") + QString::number(numero) +
                                  QLatin1Char(')'))
    , m_aperta(aperta) {
    const auto tema = TesselFlowTheme::of(this);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(0);
    // The icons follow the state given at construction and nothing here changes them later, so
    // showing the other state takes a new row.
    QWidget *cartella = iconaWidget(
        FFIcon{aperta ? QStringLiteral("folder_open") : QStringLiteral("folder"), 18, Qt::black},
        this);
    l->addWidget(cartella);
    l->addSpacing(12);
    // A given label is shown as it is, without the number. Otherwise the number goes into the
    // default text: 3 gives "Scaduti e superati (3)".
    auto *testo = new TestoRidotto(m_etichetta, fontDi(tema->bodyMedium(), std::nullopt, 700),
                                   Qt::black, 1, Qt::AlignLeft | Qt::AlignVCenter, this);
    testo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->addWidget(testo, 1);
    l->addWidget(iconaWidget(
        FFIcon{aperta ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
               20, Qt::black},
        this));
    // Must come after all children are added, since findChildren() sees only those that exist now.
    // It makes the entire row one click target.
    for (QWidget *w : findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAzione(std::move(tocco));
}

// --- Employee row -----------------------------------------------------------

RsppDipendenteRowWidget::RsppDipendenteRowWidget(const DatiRigaDipendente &d, QWidget *parent)
    : RiquadroPopup(d.sfondo, Qt::black, kBordo, 16, parent) {
    avviaComponente<RsppDipendenteRowModel>(this);
    const auto tema = TesselFlowTheme::of(this);
    m_nome = new TestoRidotto(d.nome, fontDi(tema->bodyMedium(), std::nullopt, 600), Qt::black, 1,
                              Qt::AlignLeft | Qt::AlignVCenter, this);
    m_nome->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pill1 = new PillolaArchivio(d.pill1, Qt::white, this);
    m_pill2 = new PillolaArchivio(d.pill2, d.colorePill2, this);
    // Replaces the Maximum policy set by PillolaArchivio, so this pill may also become wider than
    // its text.
    m_pill2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bottoni = new QWidget(this);
    auto *b = new QHBoxLayout(m_bottoni);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(6);
    // Without an add action m_aggiungi stays null, which is what conAggiungi() tests.
    if (d.aggiungi) {
        m_aggiungi = new BottoneTondoArchivio(QStringLiteral("add"), 16, Qt::black,
                                              QColor(0xF8, 0xF8, 0xF8), d.aggiungi, m_bottoni);
        m_aggiungi->setObjectName(QStringLiteral("dip_row_aggiungi"));
        b->addWidget(m_aggiungi);
    }
    m_occhio = new BottoneTondoArchivio(QStringLiteral("visibility"), 14, Qt::white, Qt::black,
                                        d.vista, m_bottoni);
    b->addWidget(m_occhio);
    // Both pills share a container, so disponi() can move them as one block.
    m_pillole = new QWidget(this);
    m_rigaPillole = new QHBoxLayout(m_pillole);
    m_rigaPillole->setContentsMargins(0, 0, 0, 0);
    m_rigaPillole->setSpacing(6);
    m_rigaPillole->addWidget(m_pill1);
    m_rigaPillole->addWidget(m_pill2, 1);
    m_griglia = new QGridLayout(this);
    m_griglia->setContentsMargins(12, 8, 8, 8);
    // Starts on one line, in step with the default of m_unaRiga; resizeEvent() switches once a
    // narrower width is known.
    disponi(true);
}

void RsppDipendenteRowWidget::setChiave(const QString &chiave) {
    setObjectName(chiave);
    m_occhio->setObjectName(chiave + QStringLiteral("_occhio"));
}

QString RsppDipendenteRowWidget::nome() const {
    return m_nome->testo();
}

QStringList RsppDipendenteRowWidget::pillole() const {
    return {m_pill1->testo(), m_pill2->testo()};
}

// Places name, pills and buttons again in the same grid. removeWidget() only takes them out of the
// layout; they remain children of the row, so nothing is rebuilt. On the first call they are not
// in the grid yet and the removal does nothing.
void RsppDipendenteRowWidget::disponi(bool unaRiga) {
    m_unaRiga = unaRiga;
    m_griglia->removeWidget(m_nome);
    m_griglia->removeWidget(m_pillole);
    m_griglia->removeWidget(m_bottoni);
    if (unaRiga) {
        m_griglia->setHorizontalSpacing(6);
        m_griglia->setVerticalSpacing(0);
        m_griglia->addWidget(m_nome, 0, 0);
        m_griglia->addWidget(m_pillole, 0, 1);
        m_griglia->addWidget(m_bottoni, 0, 2);
        m_rigaPillole->setStretch(1, 0);
    } else {
        m_griglia->setHorizontalSpacing(6);
        m_griglia->setVerticalSpacing(4);
        m_griglia->addWidget(m_nome, 0, 0);
        m_griglia->addWidget(m_bottoni, 0, 1);
        // The pills get the second line to themselves, across both columns and aligned left.
        m_griglia->addWidget(m_pillole, 1, 0, 1, 2, Qt::AlignLeft);
    }
    // Only the name's column takes spare width. Column 2 is empty in the two-line form.
    m_griglia->setColumnStretch(0, 1);
    m_griglia->setColumnStretch(1, 0);
    m_griglia->setColumnStretch(2, 0);
}

void RsppDipendenteRowWidget::resizeEvent(QResizeEvent *event) {
    RiquadroPopup::resizeEvent(event);
    // The limit belongs to the one-line form: 420 gives one line, 419 gives two.
    const bool unaRiga = event->size().width() >= kLarghezzaUnaRiga;
    // The grid is touched only when the limit is crossed, not at each resize step.
    if (unaRiga != m_unaRiga) {
        disponi(unaRiga);
        // Applies the new positions at once; updateGeometry() then tells the outer layout that the
        // row's size needs have changed.
        m_griglia->activate();
        updateGeometry();
    }
}

// --- Filter column ----------------------------------------------------------

ColonnaFiltriRspp::ColonnaFiltriRspp(QWidget *sopra, QWidget *corpo, std::function<void()> azzera,
                                     QWidget *parent)
    : RiquadroPopup(QColor(0xC8, 0xC8, 0xC8), Qt::black, kBordo, 16, parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8);
    auto *scorri = new QScrollArea(this);
    scorri->setObjectName(QStringLiteral("scorri_colonna"));
    // The content follows the width of the column, which goes with the horizontal bar being
    // switched off: only vertical scrolling remains.
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its content would otherwise paint their own background over the grey of
    // the column.
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *contenuto = new QWidget(scorri);
    auto *c = new QVBoxLayout(contenuto);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    // Both parts may be null; the fixed gaps stay either way. A part that is given now belongs to
    // the scrolled content and is deleted with it.
    if (sopra) {
        sopra->setParent(contenuto);
        c->addWidget(sopra);
    }
    c->addSpacing(12);
    if (corpo) {
        corpo->setParent(contenuto);
        c->addWidget(corpo);
    }
    c->addSpacing(12);
    // The reset button is part of the scrolled content, so it moves with the filters.
    auto *reset = new BottoneAzzeraPopup(std::move(azzera), contenuto);
    reset->setObjectName(QStringLiteral("colonna_azzera"));
    c->addWidget(reset);
    // Keeps everything at the top when the column is taller than its content.
    c->addStretch();
    // Handed over once its layout is filled; the scroll area then owns the content.
    scorri->setWidget(contenuto);
    l->addWidget(scorri);
}

} // namespace orv
