#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

namespace orv {

// Base of every page model: the controllers and values of one page or
// component, kept apart from the widget. A model is created once, initialised
// on its first binding and disposed once: by its own widget when it was not
// handed to a component with wrapWithModel, else by the model that holds it.
class TesselFlowModel {
public:
    virtual ~TesselFlowModel() = default;

    bool isInitialised = false;
    bool disposeWithWidget = true;

    // Runs initState on the first binding only; keeps no reference to the widget.
    void _init(QWidget *context);
    // Called when the widget that created the model goes away.
    void maybeDispose();
    // No container asks its component's model to update it, so the action is
    // not kept.
    TesselFlowModel &setOnUpdate(const std::function<void()> &onUpdate);

    virtual void initState(QWidget *context) = 0;
    virtual void dispose() = 0;
};

namespace detail {

// Offers a model to the subtree of a widget; a QObject child of that widget.
class ModelProvider : public QObject {
    Q_OBJECT
public:
    ModelProvider(TesselFlowModel *model, QWidget *child);
    TesselFlowModel *model() const { return m_model; }

private:
    TesselFlowModel *m_model;
};

// Owns a model that its widget created; releases it with the widget.
class ModelKeeper : public QObject {
    Q_OBJECT
public:
    ModelKeeper(std::unique_ptr<TesselFlowModel> model, QWidget *owner, bool disposesModel);
    ~ModelKeeper() override;

private:
    std::unique_ptr<TesselFlowModel> m_model;
    bool m_disposesModel;
};

// Whether a model's initState is running: models created then belong to that
// model, which disposes them; their widget only frees them.
bool insideInitState();

// Models offered while a wrapped child is being constructed, innermost last.
TesselFlowModel *const *pendingBegin();
TesselFlowModel *const *pendingEnd();
void pushPending(TesselFlowModel *model);
void popPending();

// The models offered to a widget: its own provider and its ancestors', nearest
// first, then the ones offered while it is being constructed.
template <typename M> M *findProvided(QWidget *context) {
    for (QWidget *w = context; w; w = w->parentWidget()) {
        for (QObject *child : w->children()) {
            if (auto *provider = qobject_cast<ModelProvider *>(child)) {
                if (auto *found = dynamic_cast<M *>(provider->model()))
                    return found;
            }
        }
    }
    for (auto it = pendingEnd(); it != pendingBegin();) {
        --it;
        if (auto *found = dynamic_cast<M *>(*it))
            return found;
    }
    return nullptr;
}

} // namespace detail

// The model of the widget `context` that is being initialised: the one a
// container offered with wrapWithModel, else a new one from `build`, owned by
// `context` and released (maybeDispose, then freed) when it is destroyed.
template <typename M, typename Builder>
requires std::derived_from<M, TesselFlowModel> M *createModel(QWidget *context, Builder &&build) {
    M *model = detail::findProvided<M>(context);
    if (!model) {
        std::unique_ptr<M> created(build());
        model = created.get();
        new detail::ModelKeeper(std::move(created), context, !detail::insideInitState());
    }
    model->_init(context);
    return model;
}

template <typename M>
requires std::derived_from<M, TesselFlowModel> M *createModel(QWidget *context) {
    return createModel<M>(context, [] { return new M(); });
}

// Hands `model` to `child` and its subtree; the container's model keeps
// ownership and disposes it.
QWidget *wrapWithModel(TesselFlowModel *model, QWidget *child,
                       const std::function<void()> &updateCallback = {});

// Same, for a child that calls createModel in its constructor: the model is
// offered while `build` runs.
template <typename Build>
requires std::invocable<Build> && std::is_convertible_v<std::invoke_result_t<Build>, QWidget *> auto
wrapWithModel(TesselFlowModel *model, Build &&build,
              const std::function<void()> &updateCallback = {}) {
    model->setOnUpdate(updateCallback);
    model->disposeWithWidget = false;
    detail::pushPending(model);
    struct Pop {
        ~Pop() { detail::popPending(); }
    } pop;
    auto *child = build();
    if (child)
        new detail::ModelProvider(model, child);
    return child;
}

// The models of the items of one list, by item key. A key not used while the
// list was last built loses its model once control returns to the event loop,
// unless an item given it with keepWhile still exists: a list that builds its
// items a few at a time keeps the earlier items' models while they are shown.
template <typename M>
requires std::derived_from<M, TesselFlowModel>
class TesselFlowDynamicModels {
public:
    explicit TesselFlowDynamicModels(std::function<M *()> builder)
        : m_builder(std::move(builder)) {}
    TesselFlowDynamicModels(const TesselFlowDynamicModels &) = delete;
    TesselFlowDynamicModels &operator=(const TesselFlowDynamicModels &) = delete;

