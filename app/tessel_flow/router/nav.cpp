#include "tessel_flow/router/nav.h"

#include "platform/core/freed_memory.h"
#include "platform/ui/builtin_image.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/long_list.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <coroutine>
#include <exception>
#include <utility>

namespace orv {

// The result a page leaves the stack with, and who waits for it.
struct PageResult {
    std::optional<QVariant> value;
    std::coroutine_handle<> waiter;
};

namespace {

QPointer<AppRouter> &processRouter() {
    static QPointer<AppRouter> router;
    return router;
}

// Tab in a multi-line field of a page moves on, as in a sheet: the field
// never takes a tab character.
class MultiLineTab : public QObject {
public:
    static void watch() {
        static QPointer<MultiLineTab> one;
        if (!one && qApp) {
            one = new MultiLineTab(qApp);
            qApp->installEventFilter(one);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::FocusIn)
            return false;
        if (auto *plain = qobject_cast<QPlainTextEdit *>(watched)) {
            if (onPage(plain))
                plain->setTabChangesFocus(true);
        } else if (auto *text = qobject_cast<QTextEdit *>(watched)) {
            if (onPage(text))
                text->setTabChangesFocus(true);
        }
        return false;
    }

private:
    using QObject::QObject;

    static bool onPage(const QWidget *w) {
        for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget())
            if (qobject_cast<const RoutePage *>(up))
                return true;
        return false;
    }
};

// A control reached by Tab or Shift+Tab is scrolled into view in every
// scrolled view holding it, with room for its ring, as a long list's row is.
class FocusInView : public QObject {
public:
    static void watch() {
        static QPointer<FocusInView> one;
        if (!one && qApp) {
            one = new FocusInView(qApp);
            qApp->installEventFilter(one);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Keys given back by the program (a page back on top, a control built
        // again) leave the view where it is: only the user's Tab moves it.
        if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) ||
            ui::givingFocusBack())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        for (QWidget *up = w->parentWidget(); up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up))
                if (area->widget() && area->widget()->isAncestorOf(w))
                    area->ensureWidgetVisible(w, kMargin, kMargin);
        return false;
    }

private:
    using QObject::QObject;

    static constexpr int kMargin = 8;
};

// Notes the control of a page the keyboard is on; one that went away
// (built again, hidden) while the page stayed on top gives the keyboard to
// the one in its place, and the page back on top gives it back there.
class PageFocus : public QObject {
public:
    explicit PageFocus(RoutePage *page)
        : QObject(page)
        , m_page(page) {
        setObjectName(QString::fromLatin1(kName));
        m_connection = connect(qApp, &QApplication::focusChanged, this, &PageFocus::moved);
    }
    ~PageFocus() override {
        disconnect(m_connection);
        disconnect(m_hadGone);
        if (m_had)
            m_had->removeEventFilter(this);
    }

    static PageFocus *of(const RoutePage *page) {
        return static_cast<PageFocus *>(
            page->findChild<QObject *>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
    }

    // The page is about to come back on top: the focus Qt hands its widgets
    // meanwhile (the first in its chain) is not the user's.
    void hold() { m_held = true; }

protected:
    // The control with the window's keys goes while another window has them
    // (no focus change tells): the page takes the window's keys at once, so
    // that the window made active again gives them to the page rather than to
    // the first control of its chain, and then to the control or the one in
    // its place.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_had.data() &&
            (event->type() == QEvent::Hide || event->type() == QEvent::EnabledChange))
            wentWhileAway();
        return false;
    }

public:
    void again() {
        m_held = false;
        if (m_had && m_had->isVisible() && m_had->isEnabled()) {
            m_had->setFocus(Qt::TabFocusReason);
            return;
        }
        ui::bringFocusBack(m_page, m_name, m_index);
    }

