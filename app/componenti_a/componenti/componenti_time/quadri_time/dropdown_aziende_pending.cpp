/*
 * Shows the companies to choose from with two counts of pending requests beside each, as a fixed
 * label or as a drop-down list, and tells the page which one was picked. Each company gets its own
 * live query, whose snapshots are turned into counts that replace the former ones. The current
 * choice and the counts are the shared state: a new set of inputs or a snapshot changes them, then
 * the label is made anew or the list refilled from them. Label, closed list and popup entries
 * share one drawing routine.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/dropdown_aziende_pending.h"

#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/navigazione/componenti_condivisi.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace orv {

namespace {

// The counts travel with each list item under these roles, so the popup and the closed list draw
// the same numbers.
constexpr int kRuoloMie = Qt::UserRole + 1;
constexpr int kRuoloAltre = Qt::UserRole + 2;
const QColor kRosso700(0xD3, 0x2F, 0x2F);
const QColor kGrigio500(0x9E, 0x9E, 0x9E);

// One entry: the name (red and semi-bold with requests of mine) and the badges.
void disegnaVoce(QPainter &p, QRectF r, const QString &nome, ConteggioPending c, QFont base,
                 bool elide) {
    p.save();
    QFont font = base;
    if (c.mie > 0)
        font.setWeight(QFont::DemiBold);
    p.setFont(font);
    QFont fontBadge = base;
    fontBadge.setPixelSize(12);
    fontBadge.setWeight(QFont::DemiBold);
    const QFontMetricsF mb(fontBadge);
    const auto larghezzaBadge = [&](int n) {
        return mb.horizontalAdvance(QString::number(n)) + 12;
    };
    // Badge widths are summed before the name is laid out, so that an elided name leaves them
    // room. With counts 3 and 0 the reserve is 6 plus the width of "3" plus 12; a zero count takes
    // no space.
    qreal spazioBadge = 0;
    if (c.mie > 0)
        spazioBadge += 6 + larghezzaBadge(c.mie);
    if (c.altre > 0)
        spazioBadge += 6 + larghezzaBadge(c.altre);
    const QFontMetricsF m(font);
    const QString testo =
        elide ? m.elidedText(nome, Qt::ElideRight, r.width() - spazioBadge) : nome;
    p.setPen(c.mie > 0 ? kRosso700 : QColor(Qt::black));
    // The extra pixel keeps rounding of the measured width from clipping the last letter.
    const QRectF rTesto(r.left(), r.top(), m.horizontalAdvance(testo) + 1, r.height());
    p.drawText(rTesto, Qt::AlignVCenter | Qt::AlignLeft, testo);
    qreal x = rTesto.right();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(fontBadge);
    for (const auto &[n, colore] : {std::pair{c.mie, kRosso700}, std::pair{c.altre, kGrigio500}}) {
        if (n <= 0)
            continue;
        x += 6;
        const QRectF pill(x, r.center().y() - 9, larghezzaBadge(n), 18);
        p.setPen(Qt::NoPen);
        p.setBrush(colore);
        // The radius exceeds half the height of 18, so the ends come out fully round.
        p.drawRoundedRect(pill, 10, 10);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, QString::number(n));
        x = pill.right();
    }
    p.restore();
}

ConteggioPending conteggioDi(const QModelIndex &i) {
    return {i.data(kRuoloMie).toInt(), i.data(kRuoloAltre).toInt()};
}

class DelegatoVoce : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, QColor(0xEE, 0xEE, 0xEE));
        disegnaVoce(*p, QRectF(option.rect).adjusted(10, 0, -10, 0), index.data().toString(),
                    conteggioDi(index), option.font, false);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The popup draws names without eliding, so the width needs a reserve for the margins and
        // badges that the base hint knows nothing of.
        return {s.width() + 80, std::max(s.height(), 32)};
    }
};

// The closed list: a white rounded box with the choice or the hint.
class TendinaAziende : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // The 28 at the right keeps text off the arrow, which spans from 21 to 11 pixels before
        // the edge.
        const QRectF area = QRectF(rect()).adjusted(12, 0, -28, 0);
        if (currentIndex() < 0) {
            p.setPen(TesselFlowTheme::of(this)->secondaryText());
            p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Azienda..."));
        } else {
            disegnaVoce(p, area, currentText(), conteggioDi(model()->index(currentIndex(), 0)),
                        font(), true);
        }
        const qreal cx = width() - 16;
        const qreal cy = height() / 2.0;
        QPainterPath freccia;
        freccia.moveTo(cx - 5, cy - 2);
        freccia.lineTo(cx + 5, cy - 2);
        freccia.lineTo(cx, cy + 3);
        freccia.closeSubpath();
        p.fillPath(freccia, QColor(0x57, 0x63, 0x6C));
    }
};

class EtichettaAzienda : public QWidget {
public:
    EtichettaAzienda(QString nome, ConteggioPending c, QWidget *parent)
        : QWidget(parent)
        , m_nome(std::move(nome))
        , m_c(c) {
        setObjectName(QStringLiteral("azienda_fissa"));
    }
    QString nome() const { return m_nome; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        disegnaVoce(p, QRectF(rect()).adjusted(12, 0, -12, 0), m_nome, m_c, font(), true);
    }

private:
    QString m_nome;
    ConteggioPending m_c;
};

// Compares just the inputs that shape the queries, the counting or the automatic choice. The
// page's selection and its callback are left out, so a change in those alone keeps the listeners
// and their counts.
bool stesseFonti(const DropdownAziendePending::Ingressi &a,
                 const DropdownAziendePending::Ingressi &b) {
    return a.aziende == b.aziende && a.aziendeCollegate == b.aziendeCollegate &&
           a.emailPerAzienda == b.emailPerAzienda && a.tipo == b.tipo &&
           a.emailUtente == b.emailUtente;
}

} // namespace

DropdownAziendePending::DropdownAziendePending(Ingressi ingressi, QWidget *parent)
    : QWidget(parent)
    , m_ingressi(std::move(ingressi)) {
    setObjectName(QStringLiteral("dropdown_aziende_pending"));
    setFixedHeight(m_ingressi.altezza);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_selezionata = m_ingressi.selezionata;
    applicaAutoSelezione();
    ascoltaConteggi();
    ricostruisci();
}

DropdownAziendePending::~DropdownAziendePending() {
    annullaSottoscrizioni();
}

void DropdownAziendePending::aggiornaIngressi(Ingressi ingressi) {
    // Both comparisons need the old inputs, so they come before the move.
    const bool rinnova = !stesseFonti(m_ingressi, ingressi);
    // The page's selection counts only when it differs from the one it passed last. If it passed
    // A, the user picked B and it passes A again, B stays; passing C switches to C.
    if (ingressi.selezionata != m_ingressi.selezionata)
        m_selezionata = ingressi.selezionata;
    m_ingressi = std::move(ingressi);
    if (rinnova) {
        applicaAutoSelezione();
        ascoltaConteggi();
    }
    ricostruisci();
}

QStringList DropdownAziendePending::aziendeTutte() const {
    return aziendeDropdown(m_ingressi.aziende, m_ingressi.aziendeCollegate);
}

ConteggioPending DropdownAziendePending::conteggio(const QString &azienda) const {
    return m_conteggi.value(azienda);
}

bool DropdownAziendePending::etichettaFissaMostrata() const {
    return m_etichetta != nullptr;
}

void DropdownAziendePending::applicaAutoSelezione() {
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString propria = utente ? utente->azienda() : QString();
    const std::optional<QString> scelta =
        aziendaAutoSelezionata(m_selezionata, propria, aziendeTutte());
    if (!scelta)
        return;
    // Stored at once, so the rebuild that follows already shows it, while the report waits for the
    // event loop: the page is not called back while it is still constructing or updating this
    // widget.
    m_selezionata = scelta;
    QPointer<DropdownAziendePending> self(this);
    const QString azienda = *scelta;
    QTimer::singleShot(0, this, [self, azienda] {
        if (self)
            self->riporta(azienda);
    });
}

void DropdownAziendePending::riporta(const QString &azienda) {
    // The action holds its own copies of callback and name, so it does not depend on inputs that
    // may be replaced, or on this widget, while it runs.
    if (m_ingressi.onChanged)
        eseguiAzione([cb = m_ingressi.onChanged, azienda] { return cb(azienda); },
                     "DropdownAziendePending");
}

void DropdownAziendePending::annullaSottoscrizioni() {
    m_sottoscrizioni.clear();
    // Counts go with their listeners, otherwise those of a former kind or user would stay on show
    // until new snapshots came.
    m_conteggi.clear();
}

void DropdownAziendePending::ascoltaConteggi() {
    annullaSottoscrizioni();
    const TipoPendenti tipo = tipoPendenti(m_ingressi.tipo);
    QPointer<DropdownAziendePending> self(this);
    for (const QString &azienda : aziendeTutte()) {
        db::Query query =
            db::Database::collection(tipo.collezione)
                .query()
                .where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda))
                .where(db::FieldPath(QStringLiteral("statoRichiesta")), db::Op::Equal,
                       db::Value(QStringLiteral("zero")));
        if (tipo.soloSecondoLivello)
            query = query.where(db::FieldPath(QStringLiteral("livelloRichiesta")), db::Op::Equal,
                                db::Value(qint64(2)));
        // The address and field name are captured with the listener, which is why a change of
        // either needs new subscriptions.
        const QString email =
            emailPerAziendaPending(m_ingressi.emailPerAzienda, azienda, m_ingressi.emailUtente);
        const QString campo = tipo.campoDestinatario;
        m_sottoscrizioni.push_back(firestore().listen(
            query,
            [self, azienda, email, campo](const db::QuerySnapshot &snapshot) {
                if (!self)
                    return;
                QList<QVariantMap> documenti;
                for (const db::DocumentSnapshot &d : snapshot.docs)
                    documenti << mapFromFirestore(d.data());
                // The whole snapshot is recounted and replaces the former value, so requests that
                // left the query drop out without any decrement.
                self->m_conteggi.insert(azienda, contaMieEAltre(campo, documenti, email));
                self->ricostruisci();
            },
            [azienda](const core::Error &errore) {
                // A failed listener is only logged; the counts already held for that company stay
                // as they are.
                qInfo().noquote() << QStringLiteral("DropdownAziendePending: errore conteggi ") +
                                         azienda + QStringLiteral(": ") + errore.message;
            }));
    }
}

void DropdownAziendePending::ricostruisci() {
    const QStringList aziende = aziendeTutte();
    // A lone company needs no list unless the choice is a different one; then the list is used and
    // shows the hint.
    const bool fissa = aziende.size() == 1 && (!m_selezionata || *m_selezionata == aziende.first());
    // The label takes its name and counts at construction, so it is replaced on every rebuild,
    // whereas the list is merely hidden and reused.
    delete m_etichetta;
    m_etichetta = nullptr;
    if (fissa) {
        if (m_tendina)
            m_tendina->hide();
        m_etichetta = new EtichettaAzienda(aziende.first(), conteggio(aziende.first()), this);
        layout()->addWidget(m_etichetta);
        m_etichetta->show();
        return;
    }
    if (!m_tendina) {
        m_tendina = new TendinaAziende(this);
        m_tendina->setObjectName(QStringLiteral("tendina_aziende"));
        m_tendina->setItemDelegate(new DelegatoVoce(m_tendina));
        layout()->addWidget(m_tendina);
        QPointer<DropdownAziendePending> self(this);
        // This signal comes from the user's picks and not from setCurrentIndex, so refilling the
        // list never reports a choice.
        connect(m_tendina, &QComboBox::activated, this, [self](int indice) {
            if (!self)
                return;
            const QString azienda = self->m_tendina->itemText(indice);
            self->m_selezionata = azienda;
            self->update();
            self->riporta(azienda);
        });
    }
    // Clearing and refilling moves the current index several times; blocking hides those passing
    // values from listeners of the list.
    const QSignalBlocker blocco(m_tendina);
    m_tendina->clear();
    for (const QString &azienda : aziende) {
        m_tendina->addItem(azienda);
        const ConteggioPending c = conteggio(azienda);
        m_tendina->setItemData(m_tendina->count() - 1, c.mie, kRuoloMie);
        m_tendina->setItemData(m_tendina->count() - 1, c.altre, kRuoloAltre);
    }
    // Set explicitly even for no choice, because adding to an empty combo box selects its first
    // item. A choice missing from the companies gives -1 too, and the hint appears.
    m_tendina->setCurrentIndex(m_selezionata ? int(aziende.indexOf(*m_selezionata)) : -1);
    m_tendina->show();
    m_tendina->update();
}

} // namespace orv
