#include "main/my_app.h"

#include "platform/ui/form_keys.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/routes/nav_routes.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QResizeEvent>

#include <exception>

namespace orv {

namespace {

// Runs a hook at the boundary of the root: a failing hook is reported and
// leaves the rest of the start-up going.
template <typename F> void guarded(const char *what, F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        qWarning("Root hook %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("Root hook %s failed", what);
    }
}

} // namespace

RootHooks &rootHooks() {
    static RootHooks hooks;
    return hooks;
}

PageWidthFrame::PageWidthFrame(QWidget *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEC, 0xED, 0xEF));
    setPalette(pal);
    page->setParent(this);
    page->show();
}

void PageWidthFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (!m_page)
        return;
    const int w = std::min(width(), kMaxWidth);
    m_page->setGeometry((width() - w) / 2, 0, w, height());
}

MyApp::MyApp(QWidget *parent)
    : QWidget(parent) {
    auto &hooks = rootHooks();
    for (const auto &subscribe : hooks.rootSubscriptions)
        guarded("root subscription", [&] { m_rootSubscriptions.push_back(subscribe()); });
    for (const auto &start : hooks.beforeRouter)
        guarded("start", start);

    // The theme mode is fixed to light.
    setAmbientBrightness(this, ThemeBrightness::light);
    m_appStateNotifier = AppStateNotifier::instance();
    m_router = createRouter(m_appStateNotifier);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setColonnaNavDesktop(nullptr);
    m_pageFrame = new PageWidthFrame(m_router->navigator(), this);
    layout->addWidget(m_pageFrame, 1);

    connect(m_appStateNotifier, &AppStateNotifier::changed, this, &MyApp::updateLayout);
    connect(m_router.get(), &AppRouter::locationChanged, this, [this] {
        // A page opened from the side column takes the keys from its entry
        // now, before the column builds its entries again: they go to the
        // page's first stop, not along the column.
        QWidget *has = QApplication::focusWidget();
        if (m_sideColumn && has && m_sideColumn->isAncestorOf(has))
            holdKeysOnPage(has);
        updateLayout();
        Q_EMIT routeChanged(getRoute());
    });

    if (hooks.signInStream) {
        guarded("sign-in stream", [&] {
            QPointer<AppStateNotifier> notifier = m_appStateNotifier;
            m_signInSubscription = hooks.signInStream().subscribe([notifier](const SignInEvent &e) {
                if (notifier)
                    notifier->update(e);
            });
        });
    }
    for (const auto &subscribe : hooks.afterSignIn)
        guarded("subscription", [&] { m_afterSignIn.push_back(subscribe()); });

    QPointer<AppStateNotifier> notifier = m_appStateNotifier;
    m_splashTimer = core::clock().schedule(kSplashDuration, [notifier] {
        if (notifier)
            notifier->stopShowingSplashImage();
    });
    updateLayout();
}

MyApp::~MyApp() {
    m_splashTimer.reset();
    m_signInSubscription.reset();
    m_afterSignIn.clear();
    m_rootSubscriptions.clear();
    // The navigator belongs to the frame, which Qt deletes with this widget;
    // the router must go first so that it does not touch it afterwards.
    m_router.reset();
}

QString MyApp::getRoute() const {
    return m_router ? m_router->currentPath() : QString();
}

void MyApp::naviga(const QString &routeName) {
    if (m_router)
        m_router->goNamed(routeName);
}

void MyApp::setColonnaNavDesktop(QWidget *column) {
    if (!column) {
        column = new QWidget();
        column->setObjectName(QStringLiteral("colonnaNavDesktopSegnaposto"));
    }
    if (m_sideColumn)
        m_sideColumn->deleteLater();
    column->setParent(this);
    static_cast<QHBoxLayout *>(layout())->insertWidget(0, column, 0);
    m_sideColumn = column;
    updateLayout();
}

bool MyApp::sideColumnShown() const {
    return m_appStateNotifier && window()->width() >= kSideColumnMinWindowWidth &&
           m_appStateNotifier->loggedIn() && !m_appStateNotifier->showingSplashImage();
}

void MyApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

bool MyApp::focusNextPrevChild(bool next) {
    // One cycle, the same both ways: the side column's entries, then the
    // page's stops, then round again. Qt's own chain follows the order the
    // widgets were made in, which differs from page to page.
    // Only from the column or the page: a sheet over them has its own keys,
    // and a sheet closing as its page goes asks this of a tree being torn
    // down, which is never walked.
    QWidget *has = QApplication::focusWidget();
    // Not a Tab press but Qt moving the keys off a control that went (its
    // page put away, an entry built again): they are held on the page on
    // top, never passed along the cycle, whose entries would each scroll the
    // column to themselves.
    if (has && (!has->isVisible() || !has->isEnabled()) && holdKeysOnPage(has))
        return true;
    const bool inColumn =
        m_sideColumn && m_sideColumn->isVisible() && has && m_sideColumn->isAncestorOf(has);
    if (!has || !(inColumn || (m_pageFrame && m_pageFrame->isAncestorOf(has))))
        return QWidget::focusNextPrevChild(next);
    QList<QWidget *> stops;
    if (m_sideColumn && m_sideColumn->isVisible())
        stops << ui::tabStopsInVisualOrder(m_sideColumn);
    if (m_pageFrame)
        stops << ui::tabStopsInVisualOrder(m_pageFrame);
    if (stops.isEmpty())
        return QWidget::focusNextPrevChild(next);
    qsizetype at = stops.indexOf(has);
    // Inside a stop (a card's control): the innermost stop holding it.
    for (qsizetype i = 0; stops.indexOf(has) < 0 && i < stops.size(); ++i)
        if (stops[i]->isAncestorOf(has) && (at < 0 || stops[at]->isAncestorOf(stops[i])))
            at = i;
    qsizetype to;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool MyApp::holdKeysOnPage(QWidget *has) {
    const bool inColumn = m_sideColumn && has && m_sideColumn->isAncestorOf(has);
    const bool inPage = m_pageFrame && has && m_pageFrame->isAncestorOf(has);
    if (!inColumn && !inPage)
        return false;
    RoutePage *page = m_router ? m_router->currentPage() : nullptr;
    QWidget *holder = page && page->isVisible() ? static_cast<QWidget *>(page) : m_pageFrame;
    if (!holder || holder == has)
        return false;
    holder->setFocus(Qt::OtherFocusReason);
    return true;
}

void MyApp::updateLayout() {
    if (m_sideColumn)
        m_sideColumn->setVisible(sideColumnShown());
}

} // namespace orv