private:
    static constexpr const char *kName = "orv_page_focus";

    // Judged a turn later, not inside the focus change: that may come from a
    // tree being torn down (the window closing), where nothing is walked.
    void moved(QWidget *old, QWidget *now) {
        if (m_held)
            return;
        // Left with no focus at all: the control may be being deleted (its
        // part built again), which still shows it visible here.
        if (old && old == m_had.data() && (!now || !old->isVisible() || !old->isEnabled())) {
            QTimer::singleShot(0, this, [this, gone = QPointer<QWidget>(old)] { checkGone(gone); });
            return;
        }
        if (now && now != m_page && m_page->isAncestorOf(now)) {
            if (m_had != now)
                watch(now);
            m_had = now;
            m_name = now->objectName();
            QTimer::singleShot(0, this, [this, now = QPointer<QWidget>(now)] {
                if (now && now == m_had && now->isVisible())
                    m_index = ui::tabStopIndex(m_page, now);
            });
        }
    }

    // The control went (hidden, disabled while it works, or deleted), with
    // no sheet taking the keys. A focus merely dropped (a click beside the
    // fields) stays dropped.
    void checkGone(const QPointer<QWidget> &gone) {
        if (m_had != gone)
            return;
        QWidget *now = QApplication::focusWidget();
        const bool went = !gone || !gone->isVisible() || !gone->isEnabled();
        AppRouter *router = m_page->router();
        const bool onTop = router && router->currentPage() == m_page && m_page->isVisible();
        // Back already (disabled for a moment): the page still holds the keys.
        if ((went || now == m_page) && onTop && QApplication::activeWindow() == m_page->window() &&
            !(now && ui::ModalOverlay::enclosing(now)))
            ui::keepFocusIn(m_page, gone.data(), m_name, m_index);
    }

    void watch(QWidget *now) {
        if (m_had)
            m_had->removeEventFilter(this);
        disconnect(m_hadGone);
        now->installEventFilter(this);
        m_hadGone = connect(now, &QObject::destroyed, this, &PageFocus::wentWhileAway);
    }

    void wentWhileAway() {
        if (m_held || m_awayQueued || QApplication::activeWindow() == m_page->window())
            return;
        m_awayQueued = true;
        // Judged a turn later: the control may be being deleted.
        QTimer::singleShot(0, this, [this, gone = m_had] {
            m_awayQueued = false;
            QWidget *window = m_page->window();
            if (QApplication::activeWindow() == window || gone != m_had)
                return;
            if (gone && gone->isVisible() && gone->isEnabled())
                return;
            AppRouter *router = m_page->router();
            if (!router || router->currentPage() != m_page || !m_page->isVisible())
                return;
            // The window's keys went elsewhere meanwhile (a sheet over the page).
            QWidget *keys = window->focusWidget();
            if (keys && keys != gone.data() && keys != m_page && !m_page->isAncestorOf(keys))
                return;
            m_page->setFocus(Qt::OtherFocusReason);
            ui::keepFocusIn(m_page, gone.data(), m_name, m_index);
        });
    }

    RoutePage *m_page;
    QMetaObject::Connection m_hadGone;
    bool m_awayQueued = false;
    QPointer<QWidget> m_had;
    QString m_name;
    int m_index = -1;
    bool m_held = false;
    QMetaObject::Connection m_connection;
};

struct PageResultAwaiter {
    std::shared_ptr<PageResult> slot;

    bool await_ready() const noexcept { return slot->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiter = handle; }
    QVariant await_resume() const { return slot->value.value_or(QVariant()); }
};

// The objects with flows on their way, and how many each has.
QHash<const QObject *, int> &lavoriInCorso() {
    static QHash<const QObject *, int> lavori;
    return lavori;
}

} // namespace

LavoroDiPagina::LavoroDiPagina(QObject *origine)
    : m_origine(origine) {
    if (!origine)
        return;
    ++lavoriInCorso()[origine];
    static const char *const kSeguito = "orvLavoriSeguiti";
    if (!origine->property(kSeguito).toBool()) {
        // A page closed while its flow goes on takes its count with it.
        origine->setProperty(kSeguito, true);
        QObject::connect(origine, &QObject::destroyed, qApp,
                         [origine] { lavoriInCorso().remove(origine); });
    }
}

LavoroDiPagina::~LavoroDiPagina() {
    if (!m_origine)
        return;
    const auto it = lavoriInCorso().find(m_origine.data());
    if (it != lavoriInCorso().end() && --it.value() <= 0)
        lavoriInCorso().erase(it);
}

bool LavoroDiPagina::inCorsoSotto(const QObject *radice) {
    if (!radice)
        return false;
    for (auto it = lavoriInCorso().cbegin(); it != lavoriInCorso().cend(); ++it) {
        for (const QObject *o = it.key(); o; o = o->parent()) {
            if (o == radice)
                return true;
        }
    }
    return false;
}