    M *getModel(const QString &uniqueKey, int index) {
        Q_UNUSED(index);
        if (!m_activeKeys) {
            m_activeKeys.emplace();
            QMetaObject::invokeMethod(
                &m_context, [this] { resetActiveKeys(); }, Qt::QueuedConnection);
        }
        m_activeKeys->insert(uniqueKey);
        auto it = m_childrenModels.find(uniqueKey);
        if (it == m_childrenModels.end())
            it = m_childrenModels.emplace(uniqueKey, Entry{std::unique_ptr<M>(m_builder()), {}})
                     .first;
        return it->second.model.get();
    }

    // Keeps the model of `uniqueKey` at least as long as `holder`, the item
    // that writes into it.
    void keepWhile(const QString &uniqueKey, QObject *holder) {
        auto it = m_childrenModels.find(uniqueKey);
        if (it == m_childrenModels.end() || !holder)
            return;
        it->second.holders.append(QPointer<QObject>(holder));
        // Released after the holder has gone entirely, not while it is being destroyed.
        QObject::connect(holder, &QObject::destroyed, &m_context, [this, uniqueKey] {
            QMetaObject::invokeMethod(
                &m_context, [this, uniqueKey] { releaseIfUnused(uniqueKey); },
                Qt::QueuedConnection);
        });
    }

    void dispose() {
        for (auto &entry : m_childrenModels)
            entry.second.model->dispose();
    }

    bool contains(const QString &uniqueKey) const { return m_childrenModels.count(uniqueKey) > 0; }
    std::size_t size() const { return m_childrenModels.size(); }

private:
    struct Entry {
        std::unique_ptr<M> model;
        QList<QPointer<QObject>> holders;
    };

    static bool held(Entry &entry) {
        entry.holders.removeIf([](const QPointer<QObject> &h) { return h.isNull(); });
        return !entry.holders.isEmpty();
    }

    void resetActiveKeys() {
        if (!m_activeKeys)
            return;
        for (auto it = m_childrenModels.begin(); it != m_childrenModels.end();) {
            if (!m_activeKeys->contains(it->first) && !held(it->second)) {
                it->second.model->maybeDispose();
                it = m_childrenModels.erase(it);
            } else {
                ++it;
            }
        }
        m_activeKeys.reset();
    }

    void releaseIfUnused(const QString &uniqueKey) {
        auto it = m_childrenModels.find(uniqueKey);
        if (it == m_childrenModels.end() || held(it->second) ||
            (m_activeKeys && m_activeKeys->contains(uniqueKey)))
            return;
        it->second.model->maybeDispose();
        m_childrenModels.erase(it);
    }

    std::function<M *()> m_builder;
    std::map<QString, Entry> m_childrenModels;
    std::optional<QSet<QString>> m_activeKeys;
    // Receiver of the after-build clean-up; dropping it cancels a pending one.
    QObject m_context;
};

// Runs `fn` and repaints the page, only while the page exists; a page that
// closed during a wait is left alone and `fn` is not run. Returns whether it ran.
template <typename W, typename F> bool safeSetState(const QPointer<W> &page, F &&fn) {
    if (page.isNull())
        return false;
    std::forward<F>(fn)();
    if (!page.isNull())
        page->update();
    return true;
}

// A form field's check bound to its display context.
using ContextFieldCheck =
    std::function<std::optional<QString>(QWidget *context, const QString &text)>;
using FieldCheck = std::function<std::optional<QString>(const QString &text)>;

// An absent check gives an absent (empty) check: the field is not validated.
FieldCheck asValidator(const ContextFieldCheck &check, QWidget *context);

} // namespace orv