NavHooks &navHooks() {
    static NavHooks hooks;
    return hooks;
}

SplashImage::SplashImage(QWidget *parent)
    : QWidget(parent) {
    setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *image = new QLabel(this);
    image->setAlignment(Qt::AlignCenter);
    // Read as the PNG it is: the splash loads no image-format plug-in.
    const QPixmap pixmap = QPixmap::fromImage(
        ui::readBuiltInImage(QStringLiteral(":/assets/images/Rosa_dei_venti.pdf.png"), "png"));
    if (!pixmap.isNull())
        image->setPixmap(pixmap.scaledToWidth(150, Qt::SmoothTransformation));
    layout->addWidget(image, 0, Qt::AlignCenter);
}

// ---------------------------------------------------------------------------

RoutePage::RoutePage(AppRouter *router, FFRoute route, RouterState state, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_route(std::move(route))
    , m_state(std::move(state))
    , m_params(std::make_shared<FFParameters>(m_state, m_route.documentLoaders))
    , m_result(std::make_shared<PageResult>()) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_anchorTimer.setInterval(50);
    connect(&m_anchorTimer, &QTimer::timeout, this, &RoutePage::giveAnchors);
    ui::setFocusHome(this);
    new PageFocus(this);
    MultiLineTab::watch();
    FocusInView::watch();
}

RoutePage::~RoutePage() {
    delete PageFocus::of(this);
    close(QVariant());
}

bool RoutePage::focusNextPrevChild(bool next) {
    // Not a Tab press but Qt moving the keys off a control that went (hidden
    // with its part, or disabled while it works): the page holds them, never
    // the side column, and its focus tracker gives them back.
    // While another window has the keys, Qt asks this for the window's own
    // focus: the control that will have them again.
    QWidget *has = QApplication::focusWidget();
    if (!has && QApplication::activeWindow() != window())
        has = window()->focusWidget();
    if (has && has != this && isAncestorOf(has) && isVisible() &&
        (!has->isVisible() || !has->isEnabled()) && ui::focusHomeOf(has) == this) {
        setFocus(Qt::OtherFocusReason);
        // A scrolled view on the way up brings the focus child it still
        // names into view once this returns: it names none now.
        has->clearFocus();
        return true;
    }
    // Tab follows what the reader sees, parts rebuilt after loading included;
    // past the page's last field Qt's own chain takes the focus on.
    if (ui::focusNextOnPage(this, next))
        return true;
    if (!QWidget::focusNextPrevChild(next))
        return false;
    // Qt's chain came round into the page (nothing else on the window takes
    // Tab), at whatever widget it meets: the page's own first or last stop.
    QWidget *now = QApplication::focusWidget();
    if (now && now != this && isAncestorOf(now)) {
        const QList<QWidget *> stops = ui::tabStopsInVisualOrder(this);
        if (!stops.isEmpty())
            (next ? stops.first() : stops.last())
                ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
}

void RoutePage::keyPressEvent(QKeyEvent *event) {
    // Enter left by a focused button of the page (outside any form with a
    // main button) presses it, as Space does.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::NoModifier && ui::enterIsForControl(event, this)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RoutePage::close(const QVariant &result) {
    if (m_closed)
        return;
    m_closed = true;
    m_result->value = result;
    if (auto waiter = std::exchange(m_result->waiter, {})) {
        // Resumed from the event loop, never from inside the pop or go.
        QMetaObject::invokeMethod(
            qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    Q_EMIT closed(result);
}

void RoutePage::refresh() {
    if (m_closed || m_resting || !m_router || !m_router->appState())
        return;
    const AppStateNotifier *notifier = m_router->appState();
    if (notifier->showsSplash()) {
        if (!m_splash)
            showSplash();
        return;
    }
    if (m_awaitingAccess) {
        showWaiting();
        return;
    }
    if (!m_page || (m_route.followsSignIn && m_builtLoggedIn != notifier->loggedIn()))
        buildContent();
}

void RoutePage::showSplash() {
    m_page = nullptr;
    m_waitFailure = nullptr;
    auto *splash = new SplashImage(this);
    setChild(splash);
    m_splash = splash;
}

void RoutePage::showWaiting() {
    // A failed read stays said until the decision is made.
    if (m_waitFailure)
        return;
    QWidget *failed = nullptr;
    if (const auto &view = navHooks().roleDecisionFailedView)
        failed = view(m_state.name, this);
    if (!failed) {
        if (!m_splash)
            showSplash();
        return;
    }
    m_page = nullptr;
    m_splash = nullptr;
    setChild(failed);
    m_waitFailure = failed;
}

void RoutePage::buildContent() {
    const AppStateNotifier *notifier = m_router ? m_router->appState() : nullptr;
    m_builtLoggedIn = notifier && notifier->loggedIn();
    QWidget *page = nullptr;
    try {
        page = m_route.builder ? m_route.builder(*m_params) : nullptr;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error building page %1: %2")
                                    .arg(m_route.name, QString::fromStdString(e.what()));
    }
    if (!page)
        page = new QWidget();
    ++m_buildCount;
    m_page = page;
    QWidget *shown = page;
    if (const auto &wrap = navHooks().wrapPage) {
        if (QWidget *wrapped = wrap(page))
            shown = wrapped;
    }
    setChild(shown);
    m_splash = nullptr;
    m_waitFailure = nullptr;
    // First built after the splash or a wait (the login page at start): its
    // first field takes the keyboard, as a page put on top does, unless a
    // control of it has the keyboard already (the user was quicker).
    const QWidget *has = QApplication::focusWidget();
    if (m_buildCount == 1 && m_router && m_router->currentPage() == this &&
        !(has && has != this && isAncestorOf(has)))
        ui::bringFocusBack(this);
    if (m_choices) {
        // Built again after it was let go: the user's choices come back.
        if (auto *riposabile = dynamic_cast<PaginaRiposabile *>(page))
            riposabile->riprendiScelte(*m_choices);
        m_choices.reset();
    }
    if (!m_anchors.isEmpty()) {
        m_anchorTries = 0;
        giveAnchors();
    }
    Q_EMIT pageBuilt(page);
    if (!m_loadStarted && m_params->hasFutures()) {
        m_loadStarted = true;
        m_loading = true;
        // From the event loop, so that the page is always first shown without
        // its documents, even when they are at hand at once.
        QMetaObject::invokeMethod(
            this, [this] { loadDocuments(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<> RoutePage::loadDocuments() {
    QPointer<RoutePage> self(this);
    auto params = m_params;
    co_await params->completeFutures();
    if (self)
        self->m_loading = false;
    if (!self || self->m_closed || !self->m_router || self->m_router->appState()->showsSplash())
        co_return; // the content built after the splash sees the loaded records
    self->buildContent();
}

namespace {

// The long lists of a page, each under its name (or its place among the
// unnamed ones).
QList<std::pair<QString, ui::LongListView *>> longListsOf(QWidget *page) {
    QList<std::pair<QString, ui::LongListView *>> out;
    if (!page)
        return out;
    int unnamed = 0;
    for (ui::LongListView *list : page->findChildren<ui::LongListView *>()) {
        const QString name = list->objectName().isEmpty() ? QStringLiteral("#%1").arg(unnamed++)
                                                          : list->objectName();
        out.append({name, list});
    }
    return out;
}

} // namespace

bool RoutePage::canRest() const {
    if (m_closed || m_resting || !m_page || m_splash || m_waitFailure || m_awaitingAccess ||
        m_loading)
        return false;
    const auto *riposabile = dynamic_cast<const PaginaRiposabile *>(m_page.data());
    if (!riposabile || riposabile->lavoroInCorso() || LavoroDiPagina::inCorsoSotto(m_page))
        return false;
    // An action still running finishes on the page and shows its outcome there.
    for (const QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (ui::isButtonBusy(button))
            return false;
        if (const auto *ff = qobject_cast<const FFButtonWidget *>(button); ff && ff->isBusy())
            return false;
        if (const auto *icon = qobject_cast<const TesselFlowIconButton *>(button);
            icon && icon->isBusy())
            return false;
    }
    // A sheet or dialog it opened stays open on it.
    for (const ui::ModalOverlay *overlay : ui::ModalOverlay::openOverlays(this)) {
        const QWidget *context = overlay->context();
        if (context && (context == this || isAncestorOf(context)))
            return false;
    }
    return true;
}

void RoutePage::rest() {
    auto *riposabile = dynamic_cast<PaginaRiposabile *>(m_page.data());
    m_choices = riposabile ? riposabile->scelte() : std::any();
    // Covered again before its lists came back: the rows they were to go
    // back to stay kept.
    const QHash<QString, KeptAnchor> nonDati = std::exchange(m_anchors, {});
    m_anchorTimer.stop();
    const auto lists = longListsOf(m_page);
    QHash<QString, int> named;
    for (const auto &[name, list] : lists)
        ++named[name];
    for (const auto &[name, list] : lists) {
        // Lists sharing a name may come back in another order: none of them is
        // given a row that may be another's.
        if (named.value(name) > 1)
            continue;
        // A list still on its way back to a row stands there.
        const ui::LongListView::Anchor anchor = list->pendingAnchor().value_or(list->anchor());
        if (!anchor.key.isEmpty())
            m_anchors.insert(name, KeptAnchor{anchor.key, anchor.offset});
    }
    for (auto it = nonDati.cbegin(); it != nonDati.cend(); ++it) {
        if (!named.contains(it.key()))
            m_anchors.insert(it.key(), it.value());
    }
    m_resting = true;
    m_page = nullptr;
    // An empty stand-in: the page's widgets, queries and data go with it.
    setChild(new QWidget(this));
}

void RoutePage::wake() {
    if (!m_resting)
        return;
    m_resting = false;
    refresh();
}

void RoutePage::giveAnchors() {
    // Lists may be made after the page (once its first data came): they are
    // looked for for a while.
    for (const auto &[name, list] : longListsOf(m_page)) {
        const auto kept = m_anchors.constFind(name);
        if (kept == m_anchors.constEnd())
            continue;
        list->restoreAnchor(ui::LongListView::Anchor{kept->key, kept->offset});
        m_anchors.erase(kept);
    }
    if (m_anchors.isEmpty() || ++m_anchorTries > 200 || m_resting || m_closed) {
        m_anchors.clear();
        m_anchorTimer.stop();
    } else if (!m_anchorTimer.isActive()) {
        m_anchorTimer.start();
    }
}

void RoutePage::retarget(const FFRoute &route, RouterState state) {
    state.pageKey = m_state.pageKey;
    m_route = route;
    m_state = std::move(state);
    m_params = std::make_shared<FFParameters>(m_state, m_route.documentLoaders);
    m_loadStarted = false;
    m_loading = false;
    m_page = nullptr;
}

void RoutePage::setChild(QWidget *child) {
    QWidget *old = m_child;
    child->setParent(this);
    layout()->addWidget(child);
    child->show();
    m_child = child;
    if (old && old != child) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater(); // it may be the sender of what made us rebuild
    }
}

// ---------------------------------------------------------------------------

AppRouter::AppRouter(QList<FFRoute> routes, FFRoute errorRoute, AppStateNotifier *notifier,
                     QString signInRoute, QString initialLocation, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_errorRoute(std::move(errorRoute))
    , m_notifier(notifier)
    , m_signInRoute(std::move(signInRoute))
    , m_navigator(new QStackedWidget()) {
    m_errorRoute.name.clear();
    m_restRetry.setSingleShot(true);
    m_restRetry.setInterval(1000);
    connect(&m_restRetry, &QTimer::timeout, this, &AppRouter::updateResting);
    // After the let-go widgets were deleted (deferred), in a quiet moment.
    m_memoryReturn.setSingleShot(true);
    m_memoryReturn.setInterval(300);
    connect(&m_memoryReturn, &QTimer::timeout, this, [] { core::returnFreedMemory(); });
    m_navigator->setObjectName(QStringLiteral("appNavigator"));
    processRouter() = this;
    connect(m_notifier, &AppStateNotifier::changed, this, &AppRouter::refresh);
    go(initialLocation);
}

AppRouter::~AppRouter() {
    closeAll();
    if (m_navigator && !m_navigator->parent())
        delete m_navigator;
}

const FFRoute *AppRouter::routeNamed(const QString &name) const {
    for (const FFRoute &route : m_routes) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

RouterState AppRouter::match(const QString &location, const QVariantMap &extra, bool pushed) const {
    const QUrl url(location);
    RouterState state;
    state.path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        state.queryParameters.insert(key, value);
    state.extra = extra;
    state.pushed = pushed;
    for (const FFRoute &route : m_routes) {
        if (route.path == state.path) {
            state.name = route.name;
            return state;
        }
    }
    return state; // no name: the error page
}

RouterState AppRouter::named(const QString &name, const QMap<QString, QString> &query,
                             const QVariantMap &extra, bool pushed) const {
    RouterState state;
    const FFRoute *route = routeNamed(name);
    if (!route) {
        qWarning().noquote() << QStringLiteral("No route named ") + name;
        state.path = QLatin1Char('/') + name;
        state.pushed = pushed;
        return state;
    }
    state.name = route->name;
    state.path = route->path;
    state.queryParameters = query;
    state.extra = extra;
    state.pushed = pushed;
    return state;
}

bool AppRouter::signedInNow() const {
    if (const auto &isSignedIn = navHooks().isSignedIn)
        return isSignedIn();
    return m_notifier && m_notifier->loggedIn();
}

const FFRoute &AppRouter::routeFor(const QString &name) const {
    const FFRoute *route = routeNamed(name);
    return route ? *route : m_errorRoute;
}

RouterState AppRouter::guarded(RouterState state, bool &waiting) const {
    waiting = false;
    const FFRoute *route = routeNamed(state.name);
    if (!route || !route->requireAuth)
        return state;
    if (!signedInNow())
        return named(m_signInRoute, {}, {}, state.pushed);
    // Never refused on data that has not arrived: decided once it has.
    if (const auto &pending = navHooks().roleDecisionPending; pending && pending(state.name)) {
        waiting = true;
        return state;
    }
    if (const auto &roleRedirect = navHooks().roleRedirect) {
        if (const auto other = roleRedirect(state.name); other && *other != state.name)
            return named(*other, {}, {}, state.pushed);
    }
    return state;
}

RoutePage *AppRouter::makePage(const RouterState &matched) {
    bool waiting = false;
    RouterState state = guarded(matched, waiting);
    state.pageKey = m_nextPageKey++;
    auto *page = new RoutePage(this, routeFor(state.name), state, m_navigator);
    page->m_awaitingAccess = waiting;
    m_navigator->addWidget(page);
    m_navigator->setCurrentWidget(page);
    page->refresh();
    // Its first field (else its first control) takes the keyboard, once
    // built; the page itself holds it meanwhile.
    ui::bringFocusBack(page);
    return page;
}

void AppRouter::closeAll() {
    if (!m_navigator)
        return;
    while (m_navigator->count() > 0) {
        auto *page = qobject_cast<RoutePage *>(m_navigator->widget(m_navigator->count() - 1));
        m_navigator->removeWidget(m_navigator->widget(m_navigator->count() - 1));
        if (page) {
            page->close(QVariant());
            page->deleteLater();
        }
    }
}

void AppRouter::updateResting() {
    const QList<RoutePage *> all = pages();
    const int n = int(all.size());
    bool held = false;
    bool letGo = false;
    for (int i = 0; i < n; ++i) {
        RoutePage *page = all[i];
        if (i == n - 1) {
            page->wake();
            continue;
        }
        // The page just below the top keeps everything: BACK to it is instant.
        if (i == n - 2 || page->m_resting || !page->m_page ||
            !dynamic_cast<PaginaRiposabile *>(page->m_page.data()))
            continue;
        // Whoever opened the page above for its result waits on this page.
        const bool awaited = all[i + 1]->m_result->waiter != nullptr;
        if (!awaited && page->canRest()) {
            page->rest();
            letGo = true;
        } else {
            held = true;
        }
    }
    if (held)
        m_restRetry.start();
    else
        m_restRetry.stop();
    if (letGo)
        returnMemoryLater();
}

void AppRouter::returnMemoryLater() {
    m_memoryReturn.start();
}

void AppRouter::go(const QString &location, const QVariantMap &extra) {
    closeAll();
    makePage(match(location, extra, false));
    returnMemoryLater();
    Q_EMIT locationChanged();
}

void AppRouter::goNamed(const QString &name, const QMap<QString, QString> &queryParameters,
                        const QVariantMap &extra) {
    closeAll();
    makePage(named(name, queryParameters, extra, false));
    returnMemoryLater();
    Q_EMIT locationChanged();
}

RoutePage *AppRouter::push(const QString &location, const QVariantMap &extra) {
    RoutePage *page = makePage(match(location, extra, true));
    updateResting();
    Q_EMIT locationChanged();
    return page;
}

RoutePage *AppRouter::pushNamed(const QString &name, const QMap<QString, QString> &queryParameters,
                                const QVariantMap &extra) {
    RoutePage *page = makePage(named(name, queryParameters, extra, true));
    updateResting();
    Q_EMIT locationChanged();
    return page;
}

QCoro::Task<QVariant> AppRouter::pushNamedForResult(QString name,
                                                    QMap<QString, QString> queryParameters,
                                                    QVariantMap extra) {
    RoutePage *page = pushNamed(name, queryParameters, extra);
    auto slot = page->m_result;
    // A named awaiter: g++ 12 destroys a braced temporary inside co_await twice.
    PageResultAwaiter awaiter{std::move(slot)};
    co_return co_await awaiter;
}

bool AppRouter::canPop() const {
    return m_navigator && m_navigator->count() > 1;
}

void AppRouter::pop(const QVariant &result) {
    if (!canPop()) {
        qWarning("Nothing to pop: the first page stays");
        return;
    }
    auto *page = currentPage();
    auto *below = qobject_cast<RoutePage *>(m_navigator->widget(m_navigator->count() - 2));
    PageFocus *focus = below ? PageFocus::of(below) : nullptr;
    if (focus)
        focus->hold();
    m_navigator->removeWidget(page);
    m_navigator->setCurrentIndex(m_navigator->count() - 1);
    page->close(result);
    page->deleteLater();
    updateResting();
    if (focus && currentPage() == below)
        focus->again();
    returnMemoryLater();
    Q_EMIT locationChanged();
}

QList<RoutePage *> AppRouter::pages() const {
    QList<RoutePage *> out;
    if (!m_navigator)
        return out;
    for (int i = 0; i < m_navigator->count(); ++i) {
        if (auto *page = qobject_cast<RoutePage *>(m_navigator->widget(i)))
            out << page;
    }
    return out;
}

RoutePage *AppRouter::currentPage() const {
    const auto all = pages();
    return all.isEmpty() ? nullptr : all.last();
}

QString AppRouter::currentPath() const {
    const RoutePage *page = currentPage();
    return page ? page->routerState().path : QString();
}

void AppRouter::decideWaitingPages() {
    const QList<RoutePage *> all = pages();
    for (const QPointer<RoutePage> page : all) {
        // A page built meanwhile may have changed the stack.
        if (!page || page->m_closed || !page->m_awaitingAccess)
            continue;
        bool waiting = false;
        RouterState state = guarded(page->m_state, waiting);
        if (waiting) {
            // Still waiting: its data may have failed to read meanwhile.
            page->refresh();
            continue;
        }
        page->m_awaitingAccess = false;
        if (state.name != page->m_state.name || state.path != page->m_state.path) {
            const FFRoute &route = routeFor(state.name);
            page->retarget(route, std::move(state));
        }
        page->refresh();
    }
}

void AppRouter::refresh() {
    decideWaitingPages();
    for (RoutePage *page : pages())
        page->refresh();
    RoutePage *top = currentPage();
    if (top && top->route().requireAuth && !m_notifier->showsSplash() && !signedInNow())
        goNamed(m_signInRoute);
}

AppRouter *AppRouter::of(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (const auto *page = qobject_cast<const RoutePage *>(w))
            return page->router();
    }
    return processRouter();
}

AppRouter *appNavigatorKey() {
    return processRouter();
}

QCoro::Task<QVariant> pushNamedAuth(QWidget *context, QString name, bool mounted,
                                    QMap<QString, QString> queryParameters, QVariantMap extra) {
    if (!mounted)
        co_return QVariant();
    AppRouter *router = AppRouter::of(context);
    if (!router)
        co_return QVariant();
    co_return co_await router->pushNamedForResult(std::move(name), std::move(queryParameters),
                                                  std::move(extra));
}

void goNamedAuth(QWidget *context, bool mounted) {
    if (!mounted)
        return;
    if (AppRouter *router = AppRouter::of(context))
        router->goNamed(QStringLiteral("utenteLogin"));
}

void safePop(QWidget *context) {
    AppRouter *router = AppRouter::of(context);
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/"));
}

bool pageDocumentsLoading(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (const auto *page = qobject_cast<const RoutePage *>(w))
            return page->loadingDocuments();
    }
    return false;
}

} // namespace orv
